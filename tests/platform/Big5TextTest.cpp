/*
 * Checks the conversion of text to Big5 bytes, with an optional byte limit, and what becomes of a
 * character that Big5 lacks.
 */
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

TEST(Big5Text, EncodesAsciiAndChinese)
{
    EXPECT_EQ(toBig5("123456.78"), QByteArray("123456.78"));
    EXPECT_EQ(toBig5(QString::fromUtf8("現金 總數")), QByteArray("\xB2\x7B\xAA\xF7 \xC1\x60\xBC\xC6"));
    EXPECT_EQ(toBig5(QString::fromUtf8("a😀b")), QByteArray("a?b"));
}

TEST(Big5Text, CutsOnCharacterBoundary)
{
    const QString text = QString(77, 'x') + QString::fromUtf8("現金");
    // Byte 78 would be only half of 現, so the whole character is dropped; 79 has room for it.
    EXPECT_EQ(toBig5(text, 78), QByteArray(77, 'x'));
    EXPECT_EQ(toBig5(text, 79), QByteArray(77, 'x') + "\xB2\x7B");
    EXPECT_EQ(toBig5(QString(100, '9'), 78), QByteArray(78, '9'));
    EXPECT_EQ(toBig5("", 78), QByteArray());
}
