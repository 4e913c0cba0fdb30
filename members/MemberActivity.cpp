#include "members/MemberActivity.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/dbCursor.h"

QList<QStringList> purchaseUseRows(dbReference<PackageBuy> purchase, ReferredNames& names)
{
    QList<QStringList> rows;
    dbCursor<PackageBuy> purchases;
    const PackageBuy* bought = purchases.at(purchase);
    if (!bought)
        return rows;

    dbCursor<PackageUse> uses;
    dbQuery ofPackage;
    ofPackage = "member=", bought->member, "and id=", bought->id, "order by transDate desc";
    if (uses.select(ofPackage) > 0) {
        do {
            const PackageUse& use = *uses.get();
            rows << QStringList { QString::number(uses.currentOid()),
                QString::fromUtf8(toDateText(use.transDate)), packageUseKind,
                names.serviceCategory(use.service), names.employee(use.employee), QString::fromUtf8(use.user),
                QString::number(use.minute), formatMoney(use.price), QString::number(use.transDate.stamp) };
        } while (uses.gotoNext());
    }

    dbCursor<ProductSale> sales;
    dbQuery paidFrom;
    paidFrom = "packageBuy=", purchase, "order by transDate desc";
    if (sales.select(paidFrom) > 0) {
        do {
            const ProductSale& sale = *sales.get();
            const QStringList row { QString::number(sales.currentOid()),
                QString::fromUtf8(toDateText(sale.transDate)), productSaleKind,
                QStringLiteral("銷售編號: ") + QString::number(sale.invoiceNo), names.employee(sale.employee),
                names.memberNumber(sale.user), QString::number(sale.quantity), formatMoney(sale.price),
                QString::number(sale.transDate.stamp) };
            qsizetype at = 0;
            while (at < rows.size() && rows[at][useTimeColumn].toLongLong() >= sale.transDate.stamp)
                ++at;
            rows.insert(at, row);
        } while (sales.gotoNext());
    }
    return rows;
}

QString discountUseSource(dbReference<DiscountUse> use)
{
    dbQuery madeWith;
    madeWith = "discountUse=", use, "order by _oid";
    dbCursor<PackageBuy> purchases;
    if (purchases.select(madeWith) > 0)
        return QStringLiteral("購買套票編號: ") + QString::fromUtf8(purchases->id);
    dbCursor<Sale> sales;
    if (sales.select(madeWith) > 0)
        return QStringLiteral("單次銷售編號: ") + QString::number(sales->invoiceNo);
    dbCursor<ProductSale> productSales;
    if (productSales.select(madeWith) > 0)
        return QStringLiteral("銷售貨品編號: ") + QString::number(productSales->invoiceNo);
    return QString();
}

QString receiptMemberLine(const QString& number, const QString& chinese, const QString& english)
{
    const QString name = !chinese.isEmpty() ? chinese : english;
    if (name.isEmpty())
        return QString();
    return QStringLiteral("會員編號: ") + number + QStringLiteral(" 名稱: ") + name;
}
