#pragma once

// Texts that are no sane number, typed into a number box of a window whose save must refuse them:
//
//   std::unique_ptr<TCategoryForm> form;
//   expectHostileTextsRefused(dialogs, { "count", "數值錯誤.", true },
//       { .window = [&] { form = std::make_unique<TCategoryForm>(); ...; return form.get(); },
//           .save = [&] { form->uSaveClick(); },
//           .nothingDone = [&] { EXPECT_EQ(countOf<SupplierCategory>(), 0); } });

#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

// Blank texts, a word, an exponent, a huge value, infinity and not-a-number, a sign, a decimal
// comma, misplaced separators, and values past every amount and past a 4-byte whole number.
inline const QStringList hostileNumberTexts
    = { "", " ", "abc", "1e1", "1e307", "inf", "nan", "-1", "12,5", "1,0,0,0", "2147483648", "99999999999" };

// A number box of a window and how the window refuses it.
struct NumberBox {
    // The box's object name in its window.
    const char* name;
    // What the window says (through infoBox) when it refuses the box.
    QString message;
    // Takes whole numbers only: "50.0" is refused too.
    bool whole = false;
    // The texts of `texts` the box rightly takes (a top of -1 hides its element), which are left out.
    QStringList takes = {};
    // The texts typed into it: the hostile ones, with those past the box's own bounds added where
    // it has some, or a time box's own.
    QStringList texts = hostileNumberTexts;
    // The window's own message for a negative number or an empty box, where it has one.
    QString negativeMessage = {};
    QString emptyMessage = {};
};

// The texts the box is tried with, in order.
inline QStringList refusedTexts(const NumberBox& box)
{
    QStringList texts = box.texts;
    if (box.whole)
        texts << "50.0";
    for (const QString& taken : box.takes)
        texts.removeAll(taken);
    return texts;
}

// The message that refuses `text` in the box.
inline QString refusalOf(const NumberBox& box, const QString& text)
{
    if (text.startsWith(u'-') && !box.negativeMessage.isEmpty())
        return box.negativeMessage;
    if (text.isEmpty() && !box.emptyMessage.isEmpty())
        return box.emptyMessage;
    return box.message;
}

// Types `text` into the box and runs `save` (the window's save, or Enter in the box): the window
// must show `message` and stay as it was (open if it was, without a result), the box hold the
// focus with its whole text selected.
inline void expectTextRefused(ScriptedDialogs& dialogs, QLineEdit* field, const QString& text,
    const QString& message, const std::function<void()>& save)
{
    QWidget* window = field->window();
    const bool wasVisible = window->isVisible();
    auto* dialog = qobject_cast<QDialog*>(window);
    const int result = dialog ? dialog->result() : 0;
    field->setText(text);
    field->deselect();
    field->clearFocus();
    dialogs.info(message);
    save();
    if (!dialogs.empty()) {
        // Taken as a number: the refusal queued for it is reported as never shown.
        dialogs.finish();
        dialogs.install();
    }
    EXPECT_EQ(window->isVisible(), wasVisible) << "the window closed";
    if (dialog) {
        EXPECT_EQ(dialog->result(), result) << "the window gave a result";
    }
    EXPECT_EQ(window->focusWidget(), field) << "the box has the focus";
    if (field->isVisible()) {
        EXPECT_EQ(QApplication::focusWidget(), field) << "the box has the keyboard";
    }
    EXPECT_EQ(field->selectionLength(), field->displayText().size()) << "its whole text is selected";
}

// The box of a window, found by its name.
inline QLineEdit* boxOf(QWidget* window, const NumberBox& box)
{
    auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(box.name));
    EXPECT_NE(field, nullptr) << box.name;
    return field;
}

// How a window is tried with every refused text of a box.
struct RefusalRun {
    // A window whose save would pass but for the box: a fresh one for each text, or the same one.
    std::function<QWidget*()> window;
    // The window's save, or Enter in the box; empty: the window's action "saveAction".
    std::function<void()> save = {};
    // Checks that nothing was stored, printed or sent out.
    std::function<void()> nothingDone = {};
};

// Tries every refused text of the box (expectTextRefused), each followed by `nothingDone`; the
// box gets its own text back after each.
inline void expectHostileTextsRefused(ScriptedDialogs& dialogs, const NumberBox& box, const RefusalRun& run)
{
    for (const QString& text : refusedTexts(box)) {
        SCOPED_TRACE(std::string(box.name) + " = '" + text.toStdString() + "'");
        QWidget* window = run.window();
        QLineEdit* field = boxOf(window, box);
        if (!field)
            return;
        const QString kept = field->text();
        const std::function<void()> save
            = run.save ? run.save : [window] { child<QAction>(window, "saveAction")->trigger(); };
        expectTextRefused(dialogs, field, text, refusalOf(box, text), save);
        if (run.nothingDone)
            run.nothingDone();
        field->setText(kept);
    }
}

// The same through a list that stores what its record dialog gives: for every box, every refused
// text has `add` open a Dialog (the list's insert), `fill` make it one the save would accept, the
// text refused by the dialog's save, and the dialog cancelled. The caller then checks that nothing
// was stored.
template <class Dialog>
void expectDialogRefusesHostileTexts(ScriptedDialogs& dialogs, const std::vector<NumberBox>& boxes,
    const std::function<void(Dialog&)>& fill, const std::function<void()>& add)
{
    for (const NumberBox& box : boxes) {
        for (const QString& text : refusedTexts(box)) {
            SCOPED_TRACE(std::string(box.name) + " = '" + text.toStdString() + "'");
            auto refused = onNextModal<Dialog>([&](Dialog* dialog) {
                fill(*dialog);
                if (QLineEdit* field = boxOf(dialog, box))
                    expectTextRefused(dialogs, field, text, refusalOf(box, text),
                        [dialog] { child<QAction>(dialog, "saveAction")->trigger(); });
                dialog->reject();
            });
            add();
            EXPECT_TRUE(refused->done);
        }
    }
}
