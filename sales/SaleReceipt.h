#pragma once

#include <QDateTime>
#include <QString>

class ReceiptBuilder;

// The texts of a single sale as its window shows them, so that a receipt printed before the save
// shows what is typed.
struct SaleReceipt {
    QDateTime transDate;
    QString invoiceNo;
    QString member;
    QString memberName;
    QString description;
    QString minute;
    QString price;
    QString totalAmount;
    QString payment;
    QString receive;
    QString employee;
    QString change;
};

// Draws the whole receipt of a sale, from buildReceipt to finish: the head with the date and
// "單次消費編號: " + invoiceNo, the member line when there is a member name, the type, minutes and
// price, the amount due, received and change with the payment method and the employee, the foot.
void drawSaleReceipt(ReceiptBuilder& receipt, const SaleReceipt& sale);
