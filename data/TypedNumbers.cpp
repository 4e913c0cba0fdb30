/*
 * Turns typed text into numbers and numbers into text for boxes. Reading goes through plainNumber,
 * which checks the shape and strips separators; typedDecimal and typedInteger then convert the
 * result and apply the bounds, and the other readers call these two with limits of their own.
 * Writing produces fixed-point text, with extra care where rounding would change the figure or
 * push it past the bound.
 */
#include "data/TypedNumbers.h"

#include "data/Numbers.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isDigit(QChar c)
{
    // Only ASCII digits pass, whereas QChar::isDigit also accepts the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// The digits of a whole part with thousands separators, or "" when they are misplaced.
QString ungrouped(const QString& whole)
{
    const QStringList groups = whole.split(u',');
    if (groups.size() == 1)
        return whole;
    // The first group has one to three digits and the later ones exactly three: "1,000" becomes
    // "1000", while ",100" and "1000,000" give an empty string.
    if (groups.front().isEmpty() || groups.front().size() > 3)
        return {};
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return {};
    return groups.join(QString());
}

// The text of a plain number with its separators removed, or "" when it is none: an optional
// "-", digits, and (when fractions is set) at most one "." with digits on either side of it.
QString plainNumber(const QString& typed, bool negatives, bool fractions, Grouping grouping)
{
    QString text = typed.trimmed();
    QString sign;
    // When negatives are not allowed the "-" stays in the text and fails the digit check below.
    if (negatives && text.startsWith(u'-')) {
        sign = "-";
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0 && !fractions)
        return {};
    QString whole = dot >= 0 ? text.left(dot) : text;
    const QString fraction = dot >= 0 ? text.mid(dot + 1) : QString();
    if (grouping == Grouping::Thousands) {
        whole = ungrouped(whole);
        // An empty whole part is acceptable in ".5", so it means misplaced separators only when a
        // comma was typed, as in "1,00.5". Without a dot, left(-1) returns the entire text.
        if (whole.isEmpty() && text.left(dot).contains(u','))
            return {};
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    // A second "." lands in the fraction and is refused here, as are exponents and inner spaces.
    for (const QString& part : { whole, fraction })
        for (QChar c : part)
            if (!isDigit(c))
                return {};
    // A missing whole part is filled in, so ".5" gives "0.5" and "-.5" gives "-0.5".
    return sign + (whole.isEmpty() ? "0" : whole) + (dot >= 0 ? "." + fraction : QString());
}

// The text `format` gives for an amount, kept within what a money box takes: a residue below 0 is
// 0 (with the error of the subtraction that left it: 99.995 - 100 is -0.0050000000000026), and an
// amount at the bound is cut rather than rounded up past it.
template <class Format> QString boundedAmountText(double amount, Format format)
{
    if (amount < 0 && amount >= -amountResidue - 1e-9)
        amount = 0;
    const QString text = format(amount);
    // An amount above the bound, or NaN, keeps its text. Only an amount within the bound whose
    // text was rounded past it is cut: if 99999999.99 came out as "100000000.0", the result would
    // be "99999999.9".
    if (!(amount <= amountHighest) || parseRealText(text) <= amountHighest)
        return text;
    const qsizetype dot = text.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(text.size() - dot - 1);
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::floor(amount * scale) / scale, 'f', decimals);
}

} // namespace

std::optional<double> typedDecimal(
    const QString& text, double lowest, double highest, Grouping grouping, int mostDecimals)
{
    const QString plain = plainNumber(text, lowest < 0, true, grouping);
    if (plain.isEmpty())
        return std::nullopt;
    const qsizetype dot = plain.indexOf(u'.');
    // Decimals are counted as typed, trailing zeros included: "1.500" has three and is refused
    // where two are allowed.
    if (mostDecimals != anyDecimals && dot >= 0 && plain.size() - dot - 1 > mostDecimals)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok) + 0.0; // + 0.0 turns "-0" into 0
    if (!ok || !std::isfinite(value) || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<int64_t> typedInteger(const QString& text, int64_t lowest, int64_t highest, Grouping grouping)
{
    const QString plain = plainNumber(text, lowest < 0, false, grouping);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = plain.toLongLong(&ok);
    // More digits than 64 bits can hold leave ok false, so an overflow is refused rather than
    // wrapped.
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<double> typedAmount(const QString& text)
{
    return typedDecimal(text, 0, amountHighest, Grouping::None, amountDecimals);
}

int shownAmountDecimals()
{
    return decimalPlaces < 0 ? amountDecimals : std::min(decimalPlaces, amountDecimals);
}

std::optional<double> typedPaidAmount(const QString& text)
{
    return typedDecimal(text, 0, amountHighest, Grouping::None, shownAmountDecimals());
}

bool amountWithin(double amount, double highest)
{
    // These tests come before the rounding because llround has no defined result for NaN, infinity
    // or a value too large for it.
    if (!std::isfinite(amount) || amount > highest + 1)
        return false;
    // 0.1 + 0.2 is slightly more than 0.3 in binary, yet both round to 30 cents, so it counts as
    // within 0.3.
    return amount <= highest || std::llround(amount * 100) <= std::llround(highest * 100);
}

std::optional<double> typedRate(const QString& text, double highest)
{
    return typedDecimal(text, 0, highest, Grouping::None, rateDecimals);
}

std::optional<double> typedUnitPrice(const QString& text, Grouping grouping)
{
    return typedDecimal(text, 0, amountHighest, grouping);
}

int64_t checkedInteger(const QString& text, int64_t lowest, int64_t highest)
{
    const std::optional<int64_t> value = typedInteger(text, lowest, highest);
    if (!value)
        throw ConversionError(text);
    return *value;
}

double checkedAmount(const QString& text)
{
    const std::optional<double> value = typedAmount(text);
    if (!value)
        throw ConversionError(text);
    return *value;
}

std::optional<double> typedPercent(const QString& text)
{
    return typedDecimal(text, 0, percentHighest);
}

QString amountBoxText(double amount)
{
    return boundedAmountText(amount, [](double x) { return formatDecimals(x); });
}

QString centsBoxText(double amount)
{
    return boundedAmountText(amount, formatMoney);
}

QString rateBoxText(double rate)
{
    QString text = QString::number(rate, 'f', rateDecimals);
    // The text has a "." at this point, which stops the loop before it reaches zeros of the whole
    // part: "10.0000" becomes "10." and then "10".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative rate such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString exactDecimalText(double figure)
{
    // The longest fixed text of a finite double stays below 400 characters, even for the smallest
    // values with their more than 300 leading zeros, so the buffer suffices.
    char text[400];
    const std::to_chars_result end
        = std::to_chars(text, text + sizeof text, figure, std::chars_format::fixed);
    return QString::fromLatin1(text, end.ptr - text);
}

QString unitPriceBoxText(double price)
{
    const QString withDecimals = formatDecimals(price);
    // With two decimals 8.125 would not read back as the same number, so its exact text is used
    // instead.
    if (parseRealText(withDecimals) == price)
        return withDecimals;
    return exactDecimalText(price);
}

std::optional<int> typedTimeOfDay(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    // One or two characters must precede the colon and exactly two follow it, so "9:5" is refused
    // and "9:05" gives 9 * 60 + 5 = 545.
    if (colon < 1 || colon > 2 || trimmed.size() - colon - 1 != 2)
        return std::nullopt;
    const std::optional<int64_t> hours = typedInteger(trimmed.left(colon), 0, 23);
    const std::optional<int64_t> minutes = typedInteger(trimmed.mid(colon + 1), 0, 59);
    if (!hours || !minutes)
        return std::nullopt;
    return int(*hours * 60 + *minutes);
}
