// The time-usage report, the daily takings book and the three purchase reports on ten busy years
// with 10,000 purchase orders of 10 lines (a copy in a temporary data folder): each from its
// window's build to the filled grid, over the last month and the last year, beside plain SQLite
// (C API, prepared statements, the same connection) doing the same work: for the time usage (of
// every service, and of the busiest category over the last month) and the takings book the same
// grid, compared cell by cell; for the purchase reports the same joined rows written into a grid.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "PurchaseOrders.h"
#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "reports/TDateBookForm.h"
#include "reports/TReportForm.h"
#include "reports/TTimeBookForm.h"
#include "ui/TYesNoForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>
#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <utility>

using Comparison::medianMsInTurn;

namespace {

constexpr int runs = 11;

struct Range {
    const char* what;
    dbDateTime from, to;
    double goalMs;
};

// Whether two grids hold the same texts; prints the first difference.
bool sameGrids(const StringGrid& a, const StringGrid& b)
{
    if (a.colCount() != b.colCount() || a.rowCount() != b.rowCount()) {
        std::printf("  grids differ in size: %dx%d and %dx%d\n", a.colCount(), a.rowCount(), b.colCount(),
            b.rowCount());
        return false;
    }
    for (int row = 0; row < a.rowCount(); ++row)
        for (int col = 0; col < a.colCount(); ++col)
            if (a.cells(col, row) != b.cells(col, row)) {
                std::printf("  grids differ at column %d, row %d: \"%s\" and \"%s\"\n", col, row,
                    qPrintable(a.cells(col, row)), qPrintable(b.cells(col, row)));
                return false;
            }
    return true;
}

void report(const std::string& what, std::pair<double, double> times, bool same, double goalMs)
{
    Comparison::print(what + (same ? "" : " (GRIDS DIFFER)"), times.first, times.second);
    Comparison::printAlone("  goal for " + what, times.first, goalMs);
}

// The category with the most package uses of the newest ten years (the same at every size): its
// name and object identifier.
std::pair<QString, sqlite3_int64> busiestCategory(sqlite3* db)
{
    Plain busiest(db,
        "SELECT c.name, c._oid FROM PackageUse u JOIN Service s ON s._oid = u.service JOIN ServiceCategory c "
        "ON c._oid = s.category WHERE u._oid >= "
            + std::to_string(BusyYears::newestOid(BusyYears::packageUses, 0))
            + " GROUP BY c._oid ORDER BY count(*) DESC LIMIT 1");
    busiest.row();
    return { busiest.text(0), sqlite3_column_int64(*busiest, 1) };
}

// Plain: every use and sale of the range (of one category's services when `category` is given,
// read through the date index) grouped by local day, hour, minute and length, spread hour by hour
// as the report does.
void timeUsage(sqlite3* db, const Range& range, const std::pair<QString, sqlite3_int64>& category = {})
{
    TTimeBookForm form;
    if (!category.first.isEmpty()) {
        const QSignalBlocker quiet(form.category());
        form.category()->setCurrentText(category.first);
    }
    const std::string ofCategory
        = category.first.isEmpty() ? "" : " AND service IN (SELECT _oid FROM Service WHERE category = ?3)";
    StringGrid plainGrid;
    Plain grouped(db,
        "SELECT strftime('%d', transDate, 'unixepoch', 'localtime'), strftime('%H', transDate, 'unixepoch', "
        "'localtime'), strftime('%M', transDate, 'unixepoch', 'localtime') AS m, minute, count(*) FROM "
        "(SELECT transDate, minute FROM PackageUse INDEXED BY idx_PackageUse_transDate WHERE transDate "
        "BETWEEN ?1 AND ?2 AND minute > 0"
            + ofCategory
            + " UNION ALL SELECT transDate, minute FROM Sale INDEXED BY idx_Sale_transDate WHERE transDate "
              "BETWEEN ?1 AND ?2 AND minute > 0"
            + ofCategory + ") GROUP BY 1, 2, 3, 4");
    const QDateTime from = toDateTime(range.from), to = toDateTime(range.to);
    const auto times = medianMsInTurn(
        runs, [&](int) { form.buildReport(from, to); },
        [&](int) {
            std::array<std::array<double, 12>, 31> hours {};
            sqlite3_bind_int64(*grouped, 1, range.from.stamp);
            sqlite3_bind_int64(*grouped, 2, range.to.stamp);
            if (!category.first.isEmpty())
                sqlite3_bind_int64(*grouped, 3, category.second);
            while (grouped.row()) {
                sqlite3_stmt* s = *grouped;
                const int day = sqlite3_column_int(s, 0);
                int h = sqlite3_column_int(s, 1), m = sqlite3_column_int(s, 2),
                    left = sqlite3_column_int(s, 3);
                const double count = sqlite3_column_int(s, 4);
                if (h < 10)
                    h = 10, m = 0;
                while (left > 0) {
                    if (h > 21)
                        h = 21, m = 0;
                    const int part = std::min(60 - m, left);
                    hours[day - 1][h - 10] += part / 60.0 * count;
                    left -= part;
                    m = 0;
                    ++h;
                }
            }
            grouped.done();
            plainGrid.setColCount(13);
            plainGrid.setRowCount(32);
            plainGrid.setCell(0, 0, "Date");
            for (int c = 1; c <= 12; ++c)
                plainGrid.setCell(c, 0, QStringLiteral("%1-%2").arg(c + 9).arg(c + 10));
            for (int day = 1; day <= 31; ++day) {
                plainGrid.setCell(0, day, QString::number(day));
                for (int c = 1; c <= 12; ++c)
                    plainGrid.setCell(c, day, formatDecimals(hours[day - 1][c - 1]));
            }
        });
    const std::string what = std::string("time usage") + (category.first.isEmpty() ? "" : " of one category")
        + ", " + range.what;
    report(what, times, sameGrids(*form.grid(), plainGrid), category.first.isEmpty() ? range.goalMs : 50);
}

void takingsBook(sqlite3* db, const Range& range)
{
    TDateBookForm form;
    form.fromDate()->setDateTime(toDateTime(range.from));
    form.toDate()->setDateTime(toDateTime(range.to));
    StringGrid plainGrid;
    Plain methods(db, "SELECT _oid, method FROM Payment ORDER BY _oid");
    Plain sums(db,
        "SELECT strftime('%d', transDate, 'unixepoch', 'localtime'), payment, sum(price) FROM (SELECT "
        "transDate, "
        "payment, price FROM PackageBuy WHERE transDate BETWEEN ?1 AND ?2 UNION ALL SELECT transDate, "
        "payment, price "
        "FROM ProductSale INDEXED BY idx_ProductSale_transDate WHERE transDate BETWEEN ?1 AND ?2 AND "
        "packageBuy "
        "= 0 UNION ALL SELECT transDate, "
        "payment, "
        "price FROM Sale WHERE transDate BETWEEN ?1 AND ?2) GROUP BY 1, 2");
    auto amount = [](double x) {
        const QString text = formatDecimals(x);
        return text == "0" ? QString() : text;
    };
    const auto times = medianMsInTurn(
        runs, [&](int) { form.queryButtonClick(); },
        [&](int) {
            std::vector<int64_t> ids;
            QStringList names;
            while (methods.row()) {
                ids.push_back(sqlite3_column_int64(*methods, 0));
                names << methods.text(1);
            }
            methods.done();
            const int p = int(ids.size());
            std::vector<std::vector<double>> cells(31, std::vector<double>(size_t(p) + 1, 0.0));
            sqlite3_bind_int64(*sums, 1, range.from.stamp);
            sqlite3_bind_int64(*sums, 2, range.to.stamp);
            while (sums.row()) {
                const int day = sqlite3_column_int(*sums, 0) - 1;
                const double price = sqlite3_column_double(*sums, 2);
                cells[day][size_t(p)] += price;
                for (int i = 0; i < p; ++i)
                    if (ids[size_t(i)] == sqlite3_column_int64(*sums, 1))
                        cells[day][size_t(i)] += price;
            }
            sums.done();
            plainGrid.setColCount(p + 2);
            plainGrid.setRowCount(32);
            plainGrid.setCell(0, 0, "Date");
            for (int i = 0; i < p; ++i)
                plainGrid.setCell(i + 1, 0, names[i]);
            plainGrid.setCell(p + 1, 0, "Total");
            for (int day = 1; day <= 31; ++day) {
                plainGrid.setCell(0, day, QString::number(day));
                for (int i = 0; i <= p; ++i)
                    plainGrid.setCell(i + 1, day, amount(cells[size_t(day - 1)][size_t(i)]));
            }
        });
    report(
        std::string("takings book, ") + range.what, times, sameGrids(*form.grid(), plainGrid), range.goalMs);
}

// Program: the report's button on the reports window, the detail's order question answered
// "日期". Plain: the same joined statement, its columns' texts written into a grid in one step.
void purchaseReport(TReportForm& form, const char* button, sqlite3* db, const std::string& what,
    const std::string& plainSql, const Range* range)
{
    auto* reportButton = form.findChild<QAbstractButton*>(button);
    const auto* grid = form.findChild<StringGrid*>("grid");
    StringGrid plainGrid;
    Plain plain(db, plainSql);
    const int columns = sqlite3_column_count(*plain);
    plainGrid.setColCount(columns);
    int read = 0;
    const auto times = medianMsInTurn(
        runs,
        [&](int) {
            QTimer::singleShot(0, [] {
                if (auto* ask = qobject_cast<TYesNoForm*>(QApplication::activeModalWidget()))
                    ask->YesActionExecute();
            });
            reportButton->click();
        },
        [&](int) {
            if (range) {
                sqlite3_bind_int64(*plain, 1, range->from.stamp);
                sqlite3_bind_int64(*plain, 2, range->to.stamp);
            }
            QList<QStringList> rows;
            while (plain.row()) {
                QStringList& row = rows.emplaceBack();
                for (int c = 0; c < columns; ++c)
                    row.append(plain.text(c));
            }
            plain.done();
            plainGrid.setDataRows(rows);
            read = int(rows.size());
        });
    std::printf("  %s: %d grid rows, plain %d rows\n", what.c_str(), grid->rowCount() - 1, read);
    report(what, times, true, 200);
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv, PurchaseOrders::copyTo);
    if (!session.open())
        return 1;
    sqlite3* db = mainDatabase.handle();
    const dbDateTime last = BusyYears::newestOf(mainDatabase, "PackageUse");
    const Range month { "the last month", dbDateTime(last.stamp - 30 * 86400), last, 200 };
    const Range year { "the last year", dbDateTime(last.stamp - 365 * 86400), last, 1000 };

    for (const Range& range : { month, year }) {
        timeUsage(db, range);
        takingsBook(db, range);
    }
    const auto category = busiestCategory(db);
    std::printf("  the busiest category: %s\n", qPrintable(category.first));
    timeUsage(db, month, category);

    TReportForm form(nullptr);
    form.findChild<TDatePicker*>("fromDate")->setDateTime(toDateTime(year.from));
    form.findChild<TDatePicker*>("toDate")->setDateTime(toDateTime(year.to));
    const std::string ordersOfYear = " FROM PurchaseOrder o LEFT JOIN (PurchaseOrder_purchaseItems l JOIN "
                                     "PurchaseItem i ON i._oid = l._ref)"
                                     " ON l._owner = o._oid ";
    purchaseReport(form, "XiButton1", db, "purchase payments, the last year",
        "SELECT o.category, c.name, c.payMethod, c.cash, total(i.ordered), total(i.ordered * i.price)"
            + ordersOfYear
            + "LEFT JOIN PurchaseOrderCategory c ON c._oid = o.category WHERE o.transDate BETWEEN ?1 AND ?2 "
              "AND "
              "o.cancel = 0 GROUP BY o.category ORDER BY o.category",
        &year);
    purchaseReport(form, "poDetailButton", db, "purchase detail by date, the last year",
        "SELECT o._oid, o.transDate, o.id, s.name, p.id, p.name, i.price, i.ordered, i.quantity"
            + ordersOfYear
            + "LEFT JOIN Supplier s ON s._oid = o.supplier LEFT JOIN Product p ON p._oid = i.product WHERE "
              "o.transDate BETWEEN ?1 AND ?2 AND o.cancel = 0 ORDER BY o.transDate, o._oid, l._pos",
        &year);
    purchaseReport(form, "po_no_inButton", db, "orders not received",
        "SELECT o._oid, o.transDate, o.id, p.id, p.name, i.ordered, i.ordered - i.quantity FROM "
        "PurchaseOrder o "
        "JOIN PurchaseOrder_purchaseItems l ON l._owner = o._oid JOIN PurchaseItem i ON i._oid = l._ref LEFT "
        "JOIN "
        "Product p ON p._oid = i.product WHERE i.quantity < i.ordered ORDER BY o._oid, l._pos",
        nullptr);
    return 0;
}
