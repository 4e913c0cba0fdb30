#include "packages/DiscountUses.h"

#include "data/Records.h"
#include "data/dbCursor.h"

namespace {

// The first record of T that points to the use, made current in `records`; false when none does.
template <class T> bool selectLinked(dbCursor<T>& records, dbReference<DiscountUse> use)
{
    dbQuery query;
    query = "discountUse=", use;
    return records.select(query) > 0;
}

template <class T> void unlink(dbCursor<T>& records)
{
    records->discountUse = dbReference<DiscountUse>();
    records.update();
}

} // namespace

double memberMarkUse(dbReference<Member> member)
{
    dbQuery query;
    query = "member=", member, "and discount<>0";
    dbCursor<DiscountUse> uses;
    dbCursor<Discount> discounts;
    double sum = 0;
    if (uses.select(query) > 0) {
        do {
            if (const Discount* discount = discounts.at(uses->discount))
                sum += discount->markUse;
        } while (uses.gotoNext());
    }
    return sum;
}

bool memberHasUsedDiscount(dbReference<Member> member, dbReference<Discount> discount)
{
    // Read among the member's few uses, not the discount's many.
    dbQuery query;
    query = "member=", member, "and +discount=", discount;
    return recordExists<DiscountUse>(query);
}

bool deleteDiscountUse(dbReference<DiscountUse> use, const DeleteQuestion& ask)
{
    dbCursor<PackageBuy> purchase(dbCursorForUpdate);
    dbCursor<Sale> sale(dbCursorForUpdate);
    dbCursor<ProductSale> productSale(dbCursorForUpdate);
    const bool hasPurchase = selectLinked(purchase, use);
    const bool hasSale = selectLinked(sale, use);
    const bool hasProductSale = selectLinked(productSale, use);
    if ((hasPurchase && !ask(QStringLiteral("這記錄是 '購買套票' 的優惠, 刪除嗎?")))
        || (hasSale && !ask(QStringLiteral("這記錄是 '單次消費' 的優惠, 刪除嗎?")))
        || (hasProductSale && !ask(QStringLiteral("這記錄是 '銷售貨品' 的優惠, 刪除嗎?"))))
        return false;
    if (hasPurchase)
        unlink(purchase);
    if (hasSale)
        unlink(sale);
    if (hasProductSale)
        unlink(productSale);
    dbCursor<DiscountUse> record(dbCursorForUpdate);
    if (record.at(use))
        record.remove();
    return true;
}

dbReference<Discount> discountOfUse(dbReference<DiscountUse> use)
{
    dbCursor<DiscountUse> uses;
    const DiscountUse* stored = uses.at(use);
    return stored ? stored->discount : dbReference<Discount>();
}

dbReference<DiscountUse> replacedDiscountUse(dbReference<DiscountUse> old, dbReference<Member> member,
    dbReference<Discount> discount, dbDateTime transDate)
{
    dbCursor<DiscountUse> stored(dbCursorForUpdate);
    if (stored.at(old))
        stored.remove();
    if (discount.isNull())
        return {};
    DiscountUse use;
    use.member = member;
    use.transDate = transDate;
    use.discount = discount;
    return insert(use);
}
