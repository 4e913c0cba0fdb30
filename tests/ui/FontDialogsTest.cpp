#include "ui/FontDialogs.h"

#include "support/WindowTest.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPushButton>
#include <gtest/gtest.h>

struct FontDialogsTest : WindowTest { };

TEST_F(FontDialogsTest, ChoosesFontAndColourOrNothing)
{
    QFont start(QStringLiteral("Noto Sans CJK HK"));
    start.setPointSize(12);
    QFont wanted(QStringLiteral("Noto Serif CJK HK"));
    wanted.setPointSize(20);
    wanted.setBold(true);

    auto fontDialog = onNextModal<QFontDialog>([&wanted](QFontDialog* dialog) {
        auto* colour = dialog->findChild<QPushButton*>("colourButton");
        ASSERT_TRUE(colour);
        auto picker = onNextModal<QColorDialog>([](QColorDialog* colours) {
            colours->setCurrentColor(Qt::blue);
            colours->accept();
        });
        colour->click();
        EXPECT_TRUE(picker->done);
        dialog->setCurrentFont(wanted);
        dialog->accept();
    });
    const std::optional<ChosenFont> chosen = askFont({ start, QColor(Qt::black) });
    EXPECT_TRUE(fontDialog->done);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->font.family(), wanted.family());
    EXPECT_EQ(chosen->font.pointSize(), 20);
    EXPECT_TRUE(chosen->font.bold());
    EXPECT_EQ(chosen->colour, QColor(Qt::blue));

    // Without a colour there is no colour button; a cancel chooses nothing.
    auto cancelled = onNextModal<QFontDialog>([](QFontDialog* dialog) {
        EXPECT_FALSE(dialog->findChild<QPushButton*>("colourButton"));
        dialog->reject();
    });
    EXPECT_FALSE(askFont({ start, std::nullopt }));
    EXPECT_TRUE(cancelled->done);
}
