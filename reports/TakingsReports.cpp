#include "reports/TakingsReports.h"

#include "data/KesraDatabase.h"
#include "data/Numbers.h"

#include <map>
#include <vector>

namespace {

QString whole(double value)
{
    return QString::number(qRound64(value));
}

// What the range's records of one table add up to, grouped by a reference column.
struct Sums {
    int64_t count = 0;
    std::vector<double> values;
};

// The texts of a count and its sums; `amounts[i]` tells whether sum i is an amount or a whole number.
QStringList figures(const Sums& sums, const std::vector<bool>& amounts)
{
    QStringList cells { QString::number(sums.count) };
    for (size_t i = 0; i < sums.values.size(); ++i)
        cells.append(amounts[i] ? formatDecimals(sums.values[i]) : whole(sums.values[i]));
    return cells;
}

void add(Sums& into, const Sums& more)
{
    into.values.resize(std::max(into.values.size(), more.values.size()));
    into.count += more.count;
    for (size_t i = 0; i < more.values.size(); ++i)
        into.values[i] += more.values[i];
}

// Count and sums of `expressions` over the table's records in the range, by `groupBy`, read through
// the table's date index. A test of `extraCondition` for a missing reference is written "+column=0":
// most records hold a reference, or most hold none, so the column's index is no key to the range.
std::map<int64_t, Sums> sumsBy(const char* table, const char* groupBy,
    const std::vector<const char*>& expressions, dbDateTime from, dbDateTime to,
    const char* extraCondition = "")
{
    std::string select = std::string("SELECT ") + groupBy + ", count(*)";
    for (const char* expression : expressions)
        select += std::string(", total(") + expression + ")";
    select += std::string(" FROM ") + table + " WHERE transDate>=";
    dbQuery query;
    query.append(select.c_str());
    query.bind(from.stamp);
    query.append("AND transDate<=");
    query.bind(to.stamp);
    query.append(extraCondition);
    query.append((std::string("GROUP BY ") + groupBy).c_str());
    std::map<int64_t, Sums> found;
    for (const dbRow& row : mainDatabase.selectRows(query)) {
        Sums& sums = found[row.integer(0)];
        sums.count = row.integer(1);
        for (size_t i = 0; i < expressions.size(); ++i)
            sums.values.push_back(row.real(int(i) + 2));
    }
    return found;
}

Sums sumOf(const std::map<int64_t, Sums>& groups, int64_t key, size_t width)
{
    auto it = groups.find(key);
    Sums sums = it != groups.end() ? it->second : Sums {};
    sums.values.resize(width);
    return sums;
}

// How one service report reads and lays out its rows.
struct ServiceReport {
    const char* table;
    std::vector<const char*> sums;
    std::vector<bool> amounts;
    int subtotalColumn, lastSubtotalColumn, totalColumn;
};

QStringList labelled(const QString& label, int column, const QStringList& figures)
{
    QStringList row(4);
    row[column] = label;
    return row + figures;
}

// The lead rows are given; then one row per service with records in the range, services ordered by
// category and period, a category of two rows or more closed by a subtotal and an empty row; then
// the total over the lead rows and every service.
QList<QStringList> serviceReport(
    const ServiceReport& report, QList<QStringList> rows, Sums total, dbDateTime from, dbDateTime to)
{
    const std::map<int64_t, Sums> byService = sumsBy(report.table, "service", report.sums, from, to);
    const dbQuery services
        = "SELECT s._oid, s.category, c.name, s.id, p.name, s.minute FROM Service s "
          "LEFT JOIN ServiceCategory c ON c._oid=s.category "
          "LEFT JOIN ServicePeriod p ON p._oid=s.period ORDER BY s.category, s.period, s._oid";
    Sums group;
    int groupRows = 0;
    bool started = false;
    int64_t category = 0;
    auto closeGroup = [&](int labelColumn) {
        if (groupRows >= 2) {
            rows.append(labelled(QStringLiteral("小計:"), labelColumn, figures(group, report.amounts)));
            rows.append(QStringList());
        }
        add(total, group);
        group = Sums {};
        group.values.resize(report.sums.size());
        groupRows = 0;
    };
    group.values.resize(report.sums.size());
    for (const dbRow& service : mainDatabase.selectRows(services)) {
        if (!started || service.integer(1) != category) {
            if (started)
                closeGroup(report.subtotalColumn);
            started = true;
            category = service.integer(1);
        }
        auto found = byService.find(service.integer(0));
        if (found == byService.end())
            continue;
        add(group, found->second);
        ++groupRows;
        rows.append(
            QStringList { QString::fromStdString(service.text(2)), QString::fromStdString(service.text(3)),
                QString::fromStdString(service.text(4)), QString::number(service.integer(5)) }
            + figures(found->second, report.amounts));
    }
    closeGroup(report.lastSubtotalColumn);
    rows.append(labelled(QStringLiteral("總數:"), report.totalColumn, figures(total, report.amounts)));
    return rows;
}

QStringList leadRow(const QString& label, const Sums& sums, const std::vector<bool>& amounts)
{
    return labelled(label, 0, figures(sums, amounts));
}

// The package use and realisation reports: product sales paid from a package, then uses not tied
// to a service, then the services; `value` is the column summed as the amount.
QList<QStringList> usesReport(const char* value, dbDateTime from, dbDateTime to)
{
    const ServiceReport report { "PackageUse", { value, "minute" }, { true, false }, 3, 3, 3 };
    const Sums productSales
        = sumOf(sumsBy("ProductSale", "packageBuy<>0", { value }, from, to, "AND packageBuy<>0"), 1, 1);
    const Sums anyService
        = sumOf(sumsBy(report.table, "service", report.sums, from, to, "AND +service=0"), 0, 2);
    Sums total;
    add(total, productSales);
    add(total, anyService);
    QStringList productRow = leadRow(QStringLiteral("銷售貨品"), productSales, { true });
    productRow.append(QStringLiteral("0"));
    return serviceReport(report,
        { productRow, leadRow(QStringLiteral("任何服務"), anyService, report.amounts) }, total, from, to);
}

} // namespace

QList<QStringList> incomeReport(dbDateTime from, dbDateTime to)
{
    struct Method {
        int64_t id;
        QString name;
        double amount = 0, fee = 0;
    };
    std::vector<Method> methods;
    for (const dbRow& row : mainDatabase.selectRows("SELECT _oid, method FROM Payment ORDER BY _oid"))
        methods.push_back({ row.integer(0), QString::fromStdString(row.text(1)) });
    Method other { 0, QStringLiteral("其他") };
    int64_t otherCount = 0;

    struct Source {
        const char* table;
        const char* condition;
        QString name;
    };
    const Source sources[]
        = { { "PackageBuy", "", QStringLiteral("套票購買") }, { "Sale", "", QStringLiteral("單次消費") },
              { "ProductSale", "AND +packageBuy=0", QStringLiteral("銷售貨品") } };
    QList<QStringList> rows;
    Sums total;
    total.values.resize(1);
    for (const Source& source : sources) {
        Sums sourceSums;
        sourceSums.values.resize(1);
        for (const auto& [payment, sums] :
            sumsBy(source.table, "payment", { "price", "paymentCost" }, from, to, source.condition)) {
            sourceSums.count += sums.count;
            sourceSums.values[0] += sums.values[0];
            auto method = std::find_if(
                methods.begin(), methods.end(), [payment](const Method& m) { return m.id == payment; });
            Method& into = method != methods.end() ? *method : other;
            into.amount += sums.values[0];
            into.fee += sums.values[1];
            if (method == methods.end())
                otherCount += sums.count;
        }
        if (sourceSums.count > 0)
            rows.append(QStringList { source.name } + figures(sourceSums, { true }));
        add(total, sourceSums);
    }
    rows.append(QStringList { QStringLiteral("總數:") } + figures(total, { true }));
    rows.append(QStringList());
    rows.append(QStringList { QStringLiteral("付款方式"), QStringLiteral("金額"), QStringLiteral("費用") });
    if (otherCount > 0)
        methods.push_back(other);
    double amounts = 0, fees = 0;
    for (const Method& method : methods) {
        rows.append(QStringList { method.name, formatDecimals(method.amount), formatDecimals(method.fee) });
        amounts += method.amount;
        fees += method.fee;
    }
    rows.append(QStringList { QStringLiteral("總數:"), formatDecimals(amounts), formatDecimals(fees) });
    return rows;
}

QList<QStringList> packageBuyReport(dbDateTime from, dbDateTime to)
{
    const ServiceReport report { "PackageBuy", { "price", "priceFree", "minute", "minuteFree" },
        { true, true, false, false }, 3, 2, 0 };
    const Sums amountPackages
        = sumOf(sumsBy(report.table, "service", { "price", "priceFree" }, from, to, "AND +service=0"), 0, 2);
    Sums total;
    add(total, amountPackages);
    QStringList lead = leadRow(QStringLiteral("現金套票"), amountPackages, { true, true });
    lead << QStringLiteral("0") << QStringLiteral("0");
    return serviceReport(report, { lead, QStringList() }, total, from, to);
}

QList<QStringList> packageUseReport(dbDateTime from, dbDateTime to)
{
    return usesReport("price", from, to);
}

QList<QStringList> packageRealizeReport(dbDateTime from, dbDateTime to)
{
    return usesReport("priceValue", from, to);
}

QList<QStringList> saleReport(dbDateTime from, dbDateTime to)
{
    const ServiceReport report { "Sale", { "price", "minute" }, { true, false }, 3, 3, 3 };
    const Sums anyService
        = sumOf(sumsBy(report.table, "service", report.sums, from, to, "AND +service=0"), 0, 2);
    return serviceReport(report,
        { QStringList(), leadRow(QStringLiteral("任何服務"), anyService, report.amounts) }, anyService, from,
        to);
}

QList<QStringList> beautyReport(dbDateTime from, dbDateTime to)
{
    dbQuery query;
    query = "SELECT b.name, count(*) FROM BeautyUse u JOIN Beauty b ON b._oid=u.beauty WHERE u.transDate>=",
    from, "AND u.transDate<=", to, "GROUP BY u.beauty ORDER BY u.beauty";
    QList<QStringList> rows;
    int64_t total = 0;
    for (const dbRow& row : mainDatabase.selectRows(query)) {
        rows.append(QStringList { QString::fromStdString(row.text(0)), QString::number(row.integer(1)) });
        total += row.integer(1);
    }
    rows.append(QStringList { QStringLiteral("總數:"), QString::number(total) });
    return rows;
}
