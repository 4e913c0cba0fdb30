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

// Whether "," may separate groups of three digits (import cells and the boxes that show them).
enum class Grouping { None, Thousands };

// A plain decimal: an optional leading "-" only when lowest < 0, digits with at most one ".",
// at least one digit; with Grouping::Thousands also "1,000.5" (groups of exactly three digits).
// nullopt for anything else or a value outside [lowest, highest].
std::optional<double> typedDecimal(
    const QString& text, double lowest, double highest, Grouping grouping = Grouping::None);
// A whole number: digits only (a leading "-" only when lowest < 0), within [lowest, highest].
std::optional<int64_t> typedInteger(
    const QString& text, int64_t lowest, int64_t highest, Grouping grouping = Grouping::None);
// An amount of money: a plain decimal from 0 to amountHighest.
std::optional<double> typedAmount(const QString& text);
// typedInteger and typedAmount for a text the window's checks have passed: any other text raises
// ConversionError (data/Numbers.h), and the booking that reads it is rolled back.
int64_t checkedInteger(const QString& text, int64_t lowest, int64_t highest);
double checkedAmount(const QString& text);
// A ratio or percentage: a plain decimal from 0 to 100.
std::optional<double> typedPercent(const QString& text);
// A time of day "H:MM" or "HH:MM" (00:00 to 23:59) as minutes after midnight.
std::optional<int> typedTimeOfDay(const QString& text);
