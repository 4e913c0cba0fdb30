#pragma once

#include "data/SalesRecords.h"

#include <QList>
#include <QStringList>
#include <optional>

// The lines of a purchase order being entered or edited. Goods come into stock as their lines are
// entered: every operation writes the PurchaseItem and its product's stock, moving-average cost
// (stock/StockCost.h) and purchase price at once, and commits nothing; the purchase-order window's
// caller commits them with the order or rolls them back.
//
// `lines` are the order's lines in the window's order. `editedOrder` is the stored order being
// edited (its purchaseItems, kept in memory until the caller writes the order), or null for a new
// order, whose lines the window hands over when it is read.
//
// A line may outlive its product (products can be deleted while purchase lines name them): such a
// line moves no stock.
//
// An operation that would take a product's stock or a line's quantities past their 4-byte fields
// raises StockRangeError (stock/StockCost.h) before it writes anything, and leaves `lines` and the
// edited order as they were.

// What one entry adds: the product, the units ordered and received now, the unit price.
struct PurchaseEntry {
    dbReference<Product> product;
    int ordered = 0;
    int received = 0;
    double price = 0;
};

struct AddedPurchaseLine {
    // The line's position in `lines`; `merged` when it was there already.
    int position = 0;
    bool merged = false;
    // The product's stock afterwards.
    int stock = 0;
};

// Adds an entry: merged into the first line of the same product at the same price (sameReal),
// else a new line appended to `lines` and to the edited order. The product receives the entry's
// received units at its price and takes the price as its purchase price. The product must exist.
AddedPurchaseLine addPurchaseLine(
    QList<dbReference<PurchaseItem>>& lines, const PurchaseEntry& entry, PurchaseOrder* editedOrder);

// Changes a line to new quantities and price: its old receipt is reversed, the new one received,
// the product's purchase price set. The product's stock afterwards; nothing when the line's
// product is gone, and then nothing is changed.
std::optional<int> changePurchaseLine(
    dbReference<PurchaseItem> line, int ordered, int received, double price);

// Removes `lines[position]`: out of `lines` and of the edited order, its receipt reversed, the
// record removed. The product's stock afterwards; nothing when the product is gone.
std::optional<int> removePurchaseLine(
    QList<dbReference<PurchaseItem>>& lines, int position, PurchaseOrder* editedOrder);

// Receives every line in full: each product gets what its line still lacks, each line's received
// becomes its ordered.
void receiveAllLines(const QList<dbReference<PurchaseItem>>& lines);

// The columns of a line's row in the order window's list.
enum PurchaseLineColumn {
    lineIdColumn = 0,
    lineProductIdColumn,
    lineNameColumn,
    lineUnitColumn,
    linePriceColumn,
    lineOrderedColumn,
    lineReceivedColumn,
    lineAmountColumn,
    lineColumnCount
};

// The texts of a line's row: its object identifier, the product's number, name and unit (empty
// when the product is gone), the price, the units ordered and received, and ordered x price.
QStringList purchaseLineTexts(dbReference<PurchaseItem> line);

struct PurchaseTotals {
    long long ordered = 0;
    double amount = 0; // ordered x price over the lines
};
PurchaseTotals purchaseTotals(const QList<dbReference<PurchaseItem>>& lines);

// Deletes a stored order with its lines: each line's received units are taken back out of stock
// (takeBackReceipt), in the order's line sequence; stock may go below 0. A cancelled order is
// deleted the same way; an order no longer stored changes nothing.
void deletePurchaseOrder(dbReference<PurchaseOrder> order);
