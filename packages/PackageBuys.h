#pragma once

#include "data/MemberRecords.h"

#include <QString>
#include <functional>

// The writes of a package purchase: booking a new one, changing a stored one, deleting one. The
// balances start as priceLeft = price + priceFree, minuteLeft = minute + minuteFree and the paid
// value priceValue = price for a minutes package (minute > 0), priceLeft - priceFree for a cash
// package; package uses and product sales lower them later. Nothing here commits: each caller
// commits once after a booking or change that returned "", and rolls back on an exception. A
// record read with a negative price, free amount, minutes or points rate, or a negative amount
// received ("收取或找贖金額錯誤."), throws dbException before the booking or change writes it.

// Fills a purchase as the purchase window shows it (TPackageBuyForm::readPackageBuy), replacing
// the purchase's discount use on the way.
using PackageBuyReader = std::function<void(PackageBuy&)>;

// The paid value a purchase still has for its uses and product sales to realise: its priceValue,
// or none when a stored one is below 0.
double paidValueLeft(const PackageBuy& purchase);

// Whether the member has a purchase numbered `id` (exact text) other than `except`.
bool packageNumberTaken(dbReference<Member> member, const QString& id, dbReference<PackageBuy> except = {});

// Books a new purchase numbered `id` for the member. A number the member has already is refused
// with "套票編號已存在, 不能加入." before anything is written. Otherwise `read` fills a fresh record,
// priceValue is set, the record inserted; an unshared purchase earns its member the points of its
// price at its markRate and raises the member's pbExpireDate to its expireDate; every purchase
// sets the member's visitDate to now. A balance past amountHighest throws dbException before
// the purchase is inserted. Returns "" and, when asked, the new purchase in `booked`.
QString bookPackageBuy(dbReference<Member> member, const QString& id, const PackageBuyReader& read,
    dbReference<PackageBuy>* booked = nullptr);

// Changes a stored purchase to what `read` fills in, its number becoming `newId`. A number that
// another purchase of the same member has is refused with "套票編號 '<newId>' 已存在, 不能更改."
// before anything is written. Otherwise the stored points are reversed, the member's uses of the
// old number renumbered, the record read (minuteLeft no more than minute + minuteFree), priceValue
// capped at the new balance (never raised, never below 0), the record updated and its new points
// earned. pbExpireDate and visitDate stay. Returns "".
QString changePackageBuy(
    dbReference<PackageBuy> purchase, const QString& newId, const PackageBuyReader& read);

// Deletes a purchase. One with a package use ("套票已有使用, 不能刪除.") or a product sale paid from
// it ("套票已有銷售貨品使用, 不能刪除.") stays and the refusal is returned, nothing written.
// Otherwise its points are reversed, its discount use removed, the purchase removed, and the
// result is "". The member's pbExpireDate and visitDate stay.
QString deletePackageBuy(dbReference<PackageBuy> purchase);
