#pragma once

#include "data/ReferredNames.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of a member's history as the activity window lists them.

// The columns of the use list under a purchase.
enum PurchaseUseColumn {
    useDateColumn = 1,
    useKindColumn = 2,
    useTypeColumn = 3,
    useEmployeeColumn = 4,
    useUserColumn = 5,
    useMinuteColumn = 6,
    usePriceColumn = 7,
    useTimeColumn = 8,
};

inline const QString packageUseKind = QStringLiteral("服務套票");
inline const QString productSaleKind = QStringLiteral("貨品銷售");

// The rows (columns 0 to 8) listed under a purchase: its package uses (the owner's uses of its
// package number) newest first, and the product sales paid from it merged by time: each sale,
// newest first, goes before the first row that is older than it, else at the end, so that a use
// and a sale of the same moment keep the use first. Empty for a purchase that is gone.
QList<QStringList> purchaseUseRows(dbReference<PackageBuy> purchase, ReferredNames& names);

// What a discount use was given on: "購買套票編號: " + the package number of the first purchase
// made with it, else "單次銷售編號: " + the invoice number of the first single sale, else
// "銷售貨品編號: " + that of the first product sale; empty when none is left.
QString discountUseSource(dbReference<DiscountUse> use);

// "會員編號: " + number + " 名稱: " + the Chinese name, else the English name; empty without either.
QString receiptMemberLine(const QString& number, const QString& chinese, const QString& english);
