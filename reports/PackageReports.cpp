#include "reports/PackageReports.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"

namespace {

// The package type column: "任何服務" for an amount package, else category, period and minutes of
// its service (a missing category or period shows empty).
const char* const packageTypeSql = "CASE WHEN b.service=0 THEN '任何服務' ELSE coalesce(c.name,'') || ' ' || "
                                   "coalesce(p.name,'') || ' ' || "
                                   "coalesce(s.minute,0) || ' 分鐘' END";
const char* const packageTypeJoins = "LEFT JOIN Service s ON s._oid=b.service "
                                     "LEFT JOIN ServiceCategory c ON c._oid=s.category "
                                     "LEFT JOIN ServicePeriod p ON p._oid=s.period";

QString text(const dbRow& row, int column)
{
    return QString::fromStdString(row.text(column));
}

// Rows of member, name or phone, package, type, bought, expires, minutes, price, minutes left and
// amount left (columns 0 to 9 of the query), then the total row: the count and columns 6 to 9 summed
// from the texts shown.
QList<QStringList> packageRows(const std::vector<dbRow>& found)
{
    QList<QStringList> rows;
    double sums[4] = {};
    for (const dbRow& row : found) {
        const QStringList cells { text(row, 0), text(row, 1), text(row, 2), text(row, 3),
            ymdText(dbDateTime(row.integer(4))), ymdText(dbDateTime(row.integer(5))),
            QString::number(row.integer(6)), formatDecimals(row.real(7)), QString::number(row.integer(8)),
            formatDecimals(row.real(9)) };
        for (int i = 0; i < 4; ++i)
            sums[i] += parseRealText(cells[6 + i]);
        rows.append(cells);
    }
    if (rows.isEmpty())
        return rows;
    QStringList total { QString(), QStringLiteral("總數:"), QString::number(rows.size()), QString(),
        QString(), QString() };
    for (double sum : sums)
        total.append(formatMoney(sum));
    rows.append(total);
    return rows;
}

} // namespace

// The uses and sales after the moment are few for a recent moment: they are read by date, not by
// member (the order the grouping would otherwise choose).
QList<QStringList> packageBalanceReport(dbDateTime asOf)
{
    // Member and type are joined after the balance's tables, so that they are read for the listed
    // packages only; the type texts are made once per service, not once per package.
    dbQuery query;
    query.append(
        "SELECT m.id, m.chinese, b.id, CASE WHEN b.service=0 THEN '任何服務' ELSE t.type END, b.transDate, "
        "b.expireDate, b.minute, b.price, b.minuteLeft + coalesce(u.minutes,0), b.priceLeft + "
        "coalesce(u.amount,0) + CASE WHEN b.minute=0 THEN coalesce(ps.amount,0) ELSE 0 END AS amountLeft "
        "FROM PackageBuy b LEFT JOIN (SELECT member, id, total(minute) AS minutes, total(price) AS amount "
        "FROM PackageUse INDEXED BY idx_PackageUse_transDate WHERE transDate>");
    query.bind(asOf.stamp);
    query.append("GROUP BY member, id) u ON u.member=b.member AND u.id=b.id "
                 "LEFT JOIN (SELECT packageBuy, total(price) AS amount FROM ProductSale INDEXED BY "
                 "idx_ProductSale_transDate WHERE transDate>");
    query.bind(asOf.stamp);
    query.append("AND packageBuy<>0 GROUP BY packageBuy) ps ON ps.packageBuy=b._oid "
                 "LEFT JOIN Member m ON m._oid=b.member "
                 "LEFT JOIN (SELECT s._oid AS service, coalesce(c.name,'') || ' ' || coalesce(p.name,'') || "
                 "' ' || s.minute || ' 分鐘' AS type FROM Service s LEFT JOIN ServiceCategory c ON "
                 "c._oid=s.category LEFT JOIN ServicePeriod p ON p._oid=s.period) t ON t.service=b.service "
                 "WHERE b.transDate<=");
    query.bind(asOf.stamp);
    query.append(
        "AND (b.minuteLeft + coalesce(u.minutes,0)<>0 OR abs(amountLeft)>=0.005) ORDER BY b.member, b.id");
    return packageRows(mainDatabase.selectRows(query));
}

QList<QStringList> packageExpiryReport(dbDateTime from, dbDateTime to)
{
    dbQuery query;
    query.append((std::string("SELECT m.id, m.chinese, m.mobile, ") + packageTypeSql
        + ", b.transDate, b.expireDate, b.minute, b.price, b.minuteLeft, b.priceLeft "
          "FROM PackageBuy b LEFT JOIN Member m ON m._oid=b.member "
        + packageTypeJoins + " WHERE b.expireDate>=")
                     .c_str());
    query.bind(from.stamp);
    query.append("AND b.expireDate<=");
    query.bind(to.stamp);
    query.append("AND (b.priceLeft>0 OR b.minuteLeft>0) ORDER BY b.member, b.id");
    return packageRows(mainDatabase.selectRows(query));
}

QList<QStringList> productSaleReport(dbDateTime from, dbDateTime to)
{
    dbQuery query;
    query
        = "SELECT p.id, p.name, total(i.quantity), total(CASE WHEN s.packageBuy=0 THEN i.quantity*i.price "
          "END), "
          "total(i.quantity*(i.price-i.cost)), total(CASE WHEN s.packageBuy<>0 THEN i.quantity*i.price END), "
          "p.quantity FROM ProductSale s JOIN ProductSaleItem i ON i.sale=s._oid "
          "JOIN Product p ON p._oid=i.product WHERE s.transDate>=",
        from, "AND s.transDate<=", to, "GROUP BY i.product ORDER BY p.id";
    QList<QStringList> rows;
    double quantity = 0, cash = 0, profit = 0, package = 0, stock = 0;
    for (const dbRow& row : mainDatabase.selectRows(query)) {
        rows.append(QStringList { text(row, 0), text(row, 1), QString::number(qRound64(row.real(2))),
            formatDecimals(row.real(3)), formatDecimals(row.real(4)), formatDecimals(row.real(5)),
            QString::number(row.integer(6)) });
        quantity += row.real(2);
        cash += row.real(3);
        profit += row.real(4);
        package += row.real(5);
        stock += double(row.integer(6));
    }
    rows.append(QStringList { QString(), QStringLiteral("總數:"), QString::number(qRound64(quantity)),
        formatDecimals(cash), formatDecimals(profit), formatDecimals(package),
        QString::number(qRound64(stock)) });
    return rows;
}
