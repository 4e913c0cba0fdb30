#pragma once

#include "data/SalesRecords.h"
#include "data/dbCursor.h"
#include "data/dbQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

// Products with their categories and units. The functions write in the open transaction and never
// commit: the product list commits or rolls back.

// Whether any product has the number `id`, compared exactly as typed.
bool productNumberTaken(const QString& id);

// The first record of T (a Product, a Supplier) whose number `id` is exactly `number`; none when
// no record has it.
template <class T> dbReference<T> recordNumbered(const QString& number)
{
    dbCursor<T> cursor;
    dbQuery query;
    query = "id=", number;
    return cursor.select(query) > 0 ? cursor.currentId() : dbReference<T>();
}

// Removes a product that no product-sale item names and returns an empty text; a product on a
// sale stays and the refusal to show is returned. Purchase lines do not hold a product back.
QString deleteProduct(dbReference<Product> product);

// Categories and units (ProductCategory, ProductUnit): records of one name each, listed in table
// order. Names are compared exactly as typed.
template <class Kind> struct NamedRecord {
    dbReference<Kind> ref;
    QString name;
};
template <class Kind> QList<NamedRecord<Kind>> namedRecords();
template <class Kind> bool nameTaken(const QString& name);
template <class Kind> dbReference<Kind> addNamed(const QString& name);
template <class Kind> void renameNamed(dbReference<Kind> ref, const QString& name);
// The record of that name; added when there is none.
template <class Kind> dbReference<Kind> namedOrAdded(const QString& name);
// Removes a category (unit) that no product has and returns an empty text; else the refusal.
template <class Kind> QString deleteNamed(dbReference<Kind> ref);

// The totals line of a list of products: how many, their stock and its value at average cost.
struct ProductTotals {
    int products = 0;
    long long quantity = 0;
    double amount = 0;

    void add(const Product& product);
};

// The stock's value at the moving-average cost.
double stockValue(const Product& product);

// Inserts the product of one import row, whose cells are columns 1 to 7: number, category name,
// name, unit name, purchase price, sale price (also the member and VIP price), stock. The category
// and unit are found by name or added; the average cost starts at the purchase price. Returns an
// empty text, or the message that ends the import with nothing of the row written: a number in
// use, or a price that is not a product's price (typedUnitPrice) or a stock that is not a whole number from 0
// that fits its field (naming `sheetRow`). A sheet shows its numbers as text, so separators of thousands in a
// cell are read past.
QString importProductRow(const QStringList& cells, int sheetRow);

// A condition on Member (without an order): the members with a product sale that has an item of
// the product; each member once.
dbQuery productBuyers(dbReference<Product> product);
