#include "stock/PurchaseLines.h"

#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "stock/StockCost.h"

#include <map>

namespace {

PurchaseItem storedLine(dbCursor<PurchaseItem>& cursor, dbReference<PurchaseItem> line)
{
    if (!cursor.at(line))
        throw dbException(0, "這採購貨品已不存在.");
    return *cursor.get();
}

} // namespace

AddedPurchaseLine addPurchaseLine(
    QList<dbReference<PurchaseItem>>& lines, const PurchaseEntry& entry, PurchaseOrder* editedOrder)
{
    AddedPurchaseLine added;
    dbCursor<PurchaseItem> item(dbCursorForUpdate);
    added.position = -1;
    for (int i = 0; i < lines.size() && added.position < 0; ++i) {
        const PurchaseItem line = storedLine(item, lines[i]);
        if (line.product == entry.product && sameReal(line.price, entry.price))
            added.position = i;
    }
    dbCursor<Product> product(dbCursorForUpdate);
    if (!product.at(entry.product))
        throw dbException(0, "採購貨品的貨品已不存在.");
    // Every quantity is worked out before anything is written, so that a refusal writes nothing.
    receiveIntoStock(*product.get(), entry.received, entry.price);
    if (added.position >= 0) {
        const int4 ordered = movedQuantity(item->ordered, entry.ordered);
        const int4 received = movedQuantity(item->quantity, entry.received);
        added.merged = true;
        item->ordered = ordered;
        item->quantity = received;
        item.update();
    } else {
        PurchaseItem line;
        line.ordered = entry.ordered;
        line.quantity = entry.received;
        line.price = entry.price;
        line.product = entry.product;
        added.position = int(lines.size());
        lines.append(insert(line));
        if (editedOrder)
            editedOrder->purchaseItems.append(lines.last());
    }
    product->purchasePrice = entry.price;
    product.update();
    added.stock = product->quantity;
    return added;
}

std::optional<int> changePurchaseLine(dbReference<PurchaseItem> line, int ordered, int received, double price)
{
    dbCursor<PurchaseItem> item(dbCursorForUpdate);
    const PurchaseItem old = storedLine(item, line);
    dbCursor<Product> product(dbCursorForUpdate);
    if (!product.at(old.product))
        return std::nullopt;
    reverseReceipt(*product.get(), old.quantity, old.price);
    receiveAgain(*product.get(), received, price);
    product->purchasePrice = price;
    product.update();
    item->ordered = ordered;
    item->quantity = received;
    item->price = price;
    item.update();
    return product->quantity;
}

std::optional<int> removePurchaseLine(
    QList<dbReference<PurchaseItem>>& lines, int position, PurchaseOrder* editedOrder)
{
    const dbReference<PurchaseItem> ref = lines[position];
    dbCursor<PurchaseItem> item(dbCursorForUpdate);
    const PurchaseItem line = storedLine(item, ref);
    dbCursor<Product> product(dbCursorForUpdate);
    const bool productKept = product.at(line.product) != nullptr;
    if (productKept)
        reverseReceipt(*product.get(), line.quantity, line.price);
    lines.removeAt(position);
    if (editedOrder) {
        auto& items = editedOrder->purchaseItems;
        for (size_t i = 0; i < items.length(); ++i)
            if (items[i] == ref) {
                items.remove(i);
                break;
            }
    }
    std::optional<int> stock;
    if (productKept) {
        product.update();
        stock = product->quantity;
    }
    item.remove();
    return stock;
}

void receiveAllLines(const QList<dbReference<PurchaseItem>>& lines)
{
    dbCursor<PurchaseItem> item(dbCursorForUpdate);
    dbCursor<Product> product(dbCursorForUpdate);
    // The stock each product reaches, line by line, checked before any line is written.
    std::map<oid_t, int4> stocks;
    for (const dbReference<PurchaseItem> ref : lines) {
        const PurchaseItem line = storedLine(item, ref);
        if (!product.at(line.product))
            continue;
        int4& stock = stocks.try_emplace(line.product.getOid(), product->quantity).first->second;
        stock = movedQuantity(stock, int64_t(line.ordered) - line.quantity);
    }
    for (const dbReference<PurchaseItem> ref : lines) {
        const PurchaseItem line = storedLine(item, ref);
        if (product.at(line.product)
            && completeReceipt(*product.get(), line.ordered, line.quantity, line.price))
            product.update();
        item->quantity = line.ordered;
        item.update();
    }
}

QStringList purchaseLineTexts(dbReference<PurchaseItem> ref)
{
    dbCursor<PurchaseItem> cursor;
    const PurchaseItem line = storedLine(cursor, ref);
    QStringList texts(lineColumnCount);
    texts[lineIdColumn] = QString::number(ref.getOid());
    dbCursor<Product> product;
    if (product.at(line.product)) {
        texts[lineProductIdColumn] = QString::fromUtf8(product->id);
        texts[lineNameColumn] = QString::fromUtf8(product->name);
        dbCursor<ProductUnit> unit;
        if (unit.at(product->unit))
            texts[lineUnitColumn] = QString::fromUtf8(unit->name);
    }
    texts[linePriceColumn] = formatDecimals(line.price);
    texts[lineOrderedColumn] = formatMoney(line.ordered);
    texts[lineReceivedColumn] = formatMoney(line.quantity);
    texts[lineAmountColumn] = formatNumberGrouped(line.ordered * line.price, false);
    return texts;
}

PurchaseTotals purchaseTotals(const QList<dbReference<PurchaseItem>>& lines)
{
    PurchaseTotals totals;
    dbCursor<PurchaseItem> item;
    for (const dbReference<PurchaseItem> ref : lines) {
        const PurchaseItem line = storedLine(item, ref);
        totals.ordered += line.ordered;
        totals.amount += line.ordered * line.price;
    }
    return totals;
}

void deletePurchaseOrder(dbReference<PurchaseOrder> order)
{
    dbCursor<PurchaseOrder> stored(dbCursorForUpdate);
    if (!stored.at(order))
        return;
    dbCursor<PurchaseItem> item(dbCursorForUpdate);
    dbCursor<Product> product(dbCursorForUpdate);
    for (const dbReference<PurchaseItem> ref : stored->purchaseItems) {
        if (!item.at(ref))
            continue;
        if (product.at(item->product)) {
            takeBackReceipt(*product.get(), item->quantity, item->price);
            product.update();
        }
        item.remove();
    }
    stored.remove();
}
