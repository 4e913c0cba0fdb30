// The six employee reports on ten busy years (a copy in a temporary data folder, given 25
// employees, a commission for every employee and service category, and a second employee on a
// tenth of the product sales and package purchases), over the last month and the last year: the
// window's report button to the filled grid beside plain SQLite (C API, prepared statements, the same
// connection) computing the same rows. Each run checks the report's totals against plain SQL.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "staff/TWorkReportForm.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>

using Comparison::medianMsInTurn;

namespace {

// Range limits are counted in seconds on the stamps, so 30 * day steps back 2,592,000 seconds.
constexpr int64_t day = 86400;

// Package uses and single sales in the range (?1 to ?2) with their service.
const std::string servedRecords
    = "(SELECT 0 AS kind, employee, service, minute, price FROM PackageUse WHERE transDate "
      "BETWEEN ?1 AND ?2 UNION ALL SELECT 1, employee, service, minute, price FROM Sale "
      "WHERE transDate BETWEEN ?1 AND ?2) r ";
// The inner join drops records whose employee is not in the table, while the left join keeps
// records without a service, their s columns null. The checks that must match a report's total
// therefore add "s._oid IS NOT NULL" themselves.
const std::string served
    = servedRecords + "JOIN Employee e ON e._oid=r.employee LEFT JOIN Service s ON s._oid=r.service ";

// Product sales or package purchases in the range, once per employee named, with the share.
std::string shares(const std::string& table)
{
    // A record naming employees 3 and 7 gives two rows, (3, slot 0, 0.5) and (7, slot 1, 0.5); one
    // naming a single employee in either column gives one row with share 1.0. Zero means no
    // employee. The text ends after the join to Employee, so callers can append joins on x._oid or
    // an ORDER BY.
    return "(SELECT _oid, employee AS who, 0 AS slot, CASE WHEN employee2=0 THEN 1.0 ELSE 0.5 END AS share "
           "FROM "
        + table + " WHERE transDate BETWEEN ?1 AND ?2 AND employee<>0 UNION ALL SELECT _oid, employee2, 1, "
        + "CASE WHEN employee=0 THEN 1.0 ELSE 0.5 END FROM " + table
        + " WHERE transDate BETWEEN ?1 AND ?2 AND employee2<>0) x JOIN Employee e ON e._oid=x.who ";
}

// A report's rows as the window's grid shows them, below its header.
using Rows = QList<QStringList>;

// One report to measure and verify. Both statements take the range as ?1 and ?2, and reportFigure
// reduces the filled grid to the one number that plainCheck computes, so the two must be changed
// together.
struct Report {
    const char* name;
    void (TWorkReportForm::*button)();
    std::string plainRows; // the rows plain SQLite computes
    std::string plainCheck; // one figure the report's totals must give
    std::function<double(const Rows&)> reportFigure;
};

// The visits and minutes of a cell such as "2次1小時15分", added.
double servedOf(const QString& text)
{
    // Every part is optional, so an empty cell matches and counts as 0, as does any part left out.
    // "2次1小時15分" gives 2 + 60 + 15 = 77. Visits and minutes can be added because the plain query
    // also splits one minute column: values under 10 are visits, the rest minutes.
    static const QRegularExpression parts("^(?:(\\d+)次)?(?:(\\d+)小時)?(?:(\\d+)分)?$");
    const QRegularExpressionMatch m = parts.match(text);
    return m.captured(1).toDouble() + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
}

// With an empty rowsStartingWith every row counts. Otherwise the first cell must equal the text as
// a whole; a longer cell that merely begins with it is left out.
double columnSum(const Rows& rows, int col, const QString& rowsStartingWith = {})
{
    double sum = 0;
    for (const QStringList& row : rows)
        if (rowsStartingWith.isEmpty() || row[0] == rowsStartingWith)
            sum += parseRealText(row[col]);
    return sum;
}

// Counts the rows with a slash in their first cell. The product report compares this with the
// number of sale items, an item counting twice when its sale names two employees, since shares()
// then yields two rows.
int lineRows(const Rows& rows)
{
    int lines = 0;
    for (const QStringList& row : rows)
        lines += row[0].contains('/');
    return lines;
}

// Builds the six reports with their plain counterparts. Figures that use r.back() read the closing
// row of the grid, so they need at least one row below the header; the others go through all the
// rows.
std::vector<Report> reports()
{
    // Served records summed per employee and service, with the employee's rate of the category.
    const std::string grouped
        = "(SELECT r.employee, r.service, sum(r.minute) AS minute, count(*) AS records, "
          "sum(CASE WHEN r.kind=1 AND r.price<=0 THEN 0 ELSE r.price END) AS price, "
          "sum(r.kind=1 AND r.price<=0) AS free FROM "
        + servedRecords
        + "GROUP BY r.employee, r.service) g JOIN Employee e ON e._oid=g.employee LEFT JOIN Service s ON "
          "s._oid=g.service LEFT JOIN Commission c ON c.employee=g.employee AND c.category=s.category ";
    // A commission price of 1 or more is an amount, below 1 a rate. With 15, a 60-minute service
    // and 90 minutes served it gives 15 * 90 / 60 = 22.5; a service of at most 1 minute pays 15
    // per record. With 0.3, takings of 1000 and 2 free sales of a service priced 500 it gives 0.3
    // * (1000 + 2 * 500) = 600. Without a commission row the result is null, which sum() skips.
    const std::string commission = "CASE WHEN c.price>=1 THEN (CASE WHEN s.minute<=1 THEN c.price*g.records "
                                   "ELSE c.price*g.minute/CAST(s.minute AS REAL) END) ELSE "
                                   "c.price*(g.price+g.free*s.price) END";
    return {
        { "minutes and visits", &TWorkReportForm::queryButtonClick,
            "SELECT e.id, e.name, s.category, sum(CASE WHEN r.minute<10 THEN r.minute ELSE 0 END), sum(CASE "
            "WHEN r.minute>=10 THEN r.minute ELSE 0 END) FROM "
                + served + "GROUP BY r.employee, s.category ORDER BY e.name",
            "SELECT sum(r.minute) FROM " + served + "WHERE s._oid IS NOT NULL",
            [](const Rows& r) { return servedOf(r.back().back()); } },
        { "amounts", &TWorkReportForm::priceButtonClick,
            "SELECT e.id, e.name, s.category, sum(r.price) FROM " + served
                + "WHERE r.price>0 GROUP BY r.employee, s.category ORDER BY e.name",
            "SELECT sum(r.price) FROM " + served + "WHERE r.price>0 AND s._oid IS NOT NULL",
            [](const Rows& r) { return parseRealText(r.back().back()); } },
        { "service commission", &TWorkReportForm::comissionButtonClick,
            "SELECT e.id, e.name, s.category, sum(g.minute), sum(" + commission + ") FROM " + grouped
                + "GROUP BY g.employee, s.category ORDER BY e.name",
            "SELECT sum(" + commission + ") FROM " + grouped,
            [](const Rows& r) {
                // This figure adds the last cell of every row instead of reading one closing cell,
                // so the whole column is compared with the plain sum.
                double sum = 0;
                for (const QStringList& row : r)
                    sum += parseRealText(row.back());
                return sum;
            } },
        { "sales commission", &TWorkReportForm::productSaleButtonClick,
            "SELECT e.id, e.name, e.commission, e.packageCommission, x.who, sum(x.kind=0), sum(CASE WHEN "
            "x.kind=0 THEN x.amount ELSE 0 END), sum(x.kind=1), sum(CASE WHEN x.kind=1 THEN x.amount ELSE 0 "
            "END) "
            "FROM (SELECT 0 AS kind, x.who, x.share*p.price AS amount FROM "
                + shares("ProductSale") + "JOIN ProductSale p ON p._oid=x._oid UNION ALL SELECT 1, x.who, "
                + "x.share*b.price FROM " + shares("PackageBuy")
                + "JOIN PackageBuy b ON b._oid=x._oid) x JOIN Employee e ON e._oid=x.who GROUP BY x.who "
                  "ORDER BY e.name",
            "SELECT sum(price) FROM ProductSale WHERE transDate BETWEEN ?1 AND ?2 AND (employee<>0 OR "
            "employee2<>0)",
            [](const Rows& r) { return parseRealText(r.back()[3]); } },
        { "product sales", &TWorkReportForm::productButtonClick,
            "SELECT e.id, e.name, x.share, p.transDate, p.invoiceNo, p.price, p.quantity, i.quantity, "
            "i.price, "
            "d.id, k.name, d.name FROM "
                + shares("ProductSale")
                + "JOIN ProductSale p ON p._oid=x._oid LEFT JOIN ProductSale_items l ON l._owner=p._oid "
                  "LEFT JOIN ProductSaleItem i ON i._oid=l._ref LEFT JOIN Product d ON d._oid=i.product "
                  "LEFT JOIN ProductCategory k ON k._oid=d.category ORDER BY e.name, x.slot, p.transDate, "
                  "p._oid, l._pos",
            "SELECT count(*) FROM " + shares("ProductSale") + "JOIN ProductSale_items l ON l._owner=x._oid",
            [](const Rows& r) { return double(lineRows(r)); } },
        { "package sales", &TWorkReportForm::packageButtonClick,
            "SELECT e.id, e.name, x.share, b.transDate, b.invoiceNo, b.price, s.id, c.name, t.name FROM "
                + shares("PackageBuy")
                + "JOIN PackageBuy b ON b._oid=x._oid LEFT JOIN Service s ON s._oid=b.service LEFT JOIN "
                  "ServiceCategory c ON c._oid=s.category LEFT JOIN ServicePeriod t ON t._oid=s.period ORDER "
                  "BY "
                  "e.name, x.slot, b._oid",
            "SELECT sum(price) FROM PackageBuy WHERE transDate BETWEEN ?1 AND ?2 AND (employee<>0 OR "
            "employee2<>0)",
            [](const Rows& r) { return columnSum(r, 5, QStringLiteral("總數")); } },
    };
}

// Row 0 is the header, so reading starts at 1. Each row gets a cell for every grid column, which
// lets the figure functions index a row by column number.
Rows dataRows(const StringGrid& grid)
{
    Rows rows;
    for (int row = 1; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.colCount(); ++col)
            cells << grid.cells(col, row);
        rows << cells;
    }
    return rows;
}

// Lays plain SQLite's rows into a grid, each column as text; the rows laid.
int fillPlain(Plain& select, StringGrid& grid)
{
    // The column count comes from the statement, so one grid can take the result of any report.
    grid.setColCount(sqlite3_column_count(*select));
    Rows rows;
    while (select.row()) {
        QStringList cells;
        for (int col = 0; col < grid.colCount(); ++col)
            cells << select.text(col);
        rows << cells;
    }
    // SQLite refuses to bind parameters on a statement that has been stepped and not reset, and
    // run() binds the range again before each pass.
    sqlite3_reset(*select);
    grid.setDataRows(rows);
    return int(rows.size());
}

// 25 employees, each with a rate for every category: a fixed amount for every other category, a
// rate for the others; the new employees take a fifth of the records; a tenth of the product sales
// and package purchases are shared.
void prepare(KesraDatabase& db)
{
    // The updates below reach the new employees as firstNew to firstNew + 4, which relies on the
    // five inserts getting consecutive identifiers.
    oid_t firstNew = 0;
    for (int i = 0; i < 5; ++i) {
        Employee e;
        const std::string id = "E" + std::to_string(30 + i);
        const std::string name = "新員工" + std::to_string(i);
        e.id = id.c_str();
        e.name = name.c_str();
        const oid_t oid = insert(e).getOid();
        if (i == 0)
            firstNew = oid;
    }
    dbQuery employees = "SELECT _oid FROM Employee";
    dbQuery categories = "SELECT _oid FROM ServiceCategory";
    int n = 0;
    // Read after the inserts, so the new employees get commission rows too.
    const std::vector<dbRow> all = db.selectRows(employees);
    db.execute("UPDATE Employee SET commission=0.1, packageCommission=0.05");
    for (const dbRow& employee : all) {
        for (const dbRow& category : db.selectRows(categories)) {
            Commission c;
            c.employee = dbReference<Employee>(employee.integer(0));
            c.category = dbReference<ServiceCategory>(category.integer(0));
            // Odd rows get 15 and even rows 0.3, so both branches of the commission expression are
            // exercised. The counter runs on across employees: with an odd number of categories,
            // the next employee starts with the other kind.
            c.price = ++n % 2 ? 15 : 0.3;
            insert(c);
        }
    }
    db.commit();
    for (const char* table : { "PackageUse", "Sale", "ProductSale", "PackageBuy" }) {
        // Takes every fifth record and spreads it over the five new employees: _oid 35 gives 35 /
        // 5 = 7 and 7 % 5 = 2, so it goes to firstNew + 2.
        Plain move(
            db.handle(), std::string("UPDATE ") + table + " SET employee=?1+(_oid/5)%5 WHERE _oid%5=0");
        sqlite3_bind_int64(*move, 1, firstNew);
        move.row();
    }
    for (const char* table : { "ProductSale", "PackageBuy" }) {
        // _oid 123 gives 1 + 12 % 25 = 13 as second employee; the formula yields identifiers 1 to
        // 25. A record ending in 3 is never a multiple of 5, so the shared records are not among
        // those moved above.
        Plain share(
            db.handle(), std::string("UPDATE ") + table + " SET employee2=1+(_oid/10)%25 WHERE _oid%10=3");
        share.row();
    }
    std::printf("%zu employees, %d commission rows\n", all.size(), n);
}

// Measures one report over one range, then verifies what the last pass left in the window's grid.
void run(
    KesraDatabase& db, const Report& report, const char* span, dbDateTime from, dbDateTime to, double goalMs)
{
    TWorkReportForm form;
    form.fromDate()->setDateTime(toDateTime(from));
    form.toDate()->setDateTime(toDateTime(to));
    StringGrid plainGrid;
    // Both statements are prepared once, outside the clock; the timed work is binding, stepping
    // and filling the grid.
    Plain rows(db.handle(), report.plainRows);
    Plain check(db.handle(), report.plainCheck);
    int plainRows = 0;
    const auto [program, plain] = medianMsInTurn(
        11, [&](int) { (form.*report.button)(); },
        [&](int) {
            sqlite3_bind_int64(*rows, 1, from.stamp);
            sqlite3_bind_int64(*rows, 2, to.stamp);
            plainRows = fillPlain(rows, plainGrid);
        });
    sqlite3_bind_int64(*check, 1, from.stamp);
    sqlite3_bind_int64(*check, 2, to.stamp);
    // An aggregate without GROUP BY gives one row even for an empty range; its null sum then reads
    // as 0.
    check.row();
    const double expected = sqlite3_column_double(*check, 0);
    check.done();
    const Rows shownRows = dataRows(*form.grid());
    const double shown = report.reportFigure(shownRows);
    // The shown figure is read back from cell text, so the tolerance grows with the number of
    // rows: 40 rows allow a difference of 0.40, and 0.01 is the least allowed.
    const bool agrees = std::abs(shown - expected) <= 0.01 * std::max<double>(1, double(shownRows.size()));
    // The window's row count includes its header, the plain count does not. A mismatch is only
    // marked in the output; the remaining reports still run.
    std::printf("  %s, %s: %d grid rows (plain %d rows); total %.2f, plain SQL %.2f%s\n", report.name, span,
        form.grid()->rowCount(), plainRows, shown, expected, agrees ? "" : "  MISMATCH");
    Comparison::print(std::string(report.name) + " report, " + span, program, plain);
    Comparison::printAlone(std::string("  goal for ") + span, program, goalMs);
}

} // namespace

// The records are prepared once, before any report is measured, so all twelve measurements see the
// same data.
int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    prepare(mainDatabase);
    // Ranges end at the newest sale instead of today, so they cover stored records whenever the
    // benchmark is run.
    const dbDateTime to = BusyYears::newestOf(mainDatabase, "Sale");
    for (const Report& report : reports()) {
        run(mainDatabase, report, "last month", dbDateTime(to.stamp - 30 * day), to, 200);
        run(mainDatabase, report, "last year", dbDateTime(to.stamp - 365 * day), to, 1000);
    }
    return 0;
}
