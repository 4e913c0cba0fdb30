#pragma once

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

// Strict reading of numbers that a user types into a box. A box holds a number only when its
// trimmed text is a plain decimal within the box's bounds; anything else (blank, an exponent,
// "inf", misplaced separators, a value out of range) is no number and the window refuses it.

// The highest amount of money a box takes. Times the highest points rate (100) it stays far below
// 2^53 hundredths, so every figure derived from an amount is finite and exact to the cent.
constexpr double amountHighest = 99'999'999.99;
// Ratios, discount percentages and points rates run from 0 to this.
constexpr double percentHighest = 100;
// The range of a stored 4-byte whole number (counts, quantities, record numbers).
constexpr int int4Lowest = std::numeric_limits<int32_t>::min();
constexpr int int4Highest = std::numeric_limits<int32_t>::max();

// A stored balance can sit below 0 by less than the cent that its rounded text hides (a use of the
// whole rounded balance).
constexpr double amountResidue = 0.005;
// A money box takes at most this many decimals; a rate box (a commission rate) at most rateDecimals.
constexpr int amountDecimals = 2;
constexpr int rateDecimals = 4;
// No limit on the decimals of a typed decimal.
constexpr int anyDecimals = -1;

// Whether "," may separate groups of three digits (import cells and the boxes that show them).
enum class Grouping { None, Thousands };

// A plain decimal: an optional leading "-" only when lowest < 0, digits with at most one ".",
// at least one digit; with Grouping::Thousands also "1,000.5" (groups of exactly three digits);
// at most `mostDecimals` digits after the "." unless it is anyDecimals. nullopt for anything else
// or a value outside [lowest, highest].
std::optional<double> typedDecimal(const QString& text, double lowest, double highest,
    Grouping grouping = Grouping::None, int mostDecimals = anyDecimals);
// A whole number: digits only (a leading "-" only when lowest < 0), within [lowest, highest].
std::optional<int64_t> typedInteger(
    const QString& text, int64_t lowest, int64_t highest, Grouping grouping = Grouping::None);
// An amount of money: a plain decimal from 0 to amountHighest with at most two decimals.
std::optional<double> typedAmount(const QString& text);
// The decimals an amount is shown with: the program-wide decimals (decimalPlaces, -1 reading as 2),
// at most amountDecimals.
int shownAmountDecimals();
// An amount of money that changes hands at the front desk, typed into a takings window (a price
// charged, a total due, an amount received): typedAmount with no more decimals than amounts are
// shown with, so that what is booked is what the customer is shown and pays.
std::optional<double> typedPaidAmount(const QString& text);
// Whether an amount worked out of others (a sum, a product) is at most `highest`, to the cent: the
// noise of binary fractions in sums of hundredths is no excess.
bool amountWithin(double amount, double highest);
// A rate: a plain decimal from 0 to `highest` with at most rateDecimals decimals.
std::optional<double> typedRate(const QString& text, double highest);
// A product's cost or price (the product window, the purchase-order line, the product import): a
// plain decimal from 0 to amountHighest with any number of decimals, since a unit cost can be a
// fraction of a cent (a dozen bought for 97.50 costs 8.125 each).
std::optional<double> typedUnitPrice(const QString& text, Grouping grouping = Grouping::None);
// typedInteger and typedAmount for a text the window's checks have passed: any other text raises
// ConversionError (data/Numbers.h), and the booking that reads it is rolled back.
int64_t checkedInteger(const QString& text, int64_t lowest, int64_t highest);
double checkedAmount(const QString& text);
// A ratio or percentage: a plain decimal from 0 to 100.
std::optional<double> typedPercent(const QString& text);
// The texts the program writes into a box for a figure, each a fixed-point text (never an exponent)
// that the box takes back: an amount with the program-wide decimals (amountBoxText) or to the cent
// without trailing zero decimals (centsBoxText), a figure below 0 by no more than amountResidue
// shown as 0 and one at the money bound never rounded past it; a rate with at most rateDecimals
// decimals and no trailing zeros.
QString amountBoxText(double amount);
QString centsBoxText(double amount);
QString rateBoxText(double rate);
// The text for a figure with every decimal it has and no more: the shortest plain decimal that
// reads back as the same number (1e-05 as "0.00001", 1234567 as "1234567"), never an exponent.
QString exactDecimalText(double figure);
// The text for a product's cost or price: with the program-wide decimals when they show it
// exactly, else exactDecimalText.
QString unitPriceBoxText(double price);

// A time of day "H:MM" or "HH:MM" (00:00 to 23:59) as minutes after midnight.
std::optional<int> typedTimeOfDay(const QString& text);
