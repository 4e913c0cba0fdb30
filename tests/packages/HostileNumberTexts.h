#pragma once

// Texts that are no sane number, driven through the save of a package window:
//
//   const RefusedNumberBox price { "price", "金額錯誤." };
//   for (const auto& [text, message] : hostileCasesOf(price)) {
//       TPackageBuyForm form;  ...fill it so that its save would pass...
//       expectSaveRefuses(dialogs, form, price, text, message);
//   }
//   ...then check that nothing was stored, printed or paid.

#include "controls/ALEdit.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Blank, letters, an exponent, infinity, not-a-number, a negative, a decimal comma, misplaced
// separators, and values past every amount and past the 32-bit whole numbers.
inline const QStringList hostileNumberTexts { "", " ", "abc", "1e1", "1e307", "inf", "nan", "-1", "12,5",
    "1,0,0,0", "2147483648", "99999999999" };

// A number box of a window and what the window says when it refuses the box.
struct RefusedNumberBox {
    // The box's object name.
    const char* name;
    QString message;
    // Takes whole numbers only: "50.0" is refused too.
    bool whole = false;
    // The window's own message for a negative, where it has one; empty: the box's message.
    QString negativeMessage = {};
    // The window's own message for an empty box, where it has one; empty: the box's message.
    QString emptyMessage = {};
};

// The hostile texts for a box, each with the message the window answers it with.
inline std::vector<std::pair<QString, QString>> hostileCasesOf(const RefusedNumberBox& box)
{
    std::vector<std::pair<QString, QString>> cases;
    for (const QString& text : hostileNumberTexts) {
        QString message = box.message;
        if (text.startsWith(u'-') && !box.negativeMessage.isEmpty())
            message = box.negativeMessage;
        if (text.isEmpty() && !box.emptyMessage.isEmpty())
            message = box.emptyMessage;
        cases.emplace_back(text, message);
    }
    if (box.whole)
        cases.emplace_back(QStringLiteral("50.0"), box.message);
    return cases;
}

// Puts the text into the box and runs the window's save: the window must show `message` and stay
// open without a result, the box focused (when it can be) with its text selected.
inline void expectSaveRefuses(ScriptedDialogs& dialogs, QDialog& window, const RefusedNumberBox& box,
    const QString& text, const QString& message, const char* saveAction = "saveAction")
{
    SCOPED_TRACE(std::string(box.name) + " '" + text.toStdString() + "'");
    TALEdit* field = child<TALEdit>(&window, box.name);
    ASSERT_TRUE(field);
    field->setText(text);
    dialogs.info(message);
    child<QAction>(&window, saveAction)->trigger();
    EXPECT_TRUE(dialogs.empty()) << "no refusal shown";
    EXPECT_TRUE(window.isVisible()) << "the window closed";
    EXPECT_EQ(window.result(), 0);
    if (field->isVisible()) {
        EXPECT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(field->selectionLength(), field->displayText().size()) << "the whole text selected";
}

// The same through a list that stores what its record dialog gives: for every hostile text of every
// box, `add` opens a Dialog (the list's insert), `fill` makes it one the save would accept, the text
// is refused, and the dialog is cancelled. The caller then checks that nothing was stored.
template <class Dialog>
void expectDialogRefusesHostileTexts(ScriptedDialogs& dialogs, const std::vector<RefusedNumberBox>& boxes,
    const std::function<void(Dialog&)>& fill, const std::function<void()>& add)
{
    for (const RefusedNumberBox& box : boxes) {
        for (const std::pair<QString, QString>& hostile : hostileCasesOf(box)) {
            auto refused = onNextModal<Dialog>([&](Dialog* dialog) {
                fill(*dialog);
                expectSaveRefuses(dialogs, *dialog, box, hostile.first, hostile.second);
                dialog->reject();
            });
            add();
            EXPECT_TRUE(refused->done);
        }
    }
}
