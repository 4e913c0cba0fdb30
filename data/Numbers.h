#pragma once

#include <QString>
#include <stdexcept>

// The number of decimals of amounts, program-wide; -1 reads as 2.
extern int decimalPlaces;

// Raised by the parsing helpers on text that is not a number; windows show their own message.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text)
        : std::runtime_error(("'" + text + "' is not a valid number").toStdString())
    {
    }
};

// x with N decimals (-1: decimalPlaces). N 0-2 round half up and keep trailing zeros; larger N
// truncate and show no decimals when the truncated decimals are all zero.
QString formatDecimals(double x, int n = -1);
// x rounded to hundredths, with decimals only when they are not zero.
QString formatMoney(double x);
// formatDecimals or formatMoney with thousands separators.
QString formatNumberGrouped(double x, bool moneyStyle, int n = -1);
// A "," before every group of three characters from the right.
QString groupThousands(const QString& digits);
// The number text normalised to decimalPlaces decimals, its integer part grouped.
QString groupNumberText(const QString& text);
// formatDecimals of the text's value (separators allowed) with decimalPlaces decimals.
QString normalizeNumberText(const QString& text);
// A number in full as plain text: up to 15 significant digits, no grouping, no trailing zeros (a
// 4-byte 99.9 widened shows as 99.9000015258789).
QString plainNumberText(double x);
// The integer part of a number text; "" gives 0.
int parseIntText(const QString& text);
// The value of a number text; "" gives 0.
double parseRealText(const QString& text);
// Whether two amounts are equal within the tolerance of the current decimals.
bool sameReal(double a, double b);
