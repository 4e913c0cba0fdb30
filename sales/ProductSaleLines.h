#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "sales/ProductSales.h"

#include <QList>
#include <QString>
#include <functional>

class StringGrid;

// The grids of the product-sale window and the rules on its lines: the price tier of a customer,
// the lines' totals, a discount spread over them. Amounts in the line grid are amountBoxText texts
// (the program-wide decimals, never past the money bound), which the lines are read back from.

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

// The headers and widths of the two grids, header row only.
void setUpLineGrid(StringGrid& grid);
void setUpPackageGrid(StringGrid& grid);

// The price of a product for a customer: the VIP price for a VIP member when it has one, else the
// member price when the customer buys at member prices and it has one, else the shop price.
double tierPrice(const Product& product, bool vip, bool atMemberPrices);

// Appends a line: its product, number, name, list price, unit price, quantity and amount.
void appendSaleLine(StringGrid& grid, dbReference<Product> product, const QString& id, const QString& name,
    double listPrice, double unitPrice, int quantity);
struct LineTotals {
    double amount = 0;
    long long quantity = 0;
};
LineTotals lineTotals(const StringGrid& grid);
// Every line whose product is stored at `priceOf` its product, as without a discount.
void priceLines(StringGrid& grid, const std::function<double(const Product&)>& priceOf);
// Spreads the discount over the lines in proportion to their amounts before it: the shop price in
// full for a discount that starts from it, else `priceOf` (the tier price). A line never falls
// below 0. False, with nothing changed, when the lines add up to nothing to spread over.
bool spreadDiscount(
    StringGrid& grid, const Discount& discount, const std::function<double(const Product&)>& priceOf);
// The lines, top down; a quantity or price that is no number raises ConversionError.
QList<ProductSaleLine> saleLinesOf(const StringGrid& grid);

// Appends a cash package that can pay, with its balance.
void appendPackageRow(
    StringGrid& grid, const PackageBuy& package, dbReference<PackageBuy> ref, double balance);
