#pragma once

#include <QString>
#include <optional>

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

// The message that refuses a text the box does not take.
QString buyNumberMessage(BuyNumber box);
// The number a text typed into the box stands for: a plain decimal (a whole number for times,
// minutes, points rate and invoice number) within the bounds the purchase record keeps; nothing
// for any other text.
std::optional<double> typedBuyNumber(BuyNumber box, const QString& text);
