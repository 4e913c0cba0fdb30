#pragma once

#include <QDateTime>
#include <QString>

class ReceiptBuilder;

// The texts of a package purchase as its window shows them, so that a receipt printed before the
// save shows what will be saved.
struct PackageBuyReceipt {
    QString invoiceNo;
    QDateTime transDate;
    QString member;
    QString chinese;
    QString service;
    QString description;
    QString price;
    QString priceFree;
    bool minutesPackage = false; // the minute lines are printed for a minutes package only
    QString minute;
    QString minuteFree;
    QString totalAmount;
    QString payment;
    QString receive;
    QString employee;
    QString change;
};

// Draws the whole receipt of a purchase, from buildReceipt to finish: the head with the date and
// "購買套票編號: " + invoiceNo, the member line when there is a Chinese name, the package's service,
// type, price and free amount (and minutes), the amount due, received and change with the payment
// method and the employee, then the foot.
void drawPackageBuyReceipt(ReceiptBuilder& receipt, const PackageBuyReceipt& purchase);
