#pragma once

// The hostile texts the back office's number boxes are tried with, and a driver that types each
// into a box of a fresh window, saves, and checks that the box was refused:
//
//   std::unique_ptr<TCategoryForm> form;
//   expectNumbersRefused(dialogs, hostileNumberTexts, {
//       .message = "數值錯誤.",
//       .freshBox = [&] { form = std::make_unique<TCategoryForm>(); ...; return countBox; },
//       .save = [&] { form->uSaveClick(); },
//       .nothingStored = [&] { EXPECT_NE(form->result(), mrOk); } });

#include "support/WindowTest.h"

#include <QLineEdit>
#include <QStringList>
#include <functional>

// Blank texts, a word, an exponent, a huge value, infinity and not-a-number, a sign, a decimal
// comma, misplaced separators, a decimal in a whole-number box and values past a 4-byte field.
inline const QStringList hostileNumberTexts = { "", " ", "abc", "1e1", "1e307", "inf", "nan", "-1", "12,5",
    "1,0,0,0", "50.0", "2147483648", "99999999999" };

// The table without the texts that a box rightly takes (a decimal box takes "50.0").
inline QStringList hostileNumberTextsBut(const QStringList& taken)
{
    QStringList texts = hostileNumberTexts;
    for (const QString& text : taken)
        texts.removeAll(text);
    return texts;
}

struct NumberBoxRefusal {
    QString message; // shown through infoBox
    std::function<QLineEdit*()> freshBox; // prepares a fresh window and gives the box to type into
    std::function<void()> save; // the window's save
    std::function<void()> nothingStored; // checks that nothing was stored
};

// For every text: the box of a fresh window gets it, the window saves, and the refusal must show
// its message, leave the box focused with its text selected, and store nothing.
inline void expectNumbersRefused(
    ScriptedDialogs& dialogs, const QStringList& texts, const NumberBoxRefusal& refusal)
{
    for (const QString& text : texts) {
        SCOPED_TRACE("typed \"" + text.toStdString() + "\"");
        QLineEdit* box = refusal.freshBox();
        box->setText(text);
        box->deselect();
        box->clearFocus();
        dialogs.info(refusal.message);
        refusal.save();
        EXPECT_TRUE(dialogs.empty()) << "refused with " << refusal.message.toStdString();
        EXPECT_EQ(box->window()->focusWidget(), box) << "the box has the focus";
        EXPECT_EQ(box->selectedText(), box->text()) << "its text is selected";
        refusal.nothingStored();
    }
}
