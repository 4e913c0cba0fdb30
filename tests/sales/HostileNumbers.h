#pragma once

#include "FrontDeskOutputs.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <memory>

// Texts a cashier may type into a number box that are no sane number for it: blanks, words, an
// exponent, infinity, a minus, separators in the wrong places, values past every stored field.
inline const QStringList hostileNumberTexts
    = { "", " ", "abc", "1e1", "1e307", "inf", "nan", "-1", "12,5", "1,0,0,0", "2147483648", "99999999999" };

// One number box of a sales window: its name in the window, the message that refuses it, whether
// it takes whole numbers only (then "50.0" is refused too), and the hostile texts it rightly takes
// (a top position of -1 prints nothing, for instance), which are left out.
struct NumberBox {
    const char* name;
    QString message;
    bool whole = false;
    QStringList takes = {};
};

// Types each hostile text into the box and runs `act` (the window's save, or Enter in the box):
// the box's message must be shown, the box hold the focus with its text selected, and
// `nothingDone` find nothing stored or sent out. The box gets its own text back after each.
inline void expectHostileTextsRefused(QWidget* window, ScriptedDialogs& dialogs, const NumberBox& box,
    const std::function<void()>& act, const std::function<void()>& nothingDone)
{
    auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(box.name));
    ASSERT_NE(field, nullptr) << box.name;
    const QString kept = field->text();
    QStringList texts = hostileNumberTexts;
    if (box.whole)
        texts << "50.0";
    for (const QString& text : texts) {
        if (box.takes.contains(text))
            continue;
        SCOPED_TRACE(std::string(box.name) + " = '" + text.toStdString() + "'");
        field->setText(text);
        dialogs.info(box.message);
        act();
        if (!dialogs.empty()) {
            // Taken as a number: the refusal queued for it is reported as never shown.
            dialogs.finish();
            dialogs.install();
        }
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), field->text());
        nothingDone();
        field->setText(kept);
    }
}
