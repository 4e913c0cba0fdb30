/*
 * Checks how numbers become text and how text becomes numbers. The global decimalPlaces supplies
 * the number of decimals where a caller gives none or -1, and it also sets the tolerance of
 * sameReal. Formatting answers an unusable value with a marker text, while parsing throws
 * ConversionError.
 */
#include "data/Numbers.h"

#include "support/QtPrinters.h"

#include <QStringList>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

class NumbersTest : public ::testing::Test {
protected:
    // The global outlives a test. At -1 two decimals are used, as -3.456 giving "-3.46" shows.
    void TearDown() override { decimalPlaces = -1; }
};

TEST_F(NumbersTest, FormatDecimals)
{
    // Up to two places the value is rounded, with halves away from zero: 1.25 gives "1.3". At four
    // to six places further digits are cut: 1.23456 gives "1.2345". From three places on, a value
    // that is whole at that precision loses its decimals, so 3 gives "3", but 7 at one place gives
    // "7.0".
    struct Case {
        double x;
        int n;
        const char* text;
    } cases[] = {
        { 2.345, 2, "2.35" },
        { 2.344, 2, "2.34" },
        { 2.999, 2, "3.00" },
        { 0.0000005, 2, "0" },
        { 1.5, 0, "2" },
        { 1.25, 1, "1.3" },
        { 7, 1, "7.0" },
        { 2.5, 3, "2.500" },
        { 2.0004, 3, "2" },
        { 0.123456789, 6, "0.123456" },
        { -3.456, -1, "-3.46" },
        { 12, 2, "12.00" },
        { 1.23456, 4, "1.2345" },
        { 1.234567, 5, "1.23456" },
        { 1.2345678, 7, "1.2345678" },
        { 3, 5, "3" },
        { 1234567.891, 2, "1234567.89" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDecimals(c.x, c.n), c.text) << c.x << " N=" << c.n;
    // Infinity gets the same marker as NaN. The spelling differs from the "NAN" of
    // formatNumberGrouped.
    EXPECT_EQ(formatDecimals(NAN, 2), "Nan");
    EXPECT_EQ(formatDecimals(INFINITY, 2), "Nan");
    decimalPlaces = 0;
    EXPECT_EQ(formatDecimals(2.5), "3");
}

TEST_F(NumbersTest, FormatDecimalsWithManyDecimals)
{
    // 1.5 scaled by 10^18 still fits a signed 64-bit integer, but scaled by 10^19 it does not. The
    // 0.3 case expects zeros after the 3, not the digits of its inexact binary value.
    struct Case {
        double x;
        int n;
        std::string text;
    } cases[] = {
        { 1.5, 18, "1.500000000000000000" },
        { 1.5, 19, "1.5000000000000000000" },
        { 0.25, 20, "0.25000000000000000000" },
        { 0.3, 19, "0.3000000000000000000" },
        { 2, 25, "2" },
        { 12.125, 40, "12.1250000000000000000000000000000000000000" },
        { -0.5, 19, "-0.5000000000000000000" },
        { 0.1, 400, "0.1" + std::string(399, '0') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDecimals(c.x, c.n).toStdString(), c.text) << c.x << " N=" << c.n;
}

TEST_F(NumbersTest, MoneyAndGrouping)
{
    EXPECT_EQ(formatMoney(12.5), "12.50");
    // A whole amount after rounding drops its decimals, and one that rounds to zero also loses its
    // minus sign.
    EXPECT_EQ(formatMoney(12.004), "12");
    EXPECT_EQ(formatMoney(12.996), "13");
    EXPECT_EQ(formatMoney(-0.00005), "0");
    EXPECT_EQ(formatMoney(-3.5), "-3.50");

    EXPECT_EQ(groupThousands("1234567"), "1,234,567");
    EXPECT_EQ(groupThousands("123"), "123");
    // The text is parsed and formatted with two decimals before grouping, unlike groupThousands,
    // which adds no decimals.
    EXPECT_EQ(groupNumberText("-1234567.5"), "-1,234,567.50");
    EXPECT_EQ(groupNumberText("1,000"), "1,000.00");
    EXPECT_EQ(normalizeNumberText("1,234.5"), "1234.50");

    EXPECT_EQ(formatNumberGrouped(1234567.891, false, -1), "1,234,567.89");
    // With true, a whole number shows no decimals; 1234.5 still gets both.
    EXPECT_EQ(formatNumberGrouped(1234567, true, -1), "1,234,567");
    EXPECT_EQ(formatNumberGrouped(1234.5, true, -1), "1,234.50");
    // Rounding at 0 places gives -1235 first, and the second formatting adds ".00".
    EXPECT_EQ(formatNumberGrouped(-1234.5, false, 0), "-1,235.00"); // regrouped at decimalPlaces;
    // A finite number can also be too large and then gives the same text as NaN.
    EXPECT_EQ(formatNumberGrouped(2e14, false, -1), "NAN");
    EXPECT_EQ(formatNumberGrouped(NAN, false, -1), "NAN");
}

TEST_F(NumbersTest, Parsing)
{
    // Commas are dropped and the fraction is cut, not rounded.
    EXPECT_EQ(parseIntText("1,234.99"), 1234);
    EXPECT_EQ(parseIntText(""), 0);
    EXPECT_EQ(parseIntText("-12"), -12);
    EXPECT_DOUBLE_EQ(parseRealText("1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(parseRealText(""), 0);
    EXPECT_THROW(parseRealText("1.2.3"), ConversionError);
    EXPECT_EQ(parseIntText("1.2.3"), 1); // cut at the first "."
    for (const char* bad : { "abc", "12x" }) {
        EXPECT_THROW(parseRealText(bad), ConversionError) << bad;
        EXPECT_THROW(parseIntText(bad), ConversionError) << bad;
    }
    // Only finite numbers: no amount, rate or size may become infinite or not a number.
    for (const char* bad : { "nan", "NaN", "inf", "-inf", "Infinity", "1e400", "-1e999" }) {
        EXPECT_THROW(parseRealText(bad), ConversionError) << bad;
        EXPECT_THROW(normalizeNumberText(bad), ConversionError) << bad;
        EXPECT_THROW(groupNumberText(bad), ConversionError) << bad;
        EXPECT_THROW(parseIntText(bad), ConversionError) << bad;
    }
    EXPECT_DOUBLE_EQ(parseRealText("1e300"), 1e300);
    // Empty text reads as 0 in parseRealText and parseIntText but is an error here.
    EXPECT_THROW(normalizeNumberText(""), ConversionError);
    EXPECT_THROW(groupNumberText("x"), ConversionError);

}

// Plain decimals take a quicker way than other texts: every text reads as the C-locale conversion
// reads it, to the same double.
TEST_F(NumbersTest, DecimalsReadToTheSameDoubleWhicheverWayTheyTake)
{
    // 9007199254740993 is 2^53 + 1, which no double holds, so both ways must round it alike.
    QStringList texts { "0", "-0", "007.50", "0.1", "0.30000000000000004",
        "123456789012345678901234567890.125", "9007199254740993", "1.", ".5", "-.5", "+5", "1e5",
        "-12.345e-2", "１２", "0x1A" };
    // Adds values from -300 to about 700 with zero to four decimals.
    for (int i = 0; i < 2000; ++i)
        texts << QString::number(double(i * 7919 % 100003) / 100 - 300, 'f', i % 5);
    for (const QString& text : texts) {
        bool ok = false;
        const double expected = text.toDouble(&ok);
        if (!ok) {
            EXPECT_THROW(parseRealText(text), ConversionError) << text.toStdString();
            continue;
        }
        const double read = parseRealText(text);
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
            << text.toStdString() << ": " << read << " and " << expected;
    }
}

TEST_F(NumbersTest, SameReal)
{
    EXPECT_TRUE(sameReal(1.0000009, 1));
    EXPECT_FALSE(sameReal(1.000002, 1));
    // Three places widen the tolerance: a difference of 0.00009 now passes, where 0.000002 failed
    // before.
    decimalPlaces = 3;
    EXPECT_TRUE(sameReal(1.00009, 1));
    EXPECT_FALSE(sameReal(1.0002, 1));
}
