#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "sales/ProductSales.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class StringGrid;

// The grids of the product-sale window and the rules on its lines: the price tier of a customer,
// the lines' totals, a discount spread over them. Amounts in the line grid are amountBoxText texts
// (the program-wide decimals, never past the money bound).

// Columns of the line grid and of the cash-package grid.
enum ProductSaleLineColumn {
    saleLineProductColumn = 0,
    saleLineIdColumn,
    saleLineNameColumn,
    saleLineListPriceColumn,
    saleLineUnitPriceColumn,
    saleLineQuantityColumn,
    saleLineAmountColumn
};
enum ProductSalePackageColumn {
    packageColumn = 0,
    packageDateColumn,
    packageIdColumn,
    packageSharedColumn,
    packageBalanceColumn
};

// A line holds 1 to this many units.
constexpr int largestLineQuantity = 127;

// The header and widths of the cash-package grid, header row only.
void setUpPackageGrid(StringGrid& grid);

// The price of a product for a customer: the VIP price for a VIP member when it has one, else the
// member price when the customer buys at member prices and it has one, else the shop price.
double tierPrice(const Product& product, bool vip, bool atMemberPrices);

// What a line shows of its product: its number, name and list price (the shop price).
struct LineProduct {
    dbReference<Product> ref;
    QString id;
    QString name;
    double listPrice = 0;
};

struct LineTotals {
    double amount = 0;
    long long quantity = 0;
};

// The lines of a sale on the window's line grid. A line's amount shows its quantity times its unit
// price as shown, so that the lines booked add up to the total. A line shown from a stored item, or
// priced by a discount (whose share need not divide by its units), holds its unit price (ui/FigureBoxes.h
// holds a box's figure the same way): for as long as its unit price, quantity and amount show the texts it
// was shown with, it is read back and added to the total as stored, a fraction of a cent that no text shows
// or a half that the decimals round up included, whatever else changes in the window (a line added or
// deleted, another line changed in the line dialog, a discount picked or cancelled that leaves its texts as
// they were). Every other line is read from its texts.
class SaleLineGrid {
public:
    // Gives the grid its header and widths.
    explicit SaleLineGrid(StringGrid& grid);

    // Appends a line of `quantity` units at `unitPrice`, read from its texts.
    void append(const LineProduct& product, double unitPrice, int quantity);
    // Appends a stored item's line and holds its unit price.
    void appendStored(const LineProduct& product, double unitPrice, int quantity);
    // Removes a data row; the rows under it move up with what they hold.
    void remove(int row);
    // Shows `quantity` units at `unitPrice` in a data row (the line dialog's result).
    void change(int row, double unitPrice, int quantity);

    // The sums of the lines' amounts and quantities.
    LineTotals totals() const;
    // Whether a line holds a stored figure now.
    bool holdsStoredFigures() const;
    // The most that the line of `row` may come to (0: a line added) with the other lines, so that
    // the total stays within the money bound.
    double roomFor(int row = 0) const;
    // The lines, top down; a quantity or price that is no number raises ConversionError.
    QList<ProductSaleLine> lines() const;

    // Every line whose product is stored at `priceOf` its product, as without a discount; a line
    // that holds that very price keeps it. False, with nothing changed, when the total would pass
    // the money bound.
    bool price(const std::function<double(const Product&)>& priceOf);
    // Spreads the discount over the lines in proportion to their amounts before it: the shop price
    // in full for a discount that starts from it, else `priceOf` (the tier price). Each line comes
    // to its share as the decimals show it (a set price is the total) and holds its unit price,
    // that share over its units. A line never falls below 0.
    enum class Spread { done, nothingToSpreadOver, pastTheBound };
    // nothingToSpreadOver (the lines add up to nothing) and pastTheBound (the total would pass the
    // money bound) change nothing.
    Spread spread(const Discount& discount, const std::function<double(const Product&)>& priceOf);

private:
    struct Held {
        double unitPrice;
        // The unit price, quantity and amount texts it was shown with.
        QStringList texts;
    };
    QStringList figureTexts(int row) const;
    void showLine(int row, double unitPrice, int quantity);
    // Shows a line whose unit price is held whole, with the amount that it and the quantity give.
    void holdLine(int row, double unitPrice, int quantity);
    int quantityOf(int row) const;
    // The unit price held by the row while it shows the texts it was shown with.
    std::optional<double> heldUnitPrice(int row) const;
    // The row's amount: the held unit price times its quantity, else the amount it shows.
    double amountOf(int row) const;
    // Whether the lines with these amounts (one per data row) add up to no more than the bound.
    static bool withinBound(const QList<double>& amounts);

    StringGrid& grid;
    QMap<int, Held> held;
};

// Appends a cash package that can pay, with its balance.
void appendPackageRow(
    StringGrid& grid, const PackageBuy& package, dbReference<PackageBuy> ref, double balance);
