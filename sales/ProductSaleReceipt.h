#pragma once

#include "sales/ReceiptBuilder.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The texts of a product sale as its window shows them, so that a receipt printed before the save
// shows what is typed.
struct ProductSaleReceipt {
    QDateTime transDate;
    QString invoiceNo;
    QString memberName;
    std::vector<ReceiptItem> items;
    QString totalAmount;
    // Paid from a cash package: its balance after the sale, else the method, received and change.
    bool fromPackage = false;
    QString balance;
    QString payment;
    QString receive;
    QString change;
    QString employee;
};

// Draws the whole receipt of a product sale, from buildReceipt to finish: the items, the date and
// "銷售貨品編號: " + invoiceNo, the customer with the amount due, the payment method with the amount
// received and the change (or "現金套票" with the package's balance left), the employee, the foot.
void drawProductSaleReceipt(ReceiptBuilder& receipt, const ProductSaleReceipt& sale);
