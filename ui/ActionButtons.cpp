#include "ui/ActionButtons.h"

#include "controls/XiButton.h"

#include <QAction>

void bindActionButtons(QWidget* window, std::initializer_list<ActionButton> commands)
{
    for (const ActionButton& command : commands) {
        command.button->setAction(command.action);
        QObject::connect(command.action, &QAction::triggered, window, command.run);
    }
}
