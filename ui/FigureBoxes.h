#pragma once

#include <QString>
#include <optional>

class QLineEdit;

// Figures that a window writes into its boxes and reads back. A figure the window holds (one of a
// stored record, or one read from another box) is shown with the box's text for it and read back
// whole for as long as the box shows that text: a record opened and saved unchanged keeps every
// figure, a fraction of a cent that no text shows or an amount the decimals round up included. A
// text typed over it is read as typed, by the box's own rule.

// Shows `figure` as `text` and holds it.
void showHeldFigure(QLineEdit* box, double figure, const QString& text);
// The figure held by the box while its text is the one shown with it; nothing otherwise.
std::optional<double> heldFigure(const QLineEdit* box);

// An amount the window holds, shown with the program-wide decimals (amountBoxText) or to the cent
// (centsBoxText).
void showAmount(QLineEdit* box, double amount);
void showCents(QLineEdit* box, double amount);
// An amount the window works out (a discounted price, the price of some minutes): the box holds what
// its text shows, so that what is stored is what the customer was shown.
void showWorkedOutAmount(QLineEdit* box, double amount);
void showWorkedOutCents(QLineEdit* box, double amount);
// A rate the window holds (rateBoxText).
void showRate(QLineEdit* box, double rate);
// A product's cost or price the window holds (unitPriceBoxText).
void showUnitPrice(QLineEdit* box, double price);
// Gives `to` the text of `from` and the figure that it holds, if any.
void copyFigure(const QLineEdit* from, QLineEdit* to);

// The amount in a money box: the one held, or a typed amount (typedAmount); nothing for a text
// that is none, nor for a figure worked out past the money bound.
std::optional<double> amountIn(const QLineEdit* box);
// amountIn for a box the window's checks have passed: any other text raises ConversionError.
double checkedAmountIn(const QLineEdit* box);
// The amount in a box of money that changes hands in a takings window (a price charged, a total
// due, an amount received): the one held, whole, or a typed amount with no more decimals than
// amounts are shown with (typedPaidAmount).
std::optional<double> paidAmountIn(const QLineEdit* box);
// paidAmountIn for a box the window's checks have passed: any other text raises ConversionError.
double checkedPaidAmountIn(const QLineEdit* box);
// A product's cost or price in its box: the one held, or a typed one (typedUnitPrice).
std::optional<double> unitPriceIn(const QLineEdit* box);
// The rate in a rate box: the one held, or a typed rate from 0 to `highest` (typedRate).
std::optional<double> rateIn(const QLineEdit* box, double highest);
