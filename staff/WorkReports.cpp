#include "staff/WorkReports.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"

#include <functional>
#include <map>
#include <set>

namespace {

struct EmployeeRow {
    oid_t oid;
    QString id;
    QString name;
    double commission; // rate on product sales
    double packageCommission;
};

struct Category {
    oid_t oid;
    QString name;
};

QString textOf(const dbRow& row, int column)
{
    return QString::fromStdString(row.text(column));
}

std::vector<EmployeeRow> employeesByName()
{
    dbQuery q = "SELECT _oid, id, name, commission, packageCommission FROM Employee ORDER BY name, _oid";
    std::vector<EmployeeRow> employees;
    for (const dbRow& row : mainDatabase.selectRows(q))
        employees.push_back({ row.integer(0), textOf(row, 1), textOf(row, 2), row.real(3), row.real(4) });
    return employees;
}

std::vector<Category> categoriesByName()
{
    dbQuery q = "SELECT _oid, name FROM ServiceCategory ORDER BY name, _oid";
    std::vector<Category> categories;
    for (const dbRow& row : mainDatabase.selectRows(q))
        categories.push_back({ row.integer(0), textOf(row, 1) });
    return categories;
}

// Appends the subquery "r" of the package uses (kind 0) and single sales (kind 1) in the range.
void appendServed(dbQuery& q, dbDateTime from, dbDateTime to)
{
    q.append("(SELECT 0 AS kind, _oid, transDate, employee, service, minute, price FROM PackageUse"
             " WHERE transDate>=")
        .bind(from.stamp)
        .append("AND transDate<=")
        .bind(to.stamp)
        .append("UNION ALL SELECT 1, _oid, transDate, employee, service, minute, price FROM Sale"
                " WHERE transDate>=")
        .bind(from.stamp)
        .append("AND transDate<=")
        .bind(to.stamp)
        .append(") r");
}

// Appends the subquery "x" of the records of `table` (ProductSale or PackageBuy) in the range, once
// for each employee they name: the record, the employee `who`, the slot (0 employee, 1 employee2)
// and the employee's share, 1 or 0.5 when the other slot names an employee too.
void appendShares(dbQuery& q, const char* table, dbDateTime from, dbDateTime to)
{
    const std::string t(table);
    q.append(("(SELECT _oid, employee AS who, 0 AS slot, CASE WHEN employee2=0 THEN 1.0 ELSE 0.5 END"
              " AS share FROM "
                 + t + " WHERE transDate>=")
                 .c_str())
        .bind(from.stamp)
        .append("AND transDate<=")
        .bind(to.stamp)
        .append(("AND employee<>0 UNION ALL SELECT _oid, employee2, 1, CASE WHEN employee=0 THEN 1.0"
                 " ELSE 0.5 END FROM "
            + t + " WHERE transDate>=")
                    .c_str())
        .bind(from.stamp)
        .append("AND transDate<=")
        .bind(to.stamp)
        .append("AND employee2<>0) x");
}

// Visits, then hours and minutes: "2次1小時15分"; "" when both are 0.
QString servedText(int64_t visits, int64_t minutes)
{
    QString text;
    if (visits > 0)
        text += QString::number(visits) + QStringLiteral("次");
    if (minutes / 60 > 0)
        text += QString::number(minutes / 60) + QStringLiteral("小時");
    if (minutes % 60 > 0)
        text += QString::number(minutes % 60) + QStringLiteral("分");
    return text;
}

// An amount at the program's decimals; "" for one that shows as zero.
QString amountText(double amount)
{
    const QString text = formatDecimals(amount);
    return text == formatDecimals(0) ? QString() : text;
}

struct Served {
    int64_t visits = 0;
    int64_t minutes = 0;
    Served& operator+=(const Served& other)
    {
        visits += other.visits;
        minutes += other.minutes;
        return *this;
    }
};

QString cellText(const Served& v)
{
    return servedText(v.visits, v.minutes);
}

QString cellText(double v)
{
    return amountText(v);
}

// Per employee, per category (0: records without a service) the value of the category reports.
template <class Value> using EmployeeCells = std::map<oid_t, std::map<oid_t, Value>>;

std::vector<Category> usedCategories(const std::vector<Category>& categories, const std::set<oid_t>& used)
{
    std::vector<Category> shown;
    for (const Category& c : categories)
        if (used.count(c.oid))
            shown.push_back(c);
    return shown;
}

const QList<WorkReport::Column> employeeColumns
    = { { QStringLiteral("員工編號"), 100 }, { QStringLiteral("員工名稱"), 150 } };

// The two category reports: a row per employee with records, a column per category served, the
// row's total and the total row.
template <class Value> WorkReport categoryReport(const EmployeeCells<Value>& cells)
{
    std::set<oid_t> used;
    for (const auto& [employee, perCategory] : cells)
        for (const auto& [category, value] : perCategory)
            used.insert(category);
    const std::vector<Category> shown = usedCategories(categoriesByName(), used);

    WorkReport report;
    report.columns = employeeColumns;
    for (const Category& c : shown)
        report.columns.push_back({ c.name, 100 });
    report.columns.push_back({ QStringLiteral("總數"), 100 });

    std::vector<Value> sums(shown.size());
    for (const EmployeeRow& e : employeesByName()) {
        const auto found = cells.find(e.oid);
        if (found == cells.end())
            continue;
        QStringList row { e.id, e.name };
        Value total {};
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto cell = found->second.find(shown[i].oid);
            const Value value = cell == found->second.end() ? Value {} : cell->second;
            row << cellText(value);
            total += value;
            sums[i] += value;
        }
        row << cellText(total);
        report.rows.push_back(row);
    }
    QStringList totalRow { QStringLiteral("總數:"), QString() };
    Value total {};
    for (const Value& sum : sums) {
        totalRow << cellText(sum);
        total += sum;
    }
    totalRow << cellText(total);
    report.rows.push_back(totalRow);
    return report;
}

// The first category, in the order the records are met (uses before sales, by date), that the
// employee served in the range without a Commission row for it.
QString categoryWithoutRate(oid_t employee, dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append("SELECT c.name FROM");
    appendServed(q, from, to);
    q.append("JOIN Service s ON s._oid=r.service LEFT JOIN ServiceCategory c ON c._oid=s.category"
             " WHERE r.employee=")
        .bind(employee)
        .append("AND NOT EXISTS (SELECT 1 FROM Commission m WHERE m.employee=r.employee"
                " AND m.category=s.category) ORDER BY r.kind, r.transDate, r._oid LIMIT 1");
    return textOf(mainDatabase.selectRow(q), 0);
}

WorkReport listingReport(QList<WorkReport::Column> columns)
{
    WorkReport report;
    report.columns = std::move(columns);
    return report;
}

// A row of `size` empty cells with the given texts at its start.
QStringList rowStartingWith(int size, const QStringList& start)
{
    QStringList row = start;
    while (row.size() < size)
        row << QString();
    return row;
}

// dayMonthText of many stamps, computed once per day: listings run in date order.
class DayMonthTexts {
public:
    QString operator()(int64_t stamp)
    {
        if (stamp < dayStart || stamp >= dayEnd) {
            const QDate date = toDateTime(dbDateTime(stamp)).date();
            dayStart = toDbDateTime(date.startOfDay()).stamp;
            dayEnd = toDbDateTime(date.addDays(1).startOfDay()).stamp;
            text = dayMonthText(dbDateTime(stamp));
        }
        return text;
    }

private:
    int64_t dayStart = 0;
    int64_t dayEnd = 0;
    QString text;
};

// Appends, for each employee by name who has rows in `rows` (a listing ordered by the employee in
// its column 0), a section row, the line rows that `lines` appends for the employee's rows, a
// total row with the texts `lines` returns from column 5 on, and an empty row.
void appendSections(WorkReport& report, const std::vector<dbRow>& rows,
    const std::function<QStringList(const EmployeeRow&, const std::vector<const dbRow*>&)>& lines)
{
    const int size = int(report.columns.size());
    std::map<oid_t, std::vector<const dbRow*>> byEmployee;
    for (const dbRow& row : rows)
        byEmployee[row.integer(0)].push_back(&row);
    for (const EmployeeRow& e : employeesByName()) {
        const auto found = byEmployee.find(e.oid);
        if (found == byEmployee.end())
            continue;
        report.rows.push_back(rowStartingWith(size, { QStringLiteral("員工: "), e.id, e.name }));
        const QStringList totals = lines(e, found->second);
        report.rows.push_back(
            rowStartingWith(size, QStringList { QStringLiteral("總數"), {}, {}, {}, {} } + totals));
        report.rows.push_back(rowStartingWith(size, {}));
    }
}

} // namespace

WorkReport minutesAndVisitsReport(dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append("SELECT r.employee, s.category, sum(CASE WHEN r.minute<10 THEN r.minute ELSE 0 END),"
             " sum(CASE WHEN r.minute>=10 THEN r.minute ELSE 0 END) FROM");
    appendServed(q, from, to);
    q.append("LEFT JOIN Service s ON s._oid=r.service GROUP BY r.employee, s.category");
    EmployeeCells<Served> cells;
    for (const dbRow& row : mainDatabase.selectRows(q))
        cells[row.integer(0)][row.integer(1)] = { row.integer(2), row.integer(3) };
    return categoryReport(cells);
}

WorkReport amountsReport(dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append("SELECT r.employee, s.category, sum(r.price) FROM");
    appendServed(q, from, to);
    q.append("LEFT JOIN Service s ON s._oid=r.service WHERE r.price>0 GROUP BY r.employee, s.category");
    EmployeeCells<double> cells;
    for (const dbRow& row : mainDatabase.selectRows(q))
        cells[row.integer(0)][row.integer(1)] = row.real(2);
    return categoryReport(cells);
}

WorkReport serviceCommissionReport(dbDateTime from, dbDateTime to)
{
    // The rate is the employee's first Commission row of the service's category: a fixed amount
    // per record when 1 or more (in proportion to the minutes served unless the service is counted
    // by the visit), else a share of the record's price (a sale of price 0: of the service's). The
    // records are summed per employee and service first, so that the rate is looked up per group.
    dbQuery q;
    q.append(
        "SELECT employee, category, sum(minute), sum(CASE WHEN rate>=1 THEN"
        " (CASE WHEN serviceMinute<=1 THEN rate*records ELSE rate*minute/CAST(serviceMinute AS REAL) END)"
        " ELSE rate*(price+freeSales*servicePrice) END), sum(category IS NOT NULL AND rate IS NULL)"
        " FROM (SELECT g.*, s.category, s.minute AS serviceMinute, s.price AS servicePrice,"
        " (SELECT c.price FROM Commission c WHERE c.employee=g.employee AND c.category=s.category"
        " ORDER BY c._oid LIMIT 1) AS rate FROM (SELECT r.employee, r.service, sum(r.minute) AS minute,"
        " count(*) AS records, sum(CASE WHEN r.kind=1 AND r.price<=0 THEN 0 ELSE r.price END) AS price,"
        " sum(r.kind=1 AND r.price<=0) AS freeSales FROM");
    appendServed(q, from, to);
    q.append("GROUP BY r.employee, r.service) g LEFT JOIN Service s ON s._oid=g.service)"
             " GROUP BY employee, category");

    struct Earned {
        int64_t value = 0;
        double commission = 0;
    };
    std::map<oid_t, std::map<oid_t, Earned>> cells;
    std::set<oid_t> lacking;
    for (const dbRow& row : mainDatabase.selectRows(q)) {
        cells[row.integer(0)][row.integer(1)] = { row.integer(2), row.real(3) };
        if (row.integer(4) > 0)
            lacking.insert(row.integer(0));
    }

    WorkReport report;
    report.columns = employeeColumns;
    const std::vector<EmployeeRow> employees = employeesByName();
    for (const EmployeeRow& e : employees)
        if (lacking.count(e.oid)) {
            report.refusal = QStringLiteral("找不到服務類別 '") + categoryWithoutRate(e.oid, from, to)
                + QStringLiteral("' 員工 '") + e.id + " " + e.name + QStringLiteral("' 的佣金設定.");
            return report;
        }

    std::set<oid_t> used;
    for (const auto& [employee, perCategory] : cells)
        for (const auto& [category, earned] : perCategory)
            used.insert(category);
    const std::vector<Category> shown = usedCategories(categoriesByName(), used);
    for (const Category& c : shown) {
        report.columns.push_back({ c.name + QStringLiteral("分/次"), 0 });
        report.columns.push_back({ c.name + QStringLiteral("佣金"), 100 });
    }
    report.columns.push_back({ QStringLiteral("總數"), 100 });

    for (const EmployeeRow& e : employees) {
        const auto found = cells.find(e.oid);
        if (found == cells.end())
            continue;
        QStringList row { e.id, e.name };
        double total = 0;
        for (const Category& c : shown) {
            const auto cell = found->second.find(c.oid);
            const Earned earned = cell == found->second.end() ? Earned {} : cell->second;
            row << amountText(double(earned.value)) << amountText(earned.commission);
            total += earned.commission;
        }
        row << amountText(total);
        report.rows.push_back(row);
    }
    return report;
}

WorkReport salesCommissionReport(dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append("SELECT who, sum(kind=0), sum(CASE WHEN kind=0 THEN amount ELSE 0 END), sum(kind=1),"
             " sum(CASE WHEN kind=1 THEN amount ELSE 0 END) FROM (SELECT 0 AS kind, x.who, x.share*p.price"
             " AS amount FROM");
    appendShares(q, "ProductSale", from, to);
    q.append("JOIN ProductSale p ON p._oid=x._oid UNION ALL SELECT 1, x.who, x.share*b.price FROM");
    appendShares(q, "PackageBuy", from, to);
    q.append("JOIN PackageBuy b ON b._oid=x._oid) GROUP BY who");
    std::map<oid_t, dbRow> sold;
    for (dbRow& row : mainDatabase.selectRows(q))
        sold[row.integer(0)] = std::move(row);

    WorkReport report;
    report.columns = employeeColumns;
    for (const char* title : { "貨品次數", "貨品金額", "貨品佣金", "套票次數", "套票金額", "套票佣金" })
        report.columns.push_back({ QString::fromUtf8(title), 70 });
    for (const EmployeeRow& e : employeesByName()) {
        const auto found = sold.find(e.oid);
        if (found == sold.end())
            continue;
        const dbRow& s = found->second;
        report.rows.push_back({ e.id, e.name, QString::number(s.integer(1)), formatDecimals(s.real(2)),
            formatDecimals(e.commission * s.real(2)), QString::number(s.integer(3)),
            formatDecimals(s.real(4)), formatDecimals(e.packageCommission * s.real(4)) });
    }
    if (report.rows.empty())
        return report;

    // The total row adds up the texts shown above it.
    QStringList totalRow { QStringLiteral("總數"), QString::number(report.rows.size()) };
    for (int col = 2; col < 8; ++col) {
        double sum = 0;
        for (const QStringList& row : report.rows)
            sum += parseRealText(row[col]);
        totalRow << (col == 2 || col == 5 ? formatMoney(sum) : formatDecimals(sum));
    }
    report.rows.push_back(totalRow);
    return report;
}

WorkReport productSalesReport(dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append("SELECT x.who, x.share, p._oid, p.transDate, p.invoiceNo, p.price, p.quantity, i._oid,"
             " i.quantity, i.price, d.id, k.name, d.name, x.slot FROM");
    appendShares(q, "ProductSale", from, to);
    q.append("JOIN ProductSale p ON p._oid=x._oid LEFT JOIN ProductSale_items l ON l._owner=p._oid"
             " LEFT JOIN ProductSaleItem i ON i._oid=l._ref LEFT JOIN Product d ON d._oid=i.product"
             " LEFT JOIN ProductCategory k ON k._oid=d.category"
             " ORDER BY x.who, x.slot, p.transDate, p._oid, l._pos");
    const std::vector<dbRow> rows = mainDatabase.selectRows(q);

    WorkReport report = listingReport({ { QStringLiteral("日期"), 50 }, { QStringLiteral("銷售編號"), 100 },
        { QStringLiteral("貨品編號"), 100 }, { QStringLiteral("貨品類別"), 100 },
        { QStringLiteral("貨品名稱"), 140 }, { QStringLiteral("銷售數量"), 70 },
        { QStringLiteral("銷售金額"), 70 }, { QStringLiteral("銷售佣金"), 70 } });
    DayMonthTexts dayMonth;
    appendSections(report, rows, [&](const EmployeeRow& e, const std::vector<const dbRow*>& sold) {
        int64_t quantity = 0;
        double amount = 0;
        const dbRow* previous = nullptr;
        for (const dbRow* r : sold) {
            const double share = r->real(1);
            // A sale comes once per item; its own figures count once, on its first row.
            if (!previous || previous->integer(2) != r->integer(2)
                || previous->integer(13) != r->integer(13)) {
                amount += r->real(5) * share;
                quantity += r->integer(6);
            }
            previous = r;
            if (r->isNull(7))
                continue;
            const double line = r->real(8) * r->real(9) * share;
            report.rows.push_back({ dayMonth(r->integer(3)), QString::number(r->integer(4)), textOf(*r, 10),
                textOf(*r, 11), textOf(*r, 12), QString::number(r->integer(8)), formatDecimals(line),
                formatDecimals(e.commission * line) });
        }
        return QStringList { QString::number(quantity), formatDecimals(amount),
            formatDecimals(e.commission * amount) };
    });
    return report;
}

WorkReport packageSalesReport(dbDateTime from, dbDateTime to)
{
    dbQuery q;
    q.append(
        "SELECT x.who, x.share, b.transDate, b.invoiceNo, b.price, b.service, s.id, c.name, t.name FROM");
    appendShares(q, "PackageBuy", from, to);
    q.append("JOIN PackageBuy b ON b._oid=x._oid LEFT JOIN Service s ON s._oid=b.service"
             " LEFT JOIN ServiceCategory c ON c._oid=s.category LEFT JOIN ServicePeriod t ON t._oid=s.period"
             " ORDER BY x.who, x.slot, b._oid");
    const std::vector<dbRow> rows = mainDatabase.selectRows(q);

    WorkReport report = listingReport({ { QStringLiteral("日期"), 50 }, { QStringLiteral("銷售編號"), 100 },
        { QStringLiteral("服務編號"), 100 }, { QStringLiteral("服務類別"), 200 },
        { QStringLiteral("服務時段"), 100 }, { QStringLiteral("銷售金額"), 70 },
        { QStringLiteral("銷售佣金"), 70 } });
    DayMonthTexts dayMonth;
    appendSections(report, rows, [&](const EmployeeRow& e, const std::vector<const dbRow*>& sold) {
        double amount = 0;
        for (const dbRow* r : sold) {
            const double price = r->real(4) * r->real(1);
            const bool withService = r->integer(5) != 0;
            report.rows.push_back({ dayMonth(r->integer(2)), QString::number(r->integer(3)),
                withService ? textOf(*r, 6) : QString(), withService ? textOf(*r, 7) : QStringLiteral("現金"),
                withService ? textOf(*r, 8) : QString(), formatDecimals(price),
                formatDecimals(e.packageCommission * price) });
            amount += price;
        }
        return QStringList { formatDecimals(amount), formatDecimals(e.packageCommission * amount) };
    });
    return report;
}

QString dayMonthText(dbDateTime date)
{
    return toDateTime(date).toString(QStringLiteral("dd/MM"));
}
