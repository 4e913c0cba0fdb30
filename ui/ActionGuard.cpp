#include "ui/ActionGuard.h"

#include "controls/ALEdit.h"
#include "data/KesraDatabase.h"
#include "ui/Dialogs.h"

#include <QString>
#include <exception>

bool runAction(QWidget* owner, const std::function<void()>& action)
{
    QString error;
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The rollback can fail too (a lost file); the first error is the one worth showing.
    try {
        mainDatabase.rollback();
    } catch (const std::exception&) {
    }
    warningBox(error, owner);
    return false;
}

void guardedOnEnter(QWidget* owner, TALEdit* field, std::function<void()> action)
{
    field->setOnKeyPress([owner, action = std::move(action)](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        runAction(owner, action);
    });
}
