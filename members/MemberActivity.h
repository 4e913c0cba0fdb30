#pragma once

#include "data/MemberRecords.h"
#include "data/ReferredNames.h"
#include "data/SalesRecords.h"
#include "data/StaffRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of a member's history as the activity window lists them.

// The rows (column 0 the record's object identifier) of the member's records of one kind, newest
// first, as the window's tabs list them:
//   purchases:     date, package number, service category, description, shared 是/否, minutes,
//                  amount, minutes left, amount left;
//   single sales:  date, invoice number, description, discount, employee, minutes, amount;
//   product sales: date, invoice number, employee, discount, amount;
//   discount uses: date, the discount's name (without one the use's description), discountUseSource;
//   beauty goods:  date, name, used up 是/否.
QList<QStringList> memberPackageBuyRows(dbReference<Member> member, ReferredNames& names);
QList<QStringList> memberSaleRows(dbReference<Member> member, ReferredNames& names);
QList<QStringList> memberProductSaleRows(dbReference<Member> member, ReferredNames& names);
QList<QStringList> memberDiscountUseRows(dbReference<Member> member);
QList<QStringList> memberBeautyUseRows(dbReference<Member> member);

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

// The record a discount use was given on: the first purchase made with it, else the first single
// sale, else the first product sale; at most one is set, none when none is left.
struct DiscountUseOrigin {
    dbReference<PackageBuy> purchase;
    dbReference<Sale> sale;
    dbReference<ProductSale> productSale;
};
DiscountUseOrigin discountUseOrigin(dbReference<DiscountUse> use);

// What a discount use was given on: "購買套票編號: " + the package number of the first purchase
// made with it, else "單次銷售編號: " + the invoice number of the first single sale, else
// "銷售貨品編號: " + that of the first product sale; empty when none is left.
QString discountUseSource(dbReference<DiscountUse> use);

// "會員編號: " + number + " 名稱: " + the Chinese name, else the English name; empty without either.
QString receiptMemberLine(const QString& number, const QString& chinese, const QString& english);
