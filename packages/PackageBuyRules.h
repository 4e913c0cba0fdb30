#pragma once

#include "data/MemberRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The rules of the package purchase window: what each number box takes, the numbers proposed for a
// new purchase, the expiry dates.

// The number boxes of the package purchase window.
enum class BuyNumber {
    price,
    markRate,
    time,
    minute,
    minuteFree,
    priceFree,
    priceLeft,
    minuteLeft,
    invoiceNo,
    totalAmount,
    receive,
};

// The boxes the save checks, in order: the times while they are asked, the balances when a stored
// purchase is changed.
QList<BuyNumber> checkedBuyNumbers(bool timesAsked, bool newPurchase);
// The message that refuses a text the box does not take.
QString buyNumberMessage(BuyNumber box);
// The number a text typed into the box stands for: a plain decimal with at most two decimals (a
// whole number for times, minutes, points rate and invoice number; for the price, total and
// amount received, the money that changes hands, no more decimals than amounts are shown with)
// within the bounds the purchase record keeps; nothing for any other text.
std::optional<double> typedBuyNumber(BuyNumber box, const QString& text);

// The package number proposed for the member's new purchase: "1" for a member without purchases;
// else the whole number after the first "-" of the newest purchase's number (all of it without a
// "-", 0 when it is none) plus 1, 2, ... up to the first the member has not; past the highest
// whole number the proposals start again from 1. No prefix is proposed.
QString proposedPackageNumber(dbReference<Member> member);
// The invoice number proposed: the highest of all purchases plus 1; nothing without a purchase or
// when the highest is the field's highest.
std::optional<int> proposedPackageInvoiceNo();

// A new purchase's expiry: the same day a year after `bought`, at 23:59.
dbDateTime newPackageExpiry(dbDateTime bought);
// The expiry once the purchase date is changed to `bought`: 00:00 of the day before the same date a
// year later.
dbDateTime expiryOfPurchaseDate(QDate bought);
// The expiry that a package offer valid `days` gives: that many days from now, at 23:59.
dbDateTime offerExpiry(int days);
