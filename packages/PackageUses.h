#pragma once

#include "data/MemberRecords.h"

#include <QString>
#include <functional>

// The writes of a package use: booking a new one, changing a stored one, deleting one. A use
// belongs to the purchase of its owner `member` with the package number `id`. Each keeps, for
// every purchase:
//   priceLeft at purchase  = priceLeft  + the sum of price over its uses,
//   priceValue at purchase = priceValue + the sum of priceValue over its uses,
//   and for a minutes package (minute > 0) minuteLeft at purchase = minuteLeft + the sum of minute.
// A use takes its realised value (priceValue) from the purchase's paid value first; the rest of
// its amount comes from the free part. A cash package's minuteLeft is never touched. Uses earn no
// points. Nothing here commits: each caller commits once after success, and rolls back on an
// exception.

// Fills a use as the use window shows it (TPackageUseForm::readPackageUse).
using PackageUseReader = std::function<void(PackageUse&)>;

// The purchase a use belongs to: the owner's purchase numbered `id`; null when there is none.
dbReference<PackageBuy> purchaseOfUse(dbReference<Member> owner, const char* id);

// Books `use` (price and minutes as typed, priceValue left to this) on `purchase`: lowers its
// balances, moves the realised value, binds a minutes package bought for any service to the
// use's service, updates the purchase, inserts the use and sets the owner's visitDate to now.
// The use window checked the balance; a negative amount or minutes throws dbException before
// anything is written. Returns the new use.
dbReference<PackageUse> bookPackageUse(dbReference<PackageBuy> purchase, PackageUse use);

// Changes a stored use to what `read` fills in over it. The purchase takes back the stored
// minutes and amount and gives the new ones; minutes that would leave minuteLeft below 0 are
// refused with "使用分鐘錯誤, 無法更改.", an amount that would leave priceLeft below 0 with
// "金額錯誤, 無法更改.", a negative amount or minutes with "金額和分鐘不能負數."; a refusal
// writes nothing. An amount equal to the stored one by sameReal keeps the balances and values.
// Returns "" when both records were updated.
QString editPackageUse(dbReference<PackageUse> use, const PackageUseReader& read);

// Deletes a use, giving its purchase back the minutes (minutes package), the amount and the
// realised value. A use whose purchase is gone stays and "不能刪除." is returned; "" when removed.
QString deletePackageUse(dbReference<PackageUse> use);
