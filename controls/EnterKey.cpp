#include "controls/EnterKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace {

// Watches one widget's keys for Enter.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget)
        , action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action;
};

} // namespace

void onEnterKey(QWidget* widget, std::function<void()> action)
{
    new EnterKeyFilter(widget, std::move(action));
}

void enterMovesOn(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        onEnterKey(widget, [widget] {
            // The window moves its focus on for a Tab it is given, from the widget that has it.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(widget->window(), &tab);
        });
}
