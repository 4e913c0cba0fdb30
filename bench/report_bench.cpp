// The reports window on ten busy years (a copy in a temporary data folder): each report from its
// button to the filled grid over the last day, the last month and the last year, the package balances as of
// today and a year back, the unfiltered member report and a month's absence report; each beside plain SQLite
// (C API, prepared statements, the same connection) reading the same figures into a grid in one step, and
// each run's totals checked against plain SQL. Last, the package balances again where most packages hold a
// balance.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "platform/StringGrid.h"
#include "reports/TReportForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <string>

using Comparison::medianMsInTurn;
using Comparison::print;
using Comparison::printAlone;

namespace {

struct Range {
    const char* name;
    dbDateTime from, to;
    double goalMs;
};

// Reads every row of a plain statement into a grid in one step, as the window fills its own.
int fillGrid(Plain& select, StringGrid& grid)
{
    QList<QStringList> rows;
    while (select.row()) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(*select); ++c)
            cells.append(select.text(c));
        rows.append(cells);
    }
    select.done();
    grid.setColCount(rows.isEmpty() ? 1 : int(rows.first().size()));
    grid.setDataRows(rows);
    return int(rows.size());
}

void bindRange(Plain& select, const Range& range, int count = 1)
{
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int64(*select, 2 * i + 1, range.from.stamp);
        sqlite3_bind_int64(*select, 2 * i + 2, range.to.stamp);
    }
}

double plainTotal(sqlite3* db, const std::string& sql, const Range& range)
{
    Plain total(db, sql);
    bindRange(total, range);
    total.row();
    return sqlite3_column_double(*total, 0);
}

void check(const char* what, double shown, double expected)
{
    if (!sameReal(shown, expected))
        std::printf("  MISMATCH %s: shown %.2f, plain SQL %.2f\n", what, shown, expected);
}

class Reports {
public:
    Reports(sqlite3* db)
        : db(db)
    {
        grid = form.findChild<StringGrid*>("grid");
    }

    void setRange(const Range& range)
    {
        form.findChild<QDateTimeEdit*>("fromDate")->setDateTime(toDateTime(range.from));
        form.findChild<QDateTimeEdit*>("toDate")->setDateTime(toDateTime(range.to));
    }
    // Presses the report's button (or its action's key).
    void run(const char* name)
    {
        if (auto* action = form.findChild<QAction*>(name))
            action->trigger();
        else
            form.findChild<QAbstractButton*>(name)->click();
    }
    // A total cell of the grid's last row, as a number.
    double lastRow(int col) const { return parseRealText(grid->cells(col, grid->rowCount() - 1)); }
    int rows() const { return grid->rowCount() - 1; }

    // Times one report over a range beside its plain statement.
    void compare(const char* what, const char* action, const Range& range, Plain& plainSelect, int ranges,
        const std::function<void()>& checkTotals = {})
    {
        setRange(range);
        int plainRows = 0;
        const auto [program, plain] = medianMsInTurn(
            7, [&](int) { run(action); },
            [&](int) {
                bindRange(plainSelect, range, ranges);
                plainRows = fillGrid(plainSelect, plainGrid);
            });
        std::printf("  %s, %s: %d rows (plain %d groups)\n", what, range.name, rows(), plainRows);
        print(std::string(what) + ", " + range.name, program, plain, 2.0);
        printAlone(std::string("  goal, ") + range.name, program, range.goalMs);
        if (checkTotals)
            checkTotals();
    }

    TReportForm form { nullptr };
    StringGrid* grid = nullptr;
    StringGrid plainGrid;
    sqlite3* db;
};

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    sqlite3* db = mainDatabase.handle();
    const dbDateTime last = BusyYears::newestOf(mainDatabase, "PackageUse");
    setCurrentTimeForTesting(last.stamp);
    const QDate today = toDateTime(last).date();
    dbDateTime dayEnd = toDbDateTime(QDateTime(today, QTime(0, 0)));
    setTimeOfDay(dayEnd, QStringLiteral("23:59"));
    const Range month { "last month", toDbDateTime(QDateTime(today.addMonths(-1), QTime(0, 0))), dayEnd,
        200 };
    const Range year { "last year", toDbDateTime(QDateTime(today.addYears(-1), QTime(0, 0))), dayEnd, 1000 };
    const Range oneDay { "one day", toDbDateTime(QDateTime(today, QTime(0, 0))), dayEnd, 50 };
    BusyYears::readOnce(mainDatabase, { "SELECT count(*), total(price) FROM PackageUse" });

    Reports reports(db);
    Plain income(db,
        "SELECT 1, payment, count(*), total(price), total(paymentCost) FROM PackageBuy WHERE transDate>=?1 "
        "AND "
        "transDate<=?2 GROUP BY payment UNION ALL SELECT 2, payment, count(*), total(price), "
        "total(paymentCost) "
        "FROM Sale WHERE transDate>=?1 AND transDate<=?2 GROUP BY payment UNION ALL SELECT 3, payment, "
        "count(*), "
        "total(price), total(paymentCost) FROM ProductSale INDEXED BY idx_ProductSale_transDate WHERE "
        "transDate>=?1 AND transDate<=?2 AND packageBuy=0 "
        "GROUP BY payment");
    Plain uses(db,
        "SELECT s.id, c.name, p.name, s.minute, u.n, u.price, u.minute FROM (SELECT service, count(*) AS n, "
        "total(price) AS price, total(minute) AS minute FROM PackageUse INDEXED BY idx_PackageUse_transDate "
        "WHERE transDate>=?1 AND "
        "transDate<=?2 "
        "GROUP BY service) u LEFT JOIN Service s ON s._oid=u.service LEFT JOIN ServiceCategory c ON "
        "c._oid=s.category LEFT JOIN ServicePeriod p ON p._oid=s.period ORDER BY s.category, s.period");
    Plain products(db,
        "SELECT p.id, p.name, total(i.quantity), total(CASE WHEN s.packageBuy=0 THEN i.quantity*i.price "
        "END), "
        "total(i.quantity*(i.price-i.cost)), total(CASE WHEN s.packageBuy<>0 THEN i.quantity*i.price END), "
        "p.quantity FROM ProductSale s JOIN ProductSaleItem i ON i.sale=s._oid JOIN Product p ON "
        "p._oid=i.product WHERE s.transDate>=?1 AND s.transDate<=?2 GROUP BY i.product ORDER BY p.id");
    for (const Range& range : { oneDay, month, year }) {
        reports.compare("income report", "incomeAction", range, income, 1, [&] {
            const std::string sum
                = "SELECT total(price) FROM (SELECT price FROM PackageBuy WHERE transDate>=?1 "
                  "AND transDate<=?2 UNION ALL SELECT price FROM Sale WHERE transDate>=?1 AND "
                  "transDate<=?2 UNION ALL SELECT price FROM ProductSale INDEXED BY "
                  "idx_ProductSale_transDate "
                  "WHERE transDate>=?1 AND transDate<=?2 AND packageBuy=0)";
            check("income", reports.lastRow(1), plainTotal(db, sum, range));
        });
        reports.compare("package use report", "puAction", range, uses, 1, [&] {
            check("uses", reports.lastRow(5),
                plainTotal(
                    db, "SELECT total(price) FROM PackageUse WHERE transDate>=?1 AND transDate<=?2", range)
                    + plainTotal(db,
                        "SELECT total(price) FROM ProductSale WHERE transDate>=?1 AND transDate<=?2 AND "
                        "packageBuy<>0",
                        range));
        });
        reports.compare("product sale report", "psReport", range, products, 1, [&] {
            check("product quantity", reports.lastRow(2),
                plainTotal(db,
                    "SELECT total(i.quantity) FROM ProductSale s JOIN ProductSaleItem i ON i.sale=s._oid "
                    "WHERE "
                    "s.transDate>=?1 AND s.transDate<=?2",
                    range));
        });
    }

    Plain balances(db,
        "SELECT b.member, b.id, b.minuteLeft + coalesce(u.minutes,0), b.priceLeft + coalesce(u.amount,0) "
        "FROM "
        "PackageBuy b LEFT JOIN (SELECT member, id, total(minute) AS minutes, total(price) AS amount FROM "
        "PackageUse "
        "INDEXED BY idx_PackageUse_transDate WHERE transDate>?2 GROUP BY member, id) u ON u.member=b.member "
        "AND "
        "u.id=b.id WHERE b.transDate<=?2 AND (b.minuteLeft + coalesce(u.minutes,0)<>0 OR b.priceLeft + "
        "coalesce(u.amount,0)>=0.005) ORDER BY b.member, b.id");
    const Range yearBack { "a year back", year.from,
        toDbDateTime(QDateTime(today.addYears(-1), QTime(23, 59, 59))), 1000 };
    for (const Range& asOf : { Range { "today", month.from, dayEnd, 1000 }, yearBack })
        reports.compare("package balances", "pbLeftAction", asOf, balances, 1,
            [&] { check("balance rows", reports.lastRow(2), reports.rows() - 1); });

    // The unfiltered member report: its filter dialog is accepted as it opens.
    Plain members(db,
        "SELECT m.id, m.english, m.chinese, m.address1, m.address2, m.address3, m.birthYear, m.birthMonth, "
        "m.birthDay, m.mark - coalesce(used.points, 0), m.applyDate FROM Member m LEFT JOIN (SELECT "
        "u.member, "
        "total(d.markUse) AS points FROM DiscountUse u JOIN Discount d ON d._oid=u.discount GROUP BY "
        "u.member) used "
        "ON used.member=m._oid WHERE ?1<=?2 ORDER BY m._oid");
    const auto [program, plain] = medianMsInTurn(
        5,
        [&](int) {
            QTimer::singleShot(
                0, [] { QApplication::activeModalWidget()->findChild<QAction*>("saveAction")->trigger(); });
            reports.run("memberAction");
        },
        [&](int) {
            bindRange(members, month);
            fillGrid(members, reports.plainGrid);
        });
    std::printf("  member report: %d rows\n", reports.rows());
    print("member report, every member", program, plain, 2.0);
    printAlone("  goal", program, 1000);

    Plain absent(db,
        "SELECT id, english, chinese, address1, address2, address3, mobile || ' ' || homeTel, birthYear, "
        "birthMonth, birthDay, mark, visitDate, pbExpireDate, priceLeft FROM Member WHERE visitDate<?1 OR "
        "visitDate>?2 ORDER BY visitDate");
    reports.compare(
        "absence report", "noComeButton", Range { "last month", month.from, month.to, 1000 }, absent, 1);

    // A salon where most packages still hold a balance: 84,000 more packages keep one minute (or,
    // for an amount package, one dollar), so that about 114,000 of the 150,000 are listed. Plain
    // SQLite runs the report's own statement and writes the same cells: dates as year/month/day in
    // local time, amounts with two decimals, and the total row.
    mainDatabase.execute("UPDATE PackageBuy SET minuteLeft=CASE WHEN minute>0 THEN 1 ELSE 0 END, "
                         "priceLeft=CASE WHEN minute=0 THEN 1 ELSE priceLeft END WHERE _oid IN (SELECT _oid "
                         "FROM PackageBuy WHERE minuteLeft=0 AND priceLeft<0.005 ORDER BY _oid LIMIT 84000)");
    mainDatabase.commit();
    Plain denseBalances(db,
        "SELECT m.id, m.chinese, b.id, CASE WHEN b.service=0 THEN '任何服務' ELSE t.type END, b.transDate, "
        "b.expireDate, b.minute, b.price, b.minuteLeft + coalesce(u.minutes,0), b.priceLeft + "
        "coalesce(u.amount,0) + CASE WHEN b.minute=0 THEN coalesce(ps.amount,0) ELSE 0 END AS amountLeft "
        "FROM PackageBuy b LEFT JOIN (SELECT member, id, total(minute) AS minutes, total(price) AS amount "
        "FROM PackageUse INDEXED BY idx_PackageUse_transDate WHERE transDate>?1 GROUP BY member, id) u ON "
        "u.member=b.member AND u.id=b.id LEFT JOIN (SELECT packageBuy, total(price) AS amount FROM "
        "ProductSale INDEXED BY idx_ProductSale_transDate WHERE transDate>?1 AND packageBuy<>0 GROUP BY "
        "packageBuy) ps ON ps.packageBuy=b._oid LEFT JOIN Member m ON m._oid=b.member LEFT JOIN (SELECT "
        "s._oid AS service, coalesce(c.name,'') || ' ' || coalesce(p.name,'') || ' ' || s.minute || ' 分鐘' "
        "AS type FROM Service s LEFT JOIN ServiceCategory c ON c._oid=s.category LEFT JOIN ServicePeriod p "
        "ON p._oid=s.period) t ON t.service=b.service WHERE b.transDate<=?1 AND (b.minuteLeft + "
        "coalesce(u.minutes,0)<>0 OR abs(amountLeft)>=0.005) ORDER BY b.member, b.id");
    auto dateCell = [](sqlite3_int64 stamp) {
        const time_t t = time_t(stamp);
        struct tm parts { };
        localtime_r(&t, &parts);
        char text[32];
        const int length = std::snprintf(
            text, sizeof text, "%d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
        return QString::fromLatin1(text, length);
    };
    auto amountCell = [](double amount) {
        char text[48];
        return QString::fromLatin1(text, std::snprintf(text, sizeof text, "%.2f", amount));
    };
    reports.setRange(Range { "today", month.from, dayEnd, 1000 });
    int plainRows = 0;
    const auto [denseProgram, densePlain] = medianMsInTurn(
        7, [&](int) { reports.run("pbLeftAction"); },
        [&](int) {
            sqlite3_stmt* s = *denseBalances;
            sqlite3_bind_int64(s, 1, dayEnd.stamp);
            QList<QStringList> rows;
            double sums[4] = {};
            while (denseBalances.row()) {
                const sqlite3_int64 minute = sqlite3_column_int64(s, 6),
                                    minuteLeft = sqlite3_column_int64(s, 8);
                const double price = sqlite3_column_double(s, 7), amountLeft = sqlite3_column_double(s, 9);
                sums[0] += double(minute);
                sums[1] += price;
                sums[2] += double(minuteLeft);
                sums[3] += amountLeft;
                rows.append({ denseBalances.text(0), denseBalances.text(1), denseBalances.text(2),
                    denseBalances.text(3), dateCell(sqlite3_column_int64(s, 4)),
                    dateCell(sqlite3_column_int64(s, 5)), QString::number(minute), amountCell(price),
                    QString::number(minuteLeft), amountCell(amountLeft) });
            }
            denseBalances.done();
            QStringList total { QString(), QStringLiteral("總數:"), QString::number(rows.size()), QString(),
                QString(), QString() };
            for (double sum : sums)
                total.append(amountCell(sum));
            plainRows = int(rows.size());
            rows.append(total);
            reports.plainGrid.setColCount(10);
            reports.plainGrid.setDataRows(rows);
        });
    std::printf("  package balances, 114,000 listed: %d rows (plain %d)\n", reports.rows() - 1, plainRows);
    check("balance rows", reports.lastRow(2), reports.rows() - 1);
    print("package balances, 114,000 listed, today", denseProgram, densePlain, 2.0);
    printAlone("  goal, today", denseProgram, 1000);
    return 0;
}
