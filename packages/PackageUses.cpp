#include "packages/PackageUses.h"

#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "packages/PackageBuys.h"

#include <algorithm>

namespace {

bool isMinutesPackage(const PackageBuy& purchase)
{
    return purchase.minute > 0;
}

// The first use with a service binds a minutes package bought for any service to that service.
void bindToService(PackageBuy& purchase, dbReference<Service> service)
{
    if (purchase.service.isNull() && isMinutesPackage(purchase))
        purchase.service = service;
}

// The purchase of the use for update; throws when it is gone, so that nothing is written.
PackageBuy& openPurchase(dbCursor<PackageBuy>& purchases, dbReference<PackageBuy> purchase)
{
    PackageBuy* record = purchases.at(purchase);
    if (!record)
        throw dbException(0, "這套票購買已不存在.");
    return *record;
}

// A use gives a purchase nothing back: negative minutes or amounts would raise its balances.
constexpr const char* negativeUse = "金額和分鐘不能負數.";

bool isNegative(const PackageUse& use)
{
    return use.price < 0 || use.minute < 0;
}

} // namespace

dbReference<PackageBuy> purchaseOfUse(dbReference<Member> owner, const char* id)
{
    dbQuery query;
    query = "member=", owner, "and id=", id;
    dbCursor<PackageBuy> purchases;
    return purchases.select(query) > 0 ? purchases.currentId() : dbReference<PackageBuy>();
}

dbReference<PackageUse> bookPackageUse(dbReference<PackageBuy> purchase, PackageUse use)
{
    if (isNegative(use))
        throw dbException(0, negativeUse);
    dbCursor<PackageBuy> purchases(dbCursorForUpdate);
    PackageBuy& bought = openPurchase(purchases, purchase);
    if (isMinutesPackage(bought))
        bought.minuteLeft = int2(bought.minuteLeft - use.minute);
    bought.priceLeft -= use.price;
    const double paidValue = paidValueLeft(bought);
    use.priceValue = std::min(use.price, paidValue);
    bought.priceValue = paidValue - use.priceValue;
    bindToService(bought, use.service);
    purchases.update();
    const dbReference<PackageUse> booked = insert(use);

    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* owner = members.at(use.member)) {
        owner->visitDate = dbDateTime::current();
        members.update();
    }
    return booked;
}

QString editPackageUse(dbReference<PackageUse> use, const PackageUseReader& read)
{
    dbCursor<PackageUse> uses(dbCursorForUpdate);
    PackageUse* record = uses.at(use);
    if (!record)
        throw dbException(0, "這套票使用已不存在.");
    const int oldMinute = record->minute;
    const double oldPrice = record->price;
    dbCursor<PackageBuy> purchases(dbCursorForUpdate);
    PackageBuy& bought = openPurchase(purchases, purchaseOfUse(record->member, record->id));
    read(*record);
    if (isNegative(*record))
        return QString::fromUtf8(negativeUse);

    if (record->minute != oldMinute && isMinutesPackage(bought)) {
        const int minuteLeft = bought.minuteLeft + oldMinute - record->minute;
        if (minuteLeft < 0)
            return QStringLiteral("使用分鐘錯誤, 無法更改.");
        bought.minuteLeft = int2(minuteLeft);
    }
    if (!sameReal(record->price, oldPrice)) {
        const double priceLeft = bought.priceLeft + oldPrice - record->price;
        if (priceLeft < 0)
            return QStringLiteral("金額錯誤, 無法更改.");
        bought.priceLeft = priceLeft;
        // The realised value follows the new amount, from the paid value left as far as it goes.
        if (record->price <= record->priceValue) {
            bought.priceValue += record->priceValue - record->price;
            record->priceValue = record->price;
        } else {
            const double paidValue = paidValueLeft(bought);
            const double more = std::min(record->price - record->priceValue, paidValue);
            record->priceValue += more;
            bought.priceValue = paidValue - more;
        }
    }
    bindToService(bought, record->service);
    purchases.update();
    uses.update();
    return {};
}

QString deletePackageUse(dbReference<PackageUse> use)
{
    dbCursor<PackageUse> uses(dbCursorForUpdate);
    const PackageUse* record = uses.at(use);
    if (!record)
        return {};
    dbCursor<PackageBuy> purchases(dbCursorForUpdate);
    PackageBuy* bought = purchases.at(purchaseOfUse(record->member, record->id));
    if (!bought)
        return QStringLiteral("不能刪除.");
    if (isMinutesPackage(*bought))
        bought->minuteLeft = int2(bought->minuteLeft + record->minute);
    bought->priceLeft += record->price;
    bought->priceValue += record->priceValue;
    purchases.update();
    uses.remove();
    return {};
}
