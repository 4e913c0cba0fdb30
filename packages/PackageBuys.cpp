#include "packages/PackageBuys.h"

#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/PointsRule.h"

#include <algorithm>
#include <string>

namespace {

// The paid value of a new purchase.
double startingValue(const PackageBuy& purchase)
{
    return purchase.minute > 0 ? purchase.price : purchase.priceLeft - purchase.priceFree;
}

// The paid value after an edit: no more than the balance allows, never more than before, and
// never below 0 (a cash package whose free part is in use has a balance below its free amount).
double cappedValue(const PackageBuy& purchase)
{
    const double balance = purchase.minute > 0 ? purchase.priceLeft : purchase.priceLeft - purchase.priceFree;
    return std::max(std::min(purchase.priceValue, balance), 0.0);
}

// A negative price, free amount, minutes or points rate would move the member's points and the
// package's balances the wrong way; the window refuses them, and one that slipped through stops
// the booking before it is written.
void refuseNegativeFigures(const PackageBuy& purchase)
{
    if (purchase.price < 0 || purchase.priceFree < 0 || purchase.minute < 0 || purchase.minuteFree < 0
        || purchase.markRate < 0)
        throw dbException(0, "套票的金額, 分鐘和所得值分倍率不能是負數.");
    // A negative amount received would lower the drawer's takings; the window's message for it.
    if (purchase.receive < 0)
        throw dbException(0, "收取或找贖金額錯誤.");
}

void renumberUses(dbReference<Member> member, const std::string& oldId, const std::string& newId)
{
    dbQuery query;
    query = "member=", member, "and id=", oldId;
    dbCursor<PackageUse> uses(dbCursorForUpdate);
    if (uses.select(query) > 0) {
        do {
            uses->id = newId.c_str();
            uses.update();
        } while (uses.gotoNext());
    }
}

} // namespace

double paidValueLeft(const PackageBuy& purchase)
{
    return std::max(purchase.priceValue, 0.0);
}

bool packageNumberTaken(dbReference<Member> member, const QString& id, dbReference<PackageBuy> except)
{
    dbQuery query;
    query = "member=", member, "and id=", id, "and _oid<>", except;
    return recordExists<PackageBuy>(query);
}

QString bookPackageBuy(dbReference<Member> member, const QString& id, const PackageBuyReader& read,
    dbReference<PackageBuy>* booked)
{
    if (packageNumberTaken(member, id))
        return QStringLiteral("套票編號已存在, 不能加入.");
    PackageBuy purchase;
    read(purchase);
    refuseNegativeFigures(purchase);
    // The balance starts as the price with the free amount: past the money bound no window could
    // show it or take it back unchanged.
    if (purchase.priceLeft > amountHighest)
        throw dbException(0, "剩餘金額錯誤.");
    purchase.priceValue = startingValue(purchase);
    const dbReference<PackageBuy> ref = insert(purchase);

    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* buyer = members.at(purchase.member)) {
        if (!purchase.isShare) {
            earnPoints(*buyer, purchase.markRate, purchase.price);
            buyer->pbExpireDate = std::max(buyer->pbExpireDate, purchase.expireDate);
        }
        buyer->visitDate = dbDateTime::current();
        members.update();
    }
    if (booked)
        *booked = ref;
    return {};
}

QString changePackageBuy(dbReference<PackageBuy> purchase, const QString& newId, const PackageBuyReader& read)
{
    dbCursor<PackageBuy> stored(dbCursorForUpdate);
    PackageBuy* record = stored.at(purchase);
    if (!record)
        throw dbException(0, "這套票購買已不存在.");
    const std::string oldId = record->id;
    const bool renumbered = newId.toStdString() != oldId;
    if (renumbered && packageNumberTaken(record->member, newId, purchase))
        return QStringLiteral("套票編號 '") + newId + QStringLiteral("' 已存在, 不能更改.");

    reverseRecordPoints(*record);
    if (renumbered)
        renumberUses(record->member, oldId, newId.toStdString());
    read(*record);
    refuseNegativeFigures(*record);
    record->minuteLeft = int2(std::min<int>(record->minuteLeft, record->minute + record->minuteFree));
    record->priceValue = cappedValue(*record);
    stored.update();
    earnRecordPoints(*record);
    return {};
}

QString deletePackageBuy(dbReference<PackageBuy> purchase)
{
    dbCursor<PackageBuy> stored(dbCursorForUpdate);
    const PackageBuy* record = stored.at(purchase);
    if (!record)
        return {};
    dbQuery uses;
    uses = "member=", record->member, "and id=", record->id;
    if (recordExists<PackageUse>(uses))
        return QStringLiteral("套票已有使用, 不能刪除.");
    dbQuery sales;
    sales = "packageBuy=", purchase;
    if (recordExists<ProductSale>(sales))
        return QStringLiteral("套票已有銷售貨品使用, 不能刪除.");

    reverseRecordPoints(*record);
    dbCursor<DiscountUse> discountUse(dbCursorForUpdate);
    if (discountUse.at(record->discountUse))
        discountUse.remove();
    stored.remove();
    return {};
}
