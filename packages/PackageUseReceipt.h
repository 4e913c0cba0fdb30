#pragma once

#include <QDateTime>
#include <QString>

class ReceiptBuilder;

// The texts of a package use as its window shows them.
struct PackageUseReceipt {
    QDateTime transDate;
    QString id;
    QString member;
    QString memberName;
    QString service;
    QString description;
    QString minute;
    QString price;
    // What the purchase has left after this use.
    QString minuteLeft;
    QString priceLeft;
    QString employee;
};

// Draws the whole receipt of a use, from buildReceipt ("套票使用", "使用套票編號: " + id) to
// finish: the member line when there is a name, the package's service and type, the minutes and
// amount used, what is left, the employee, then the foot.
void drawPackageUseReceipt(ReceiptBuilder& receipt, const PackageUseReceipt& use);
