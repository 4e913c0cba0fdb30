#pragma once

#include "data/MemberRecords.h"

#include <QString>
#include <optional>

class StringGrid;

// The purchase grid of the package use window and the rules on a use's minutes and amount.

// Columns of the purchase grid; 6 to 9 are read back as numbers.
namespace PurchaseColumn {
enum : int { id, date, number, service, description, shared, minute, price, minuteLeft, priceLeft };
}

// The headers and widths of the purchase grid, header row only.
void setUpPurchaseGrid(StringGrid& grid);
// Appends a purchase with the balance shown: `minuteLeft` and `priceLeft`; `category` is what its
// service column shows (ReferredNames::serviceCategory).
void appendPurchaseRow(StringGrid& grid, dbReference<PackageBuy> ref, const PackageBuy& purchase,
    const QString& category, int minuteLeft, double priceLeft);

// The minutes and the amount typed: a whole number and a plain decimal with at most two decimals
// that a use can hold; negatives are read, so that the save can name them.
std::optional<int> typedUseMinutes(const QString& text);
std::optional<double> typedUseAmount(const QString& text);

// What the chosen purchase has left, as its grid row shows it.
struct UseBalance {
    bool minutesPackage = false;
    double minutesLeft = 0;
    double priceLeft = 0;
};
// The save's refusal of a use of `amount` and `minutes`: both 0, more minutes than a minutes
// package has left, more than the amount left; empty when the balance takes it.
QString useBalanceRefusal(double amount, int minutes, const std::optional<UseBalance>& balance);
