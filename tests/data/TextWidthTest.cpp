#include "data/TextWidth.h"

#include <gtest/gtest.h>

TEST(TextWidth, WideCharactersCountTwoAndAreNeverSplit)
{
    struct Case {
        QString text;
        int width;
        int columns;
        qsizetype fits;
    };
    const Case cases[] = {
        { "", 0, 5, 0 },
        { "ABC", 3, 2, 2 },
        { "一二三", 6, 6, 3 },
        { "一二三", 6, 5, 2 }, // the third would straddle the limit
        { "A一B", 4, 2, 1 },
        { "ＡＢ，", 6, 4, 2 }, // full-width forms
        { QString::fromUcs4(U"𠀀x"), 3, 2, 2 }, // a character beyond 16 bits: one pair of units
        { QString::fromUcs4(U"𠀀x"), 3, 1, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayWidth(c.text), c.width) << c.text.toStdString();
        EXPECT_EQ(charactersWithin(c.text, c.columns), c.fits) << c.text.toStdString();
    }
}
