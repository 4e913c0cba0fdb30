#include "packages/Discounts.h"

#include "data/Records.h"
#include "data/dbCursor.h"

namespace {

// Whether some record of T names the discount in its `discount` field.
template <class T> bool namesDiscount(dbReference<Discount> discount)
{
    dbQuery query;
    query = "discount=", discount;
    dbCursor<T> records;
    return records.select(query) > 0;
}

} // namespace

dbQuery validDiscountsAt(dbDateTime now)
{
    dbQuery query;
    query = "(startDate=0 or startDate<", now, ") and (endDate=0 or endDate>", now, ")";
    return query;
}

QString deleteDiscount(dbReference<Discount> discount)
{
    // A product sale's discount would dangle as much as the other three's.
    if (namesDiscount<DiscountUse>(discount) || namesDiscount<PackageBuy>(discount)
        || namesDiscount<Sale>(discount) || namesDiscount<ProductSale>(discount))
        return QStringLiteral("有會員享用這優惠, 不能刪除.");
    dbCursor<Discount> record(dbCursorForUpdate);
    if (record.at(discount))
        record.remove();
    return {};
}

double discountedPrice(const Discount& discount, double price)
{
    if (discount.fixedPrice > 0)
        return discount.fixedPrice;
    return (price - discount.fixed) * (100 - discount.ratio) * 0.01;
}
