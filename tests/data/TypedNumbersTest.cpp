/*
 * Feeds typed texts to the parsers behind number, amount, rate and time boxes, and stored figures
 * to the functions that write box texts. A refused text comes back as an empty optional, so one
 * table of bad texts can be run through several parsers and compared with std::nullopt. Bounds,
 * thousands separators and the number of decimals are tried at their edges, where one step further
 * is refused. The box text test closes the loop by giving the written texts back to the parsers.
 */
#include "data/TypedNumbers.h"
#include "support/DecimalPlaces.h"

#include <cmath>

#include <gtest/gtest.h>

// Texts that no number box takes, whatever its bounds.
const char* const notNumbers[] = { "", " ", "abc", "1e1", "1E5", "inf", "-inf", "nan", "1.2.3", "12,5",
    "1,0,0,0", ".", "-", "+5", "0x10", "1 000", "１２", "5-", "--5", "1e307", "Infinity" };

TEST(TypedNumbers, DecimalsArePlainAndWithinTheirBounds)
{
    // The bounds are wide and reach below zero, so a text such as "1e1" or "+5" is refused for its
    // form and not for its value.
    for (const char* bad : notNumbers)
        EXPECT_EQ(typedDecimal(bad, -1e9, 1e9), std::nullopt) << bad;

    // Spaces around the number are dropped, and the digits may be missing on one side of the
    // point, though not on both.
    EXPECT_EQ(typedDecimal(" 12.5 ", 0, 100), 12.5);
    EXPECT_EQ(typedDecimal(".5", 0, 100), 0.5);
    EXPECT_EQ(typedDecimal("5.", 0, 100), 5.0);
    // The upper bound itself is taken; 100.01 is already outside.
    EXPECT_EQ(typedDecimal("100", 0, 100), 100.0);
    EXPECT_EQ(typedDecimal("100.01", 0, 100), std::nullopt);
    // A minus only where the box takes negatives; "-0" is zero.
    EXPECT_EQ(typedDecimal("-1", 0, 100), std::nullopt);
    // Zero is within 0 to 100, so it is the minus sign itself that is refused here.
    EXPECT_EQ(typedDecimal("-0", 0, 100), std::nullopt);
    EXPECT_EQ(typedDecimal("-2.5", -10, 10), -2.5);
    // -0.0 == 0.0 holds for doubles, so a comparison would not notice a negative zero; the sign
    // bit does.
    EXPECT_FALSE(std::signbit(*typedDecimal("-0", -10, 10)));
    // Thousands separators only where the box takes them, and then in groups of three.
    EXPECT_EQ(typedDecimal("1,000", 0, 1e9), std::nullopt);
    EXPECT_EQ(typedDecimal("1,000.5", 0, 1e9, Grouping::Thousands), 1000.5);
    EXPECT_EQ(typedDecimal("-12,345,678", -1e9, 1e9, Grouping::Thousands), -12345678.0);
    // Each text breaks the grouping in its own way: "1000,000" starts with four digits, "1,00.5"
    // ends on a group of two, and "1,000," ends on an empty one.
    for (const char* bad : { "1,0,0,0", "12,5", ",100", "1000,000", "1,00.5", "1,000,", "1,,000" })
        EXPECT_EQ(typedDecimal(bad, 0, 1e9, Grouping::Thousands), std::nullopt) << bad;
}

TEST(TypedNumbers, WholeNumbersAreDigitsOnlyAndNeverWrap)
{
    for (const char* bad : notNumbers)
        EXPECT_EQ(typedInteger(bad, int4Lowest, int4Highest), std::nullopt) << bad;
    // 2147483648 is one above the int4 range and -2147483649 one below it. The last text does not
    // even fit in 64 bits, so digits added up without an overflow check could wrap round to a
    // value within the bounds.
    for (const char* bad :
        { "50.0", "1.5", "2147483648", "99999999999", "-2147483649", "99999999999999999999999" })
        EXPECT_EQ(typedInteger(bad, int4Lowest, int4Highest), std::nullopt) << bad;

    EXPECT_EQ(typedInteger(" 2147483647 ", int4Lowest, int4Highest), 2147483647);
    // With LL the literal is a long long before the minus is applied, as 2147483648 does not fit
    // an int.
    EXPECT_EQ(typedInteger("-2147483648", int4Lowest, int4Highest), -2147483648LL);
    EXPECT_EQ(typedInteger("007", 0, 10), 7);
    EXPECT_EQ(typedInteger("-1", 0, 10), std::nullopt);
    EXPECT_EQ(typedInteger("11", 0, 10), std::nullopt);
    EXPECT_EQ(typedInteger("1,234", 0, 10000), std::nullopt);
    EXPECT_EQ(typedInteger("1,234", 0, 10000, Grouping::Thousands), 1234);
}

TEST(TypedNumbers, AmountsAndPercentagesStayInTheirRanges)
{
    EXPECT_EQ(typedAmount("0"), 0.0);
    // The highest amount is taken; 100000000, one cent more, is the first text refused below.
    EXPECT_EQ(typedAmount("99999999.99"), 99999999.99);
    for (const char* bad : { "100000000", "1e307", "-0.01", "", "1,000" })
        EXPECT_EQ(typedAmount(bad), std::nullopt) << bad;
    // The highest amount times the highest rate is still exact to the cent.
    const double points = amountHighest * percentHighest;
    // With 100 as the highest percentage the product is about 1e10, or 1e12 in hundredths. That is
    // far under 2^53 (about 9e15), up to which a double holds whole numbers exactly, so rounding
    // to the cent changes nothing.
    EXPECT_EQ(std::round(points * 100) / 100, points);

    EXPECT_EQ(typedPercent("0"), 0.0);
    EXPECT_EQ(typedPercent("100"), 100.0);
    EXPECT_EQ(typedPercent("12.5"), 12.5);
    for (const char* bad : { "100.5", "-1", "1e306" })
        EXPECT_EQ(typedPercent(bad), std::nullopt) << bad;
}

TEST(TypedNumbers, MoneyTakesTwoDecimalsAndRatesFour)
{
    EXPECT_EQ(typedAmount("12.34"), 12.34);
    // A decimal too many is refused, not rounded: 12.345 becomes neither 12.34 nor 12.35.
    EXPECT_EQ(typedAmount("12.345"), std::nullopt);
    EXPECT_EQ(typedAmount("0.001"), std::nullopt);
    EXPECT_EQ(typedRate("0.0125", 1), 0.0125);
    // Five decimals are one more than a rate takes, although the value lies between 0 and the
    // bound of 1.
    EXPECT_EQ(typedRate("0.00005", 1), std::nullopt);
    EXPECT_EQ(typedRate("1.5", 1), std::nullopt);
    EXPECT_EQ(typedDecimal("1.234", 0, 10, Grouping::None, 2), std::nullopt);
    EXPECT_EQ(typedDecimal("1,000.25", 0, 1e9, Grouping::Thousands, 2), 1000.25);
}

// Money that changes hands takes no more decimals than amounts are shown with (-1 shows two).
TEST(TypedNumbers, PaidAmountsTakeTheDecimalsShown)
{
    struct Case {
        int decimals;
        const char* typed;
        std::optional<double> taken;
    };
    // Decimals are counted as typed, not by value: "450.40" is refused at one decimal although it
    // equals 450.4, while "450." has none and passes at zero. A setting of 3 behaves like 2.
    const Case cases[] = {
        { 0, "450", 450 },
        { 0, "450.", 450 },
        { 0, "450.0", std::nullopt },
        { 0, "450.45", std::nullopt },
        { 0, "0.35", std::nullopt },
        { 1, "450.4", 450.4 },
        { 1, "450.45", std::nullopt },
        { 1, "450.40", std::nullopt },
        { 2, "450.45", 450.45 },
        { 2, "450.451", std::nullopt },
        { -1, "450.45", 450.45 },
        { -1, "450.451", std::nullopt },
        { 3, "450.45", 450.45 },
        { 3, "450.451", std::nullopt },
        { 0, "99999999", 99999999 },
        { 0, "100000000", std::nullopt },
    };
    for (const Case& c : cases) {
        // typedPaidAmount has no argument for the decimals; the setting reaches it through this
        // object, which therefore has to exist before the two calls below.
        const DecimalPlaces places(c.decimals);
        EXPECT_EQ(typedPaidAmount(c.typed), c.taken) << c.decimals << " decimals, " << c.typed;
        // Settings outside 0 to 2 show two decimals, so both -1 and 3 give 2.
        EXPECT_EQ(shownAmountDecimals(), c.decimals < 0 || c.decimals > 2 ? 2 : c.decimals);
    }
    for (const char* bad : notNumbers)
        EXPECT_EQ(typedPaidAmount(bad), std::nullopt) << bad;
}

// A worked-out amount is within a bound to the cent: the noise of a sum of hundredths is no excess.
TEST(TypedNumbers, WorkedOutAmountsAreWithinTheirBoundToTheCent)
{
    EXPECT_TRUE(amountWithin(amountHighest, amountHighest));
    EXPECT_TRUE(amountWithin(99'999'999.98 + 0.01, amountHighest));
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so a plain <= against 0.3 would fail.
    EXPECT_TRUE(amountWithin(0.1 + 0.2, 0.3));
    EXPECT_FALSE(amountWithin(100'000'000, amountHighest));
    // The tolerance is smaller than a cent: one whole cent above the bound is an excess.
    EXPECT_FALSE(amountWithin(amountHighest + 0.01, amountHighest));
    EXPECT_FALSE(amountWithin(1e300, amountHighest));
    // Every ordering comparison with NaN is false, so a check written as "not greater than the
    // bound" would let it through.
    EXPECT_FALSE(amountWithin(std::nan(""), amountHighest));
    EXPECT_FALSE(amountWithin(INFINITY, amountHighest));
    // There is no lower bound; a negative amount counts as within.
    EXPECT_TRUE(amountWithin(-5, amountHighest));
}

// Whatever the decimals, the text written for a stored figure is fixed-point and the box takes it.
TEST(TypedNumbers, BoxTextsAreTakenBackByTheirBoxes)
{
    struct Case {
        double amount;
        const char* shown[3]; // amountBoxText with 0, 1 and 2 decimals
        const char* cents;
    };
    // A half goes up: 1234.5 without decimals is "1235". The highest amount is cut instead, since
    // "100000000" would be refused by its own box. Small negative noise becomes "0" without a
    // minus, which the amount box would also refuse.
    const Case cases[] = {
        { 0.00001, { "0", "0.0", "0.00" }, "0" },
        { 99.995, { "100", "100.0", "100.00" }, "100" },
        { -0.005, { "0", "0", "0" }, "0" }, // a balance used to the rounded cent
        { 99.995 - 100, { "0", "0", "0" }, "0" },
        { amountHighest, { "99999999", "99999999.9", "99999999.99" }, "99999999.99" },
        { 1234.5, { "1235", "1234.5", "1234.50" }, "1234.50" },
    };
    // The decimals setting is also the index into shown, so it has to stay within 0 to 2. The
    // cents text is the same under each setting.
    underEveryDecimals([&cases](int places) {
        for (const Case& c : cases) {
            const QString text = amountBoxText(c.amount);
            EXPECT_EQ(text, c.shown[places]) << c.amount;
            EXPECT_TRUE(typedAmount(text)) << text.toStdString();
            EXPECT_EQ(centsBoxText(c.amount), c.cents) << c.amount;
            EXPECT_TRUE(typedAmount(centsBoxText(c.amount)));
        }
    });
    // Rates are rounded to four decimals and lose their trailing zeros: 0.00005 goes up to 0.0001,
    // and 0.000001 vanishes to "0".
    EXPECT_EQ(rateBoxText(0.00005), "0.0001");
    EXPECT_EQ(rateBoxText(0.05), "0.05");
    EXPECT_EQ(rateBoxText(0.000001), "0");
    EXPECT_EQ(rateBoxText(amountHighest), "99999999.99");
    for (double rate : { 0.00005, 0.125, 1.0 })
        EXPECT_TRUE(typedRate(rateBoxText(rate), 1)) << rate;
}

TEST(TypedNumbers, TimesOfDayAreRealTimes)
{
    // The result is in minutes since midnight: 9:05 is 9 * 60 + 5 = 545, and 23:59 gives the
    // highest value, 1439.
    EXPECT_EQ(typedTimeOfDay("00:00"), 0);
    EXPECT_EQ(typedTimeOfDay(" 9:05 "), 9 * 60 + 5);
    EXPECT_EQ(typedTimeOfDay("23:59"), 23 * 60 + 59);
    // Hours take one or two digits but minutes need exactly two, so "9:05" passes and "12:5" does
    // not.
    for (const char* bad :
        { "25:61", "24:00", "12:60", "12:5", "1200", ":30", "12:", "-1:30", "ab:cd", "123:00", "" })
        EXPECT_EQ(typedTimeOfDay(bad), std::nullopt) << bad;
}
