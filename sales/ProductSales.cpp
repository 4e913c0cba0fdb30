#include "sales/ProductSales.h"

#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/PointsRule.h"
#include "packages/PackageBuys.h"
#include "stock/StockCost.h"

#include <algorithm>

namespace {

// The sale's total leaves its package: the balance drops by it and the paid value moves to the
// sale, as much of it as the package still holds. Returns the package's balance after it.
double payFromPackage(ProductSale& sale)
{
    dbCursor<PackageBuy> packages(dbCursorForUpdate);
    PackageBuy* package = packages.at(sale.packageBuy);
    if (!package) {
        sale.priceValue = 0;
        return 0;
    }
    package->priceLeft -= sale.price;
    const double paidValue = paidValueLeft(*package);
    sale.priceValue = std::min(paidValue, sale.price);
    package->priceValue = paidValue - sale.priceValue;
    packages.update();
    return package->priceLeft;
}

// The reverse of payFromPackage for a stored sale.
void giveBackToPackage(const ProductSale& sale)
{
    dbCursor<PackageBuy> packages(dbCursorForUpdate);
    if (PackageBuy* package = packages.at(sale.packageBuy)) {
        package->priceLeft += sale.price;
        package->priceValue += sale.priceValue;
        packages.update();
    }
}

// One item per line, each costed at its product's average and taken out of its stock.
void bookLines(dbReference<ProductSale> sale, const QList<ProductSaleLine>& lines)
{
    dbCursor<Product> products(dbCursorForUpdate);
    for (const ProductSaleLine& line : lines) {
        ProductSaleItem item;
        item.product = line.product;
        item.quantity = line.quantity;
        item.price = line.price;
        item.sale = sale;
        if (Product* product = products.at(line.product)) {
            item.cost = takeFromStock(*product, line.quantity);
            products.update();
        }
        insert(item);
    }
}

// Why a sale as read may not be booked: a negative total or line price would raise the package's
// balance or lower the takings and the member's points. "" when it may.
QString negativeFigureRefusal(const ProductSale& sale, const QList<ProductSaleLine>& lines)
{
    if (sale.price < 0)
        return sale.packageBuy.isNull() ? negativeFigureMessage : negativePackagePaymentMessage;
    const bool negativeLine = std::any_of(
        lines.cbegin(), lines.cend(), [](const ProductSaleLine& line) { return line.price < 0; });
    return negativeLine ? negativeFigureMessage : QString();
}

// Every item of the sale goes back to stock at its cost; with `removeItems` the items go too.
void returnLines(const ProductSale& sale, bool removeItems)
{
    dbCursor<ProductSaleItem> items(dbCursorForUpdate);
    dbCursor<Product> products(dbCursorForUpdate);
    for (size_t i = 0; i < sale.items.length(); ++i) {
        const ProductSaleItem* item = items.at(sale.items[i]);
        if (!item)
            continue;
        if (Product* product = products.at(item->product)) {
            returnToStock(*product, item->quantity, item->cost);
            products.update();
        }
        if (removeItems)
            items.remove();
    }
}

} // namespace

int4 nextProductSaleInvoiceNo()
{
    const dbRow largest = mainDatabase.selectRow("SELECT max(invoiceNo) FROM ProductSale");
    return largest.isNull(0) ? 1 : int4(std::min<int64_t>(largest.integer(0) + 1, int4Highest));
}

bool sellsAtMemberPrices(const QString& memberNumber)
{
    return !memberNumber.isEmpty() && !memberNumber.startsWith(QLatin1Char('Z'));
}

dbReference<ProductSale> bookProductSale(const ProductSaleReader& read, const QList<ProductSaleLine>& lines)
{
    ProductSale sale;
    read(sale);
    if (const QString refusal = negativeFigureRefusal(sale, lines); !refusal.isEmpty())
        throw ProductSaleRefused(refusal);
    if (sale.packageBuy.isNull())
        sale.priceValue = 0;
    else
        payFromPackage(sale);
    const dbReference<ProductSale> ref = insert(sale);
    earnRecordPoints(sale);
    bookLines(ref, lines);
    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* member = members.at(sale.member)) {
        member->visitDate = dbDateTime::current();
        members.update();
    }
    return ref;
}

QString changeProductSale(
    dbReference<ProductSale> sale, const ProductSaleReader& read, const QList<ProductSaleLine>& lines)
{
    dbCursor<ProductSale> stored(dbCursorForUpdate);
    ProductSale* record = stored.at(sale);
    if (!record)
        throw dbException(0, "這貨品銷售已不存在.");
    reverseRecordPoints(*record);
    returnLines(*record, true);
    // The items are gone; an update must not bring their references back.
    record->items = {};
    if (!record->packageBuy.isNull())
        giveBackToPackage(*record);

    read(*record);
    record->priceValue = 0;
    if (const QString refusal = negativeFigureRefusal(*record, lines); !refusal.isEmpty())
        return refusal;
    if (!record->packageBuy.isNull()) {
        const double balance = payFromPackage(*record);
        // Sums of amounts carry rounding noise: only a real shortfall refuses.
        if (balance < 0 && !sameReal(balance, 0))
            return overdrawnPackageMessage;
    }
    stored.update();
    bookLines(sale, lines);
    earnRecordPoints(*record);
    return {};
}

bool deleteProductSale(dbReference<ProductSale> sale)
{
    dbCursor<ProductSale> stored(dbCursorForUpdate);
    const ProductSale* record = stored.at(sale);
    if (!record)
        return true;
    returnLines(*record, false);
    if (record->packageBuy.isNull())
        reverseRecordPoints(*record);
    else
        giveBackToPackage(*record);
    dbCursor<DiscountUse> use(dbCursorForUpdate);
    if (use.at(record->discountUse))
        use.remove();
    stored.remove();
    return true;
}
