#pragma once

#include "data/SalesRecords.h"

#include <QList>
#include <QString>

// Payment methods: the fee a sale costs the shop and the checks of their list.

// The fee of a sale of `amount` paid by `payment`: its fixed fee + its ratio (per cent) x amount x
// 0.01. 0 without a method (a null reference, or a method no longer stored). The sale, product-sale
// and package-purchase windows store it in the record's paymentCost when they fill the record. A
// fee below 0 raises dbException with paymentCostRefusal's message, so that the booking that asked
// for it is rolled back.
double paymentCost(dbReference<Payment> payment, double amount);
// Why a sale of `amount` cannot be paid by `payment`: its fee would fall below 0 (a negative
// amount, or a method stored with a negative fee, which the payment method window refuses but an
// earlier version could leave). The message names the method; "" when the fee is 0 or more.
QString paymentCostRefusal(dbReference<Payment> payment, double amount);

struct PaymentChoice {
    dbReference<Payment> ref;
    QString method;
};

// Every payment method in table order, as the drop-down lists of the sale windows offer them (a
// list's item index is the method's position here).
QList<PaymentChoice> paymentMethods();

// Why the method may not be deleted: "不能刪除." while a package purchase, a single sale or a product
// sale names it; "" when it may go.
QString paymentDeleteRefusal(dbReference<Payment> payment);
