#include "members/MemberActivity.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/dbCursor.h"

namespace {

QString dateText(dbDateTime date)
{
    return QString::fromUtf8(toDateText(date));
}

QString yesOrNo(bool yes)
{
    return yes ? QStringLiteral("是") : QStringLiteral("否");
}

// The rows of the member's records of one kind, newest first, each made by `row` from the record
// and its object identifier as text.
template <class T, class Row> QList<QStringList> rowsOfMember(dbReference<Member> member, Row row)
{
    QList<QStringList> rows;
    dbCursor<T> cursor;
    dbQuery query;
    query = "member=", member, "order by transDate desc";
    if (cursor.select(query) > 0) {
        do
            rows << row(*cursor.get(), QString::number(cursor.currentOid()));
        while (cursor.gotoNext());
    }
    return rows;
}

} // namespace

QList<QStringList> memberPackageBuyRows(dbReference<Member> member, ReferredNames& names)
{
    return rowsOfMember<PackageBuy>(member, [&](const PackageBuy& p, const QString& oid) {
        return QStringList { oid, dateText(p.transDate), QString::fromUtf8(p.id),
            names.serviceCategory(p.service), QString::fromUtf8(p.description), yesOrNo(p.isShare),
            QString::number(p.minute), formatMoney(p.price), QString::number(p.minuteLeft),
            formatMoney(p.priceLeft) };
    });
}

QList<QStringList> memberSaleRows(dbReference<Member> member, ReferredNames& names)
{
    return rowsOfMember<Sale>(member, [&](const Sale& s, const QString& oid) {
        return QStringList { oid, dateText(s.transDate), QString::number(s.invoiceNo),
            QString::fromUtf8(s.description), names.discountOfUse(s.discountUse), names.employee(s.employee),
            QString::number(s.minute), formatMoney(s.price) };
    });
}

QList<QStringList> memberProductSaleRows(dbReference<Member> member, ReferredNames& names)
{
    return rowsOfMember<ProductSale>(member, [&](const ProductSale& s, const QString& oid) {
        return QStringList { oid, dateText(s.transDate), QString::number(s.invoiceNo),
            names.employee(s.employee), names.discountOfUse(s.discountUse), formatMoney(s.price) };
    });
}

QList<QStringList> memberDiscountUseRows(dbReference<Member> member)
{
    return rowsOfMember<DiscountUse>(member, [](const DiscountUse& u, const QString& oid) {
        dbCursor<Discount> discount;
        const Discount* used = discount.at(u.discount);
        return QStringList { oid, dateText(u.transDate), QString::fromUtf8(used ? used->name : u.description),
            discountUseSource(dbReference<DiscountUse>(oid.toLongLong())) };
    });
}

QList<QStringList> memberBeautyUseRows(dbReference<Member> member)
{
    return rowsOfMember<BeautyUse>(member, [](const BeautyUse& u, const QString& oid) {
        dbCursor<Beauty> beauty;
        const Beauty* good = beauty.at(u.beauty);
        return QStringList { oid, dateText(u.transDate), good ? QString::fromUtf8(good->name) : QString(),
            yesOrNo(u.complete) };
    });
}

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
            rows << QStringList { QString::number(uses.currentOid()), dateText(use.transDate), packageUseKind,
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
            const QStringList row { QString::number(sales.currentOid()), dateText(sale.transDate),
                productSaleKind, QStringLiteral("銷售編號: ") + QString::number(sale.invoiceNo),
                names.employee(sale.employee), names.memberNumber(sale.user), QString::number(sale.quantity),
                formatMoney(sale.price), QString::number(sale.transDate.stamp) };
            qsizetype at = 0;
            while (at < rows.size() && rows[at][useTimeColumn].toLongLong() >= sale.transDate.stamp)
                ++at;
            rows.insert(at, row);
        } while (sales.gotoNext());
    }
    return rows;
}

DiscountUseOrigin discountUseOrigin(dbReference<DiscountUse> use)
{
    dbQuery madeWith;
    madeWith = "discountUse=", use, "order by _oid";
    DiscountUseOrigin origin;
    dbCursor<PackageBuy> purchases;
    dbCursor<Sale> sales;
    dbCursor<ProductSale> productSales;
    if (purchases.select(madeWith) > 0)
        origin.purchase = purchases.currentId();
    else if (sales.select(madeWith) > 0)
        origin.sale = sales.currentId();
    else if (productSales.select(madeWith) > 0)
        origin.productSale = productSales.currentId();
    return origin;
}

QString discountUseSource(dbReference<DiscountUse> use)
{
    const DiscountUseOrigin origin = discountUseOrigin(use);
    dbCursor<PackageBuy> purchase;
    if (purchase.at(origin.purchase))
        return QStringLiteral("購買套票編號: ") + QString::fromUtf8(purchase->id);
    dbCursor<Sale> sale;
    if (sale.at(origin.sale))
        return QStringLiteral("單次銷售編號: ") + QString::number(sale->invoiceNo);
    dbCursor<ProductSale> productSale;
    if (productSale.at(origin.productSale))
        return QStringLiteral("銷售貨品編號: ") + QString::number(productSale->invoiceNo);
    return QString();
}

QString receiptMemberLine(const QString& number, const QString& chinese, const QString& english)
{
    const QString name = !chinese.isEmpty() ? chinese : english;
    if (name.isEmpty())
        return QString();
    return QStringLiteral("會員編號: ") + number + QStringLiteral(" 名稱: ") + name;
}
