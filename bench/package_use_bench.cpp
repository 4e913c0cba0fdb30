// Package uses on ten busy years: building the use window and preparing it for the member with the
// most purchases,
// a booking from the window's read to its durable commit (without the daily backup), and the use
// list for a day and for a member number; each beside plain SQLite doing the same work on the same
// connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "packages/PackageUses.h"
#include "packages/TPackageUseForm.h"
#include "packages/TPackageUseListForm.h"
#include "platform/StringGrid.h"

#include <array>
#include <memory>
#include <string>

using Comparison::print;

namespace {

// The member with the most purchases, and a member number.
struct Busiest {
    oid_t member;
    std::string number;
};

// The member with the most purchases of the newest ten years, the same at every size.
Busiest busiestMember()
{
    dbQuery most;
    most = "SELECT p.member, m.id FROM PackageBuy p JOIN Member m ON m._oid=p.member WHERE p._oid>=",
    int64_t(BusyYears::newestOid(BusyYears::packageBuys, 0)),
    "GROUP BY p.member ORDER BY count(*) DESC LIMIT 1";
    const dbRow row = mainDatabase.selectRow(most);
    return { oid_t(row.integer(0)), row.text(1) };
}

// Adds rows to a grid of a window, a row at a time, and selects the first of them.
void appendRows(StringGrid& grid, const QList<QStringList>& rows)
{
    for (const QStringList& row : rows) {
        const int at = grid.rowCount();
        grid.setRowCount(at + 1);
        for (int col = 0; col < row.size(); ++col)
            grid.setCell(col, at, row[col]);
    }
    if (!rows.isEmpty())
        grid.selectRow(1);
}

// The window for the busiest member: built (its widgets), and prepared for the member (the member's
// number and name, the usable own packages and those shared with the member), the preparing beside
// plain SQLite reading the same with joins into the same boxes and grids.
void openingTheWindow(KesraDatabase& db, const Busiest& busiest, int runs)
{
    sqlite3* h = db.handle();
    Plain member(h, "SELECT id, chinese FROM Member WHERE _oid=?");
    Plain own(h,
        "SELECT p._oid, p.transDate, p.id, c.name, p.service, p.description, p.isShare, p.minute, p.price, "
        "p.minuteLeft, p.priceLeft FROM PackageBuy p LEFT JOIN Service s ON s._oid=p.service "
        "LEFT JOIN ServiceCategory c ON c._oid=s.category WHERE p.member=? AND (p.minuteLeft>0 OR "
        "p.priceLeft>0) AND p.expireDate>=? ORDER BY p.transDate DESC");
    Plain shared(h,
        "SELECT m.id, p.id FROM PackageBuy p LEFT JOIN Member m ON m._oid=p.member WHERE "
        "(p.minuteLeft>0 OR p.priceLeft>0) AND (p.shareUser1=?1 OR p.shareUser2=?1)");
    const double buildMs = Comparison::medianMs(runs, [&](int) { TPackageUseForm form; });
    Comparison::printAlone("building the use window", buildMs, 50);

    // Windows built beforehand, one for each run of each side.
    std::vector<std::unique_ptr<TPackageUseForm>> forms, plainForms;
    std::vector<std::pair<TALEdit*, TALEdit*>> memberBoxes;
    for (int run = 0; run < runs; ++run) {
        forms.push_back(std::make_unique<TPackageUseForm>());
        plainForms.push_back(std::make_unique<TPackageUseForm>());
        memberBoxes.emplace_back(plainForms.back()->findChild<TALEdit*>("member"),
            plainForms.back()->findChild<TALEdit*>("memberName"));
    }
    int rows = 0;
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int run) {
            forms[size_t(run)]->preparePackageUse(dbReference<Member>(busiest.member));
            rows = forms[size_t(run)]->packageBuyGrid()->rowCount() - 1;
            db.commit();
        },
        [&](int run) {
            TPackageUseForm& form = *plainForms[size_t(run)];
            sqlite3_bind_int64(*member, 1, int64_t(busiest.member));
            member.row();
            const QString number = member.text(0);
            memberBoxes[size_t(run)].first->setText(number);
            memberBoxes[size_t(run)].second->setText(member.text(1));
            member.done();
            sqlite3_bind_int64(*own, 1, int64_t(busiest.member));
            sqlite3_bind_int64(*own, 2, dbDateTime::current().stamp);
            QList<QStringList> rows;
            while (own.row())
                rows.append({ own.text(0),
                    QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(*own, 1)))), own.text(2),
                    sqlite3_column_int64(*own, 4) ? own.text(3) : QStringLiteral("任何服務"), own.text(5),
                    sqlite3_column_int(*own, 6) ? QStringLiteral("是") : QStringLiteral("否"), own.text(7),
                    formatMoney(sqlite3_column_double(*own, 8)), own.text(9),
                    formatMoney(sqlite3_column_double(*own, 10)) });
            own.done();
            // The window's grids start empty: the rows found are added to them.
            appendRows(*form.packageBuyGrid(), rows);
            const std::string text = number.toStdString();
            sqlite3_bind_text(*shared, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            rows.clear();
            while (shared.row())
                rows.append({ shared.text(0), shared.text(1) });
            shared.done();
            appendRows(*form.shareGrid(), rows);
        });
    print("preparing the use window (" + std::to_string(rows) + " usable packages)", programMs, plainMs);
    Comparison::printAlone("  goal for building and preparing", buildMs + programMs, 50);
}

void booking(KesraDatabase& db, const Busiest& busiest, int runs)
{
    TPackageUseForm form;
    form.preparePackageUse(dbReference<Member>(busiest.member));
    db.commit();
    if (form.chosenPurchase().isNull()) {
        std::printf("the busiest member has no usable package\n");
        return;
    }
    form.findChild<TALEdit*>("minute")->setText(QStringLiteral("0"));
    form.findChild<TALEdit*>("price")->setText(QStringLiteral("0.5"));
    const dbReference<PackageBuy> purchase = form.chosenPurchase();

    sqlite3* h = db.handle();
    Plain readPurchase(
        h, "SELECT minute, minuteLeft, priceLeft, priceValue, service FROM PackageBuy WHERE _oid=?");
    Plain changePurchase(
        h, "UPDATE PackageBuy SET minuteLeft=?, priceLeft=?, priceValue=?, service=? WHERE _oid=?");
    Plain add(h,
        "INSERT INTO PackageUse (employee,transDate,id,price,minute,member,user,remark,service,priceValue) "
        "VALUES (0,?,?,?,0,?,'','',0,?)");
    Plain visit(h, "UPDATE Member SET visitDate=? WHERE _oid=?");
    const std::string number = "1";
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int) {
            PackageUse use;
            form.readPackageUse(use);
            bookPackageUse(purchase, use);
            db.commit();
        },
        [&](int) {
            const int64_t now = dbDateTime::current().stamp;
            const double price = 0.5;
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(*readPurchase, 1, int64_t(purchase.getOid()));
            readPurchase.row();
            // No minutes are used: a minutes package keeps its minutes left as well.
            const int minuteLeft = sqlite3_column_int(*readPurchase, 1);
            const double priceLeft = sqlite3_column_double(*readPurchase, 2);
            double value = sqlite3_column_double(*readPurchase, 3);
            const int64_t service = sqlite3_column_int64(*readPurchase, 4);
            readPurchase.done();
            const double used = value > price ? price : value;
            value -= used;
            sqlite3_bind_int(*changePurchase, 1, minuteLeft);
            sqlite3_bind_double(*changePurchase, 2, priceLeft - price);
            sqlite3_bind_double(*changePurchase, 3, value);
            sqlite3_bind_int64(*changePurchase, 4, service);
            sqlite3_bind_int64(*changePurchase, 5, int64_t(purchase.getOid()));
            changePurchase.row();
            changePurchase.done();
            sqlite3_bind_int64(*add, 1, now);
            sqlite3_bind_text(*add, 2, number.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(*add, 3, price);
            sqlite3_bind_int64(*add, 4, int64_t(busiest.member));
            sqlite3_bind_double(*add, 5, used);
            add.row();
            add.done();
            sqlite3_bind_int64(*visit, 1, now);
            sqlite3_bind_int64(*visit, 2, int64_t(busiest.member));
            visit.row();
            visit.done();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        });
    print("booking: window read, purchase, use, visit, durable commit", programMs, plainMs);
    Comparison::printAlone("  goal", programMs, 50);
}

// The use list's rows as plain SQLite reads them, put into a grid as the list puts them.
const char* const listRows
    = "SELECT u._oid, u.transDate, m.id, m.chinese, u.id, c.name, u.service, u.user, e.name, u.minute, "
      "u.price "
      "FROM PackageUse u LEFT JOIN Member m ON m._oid=u.member LEFT JOIN Service s ON s._oid=u.service "
      "LEFT JOIN ServiceCategory c ON c._oid=s.category LEFT JOIN Employee e ON e._oid=u.employee ";

// A use row: its cells as the list shows them.
std::array<QString, 10> useCells(Plain& rows)
{
    return { rows.text(0), QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(*rows, 1)))),
        rows.text(2), rows.text(3), rows.text(4),
        sqlite3_column_int64(*rows, 6) ? rows.text(5) : QStringLiteral("任何服務"), rows.text(7),
        rows.text(8), rows.text(9), formatMoney(sqlite3_column_double(*rows, 10)) };
}

void useList(KesraDatabase& db, const Busiest& busiest, int runs)
{
    const QDate day = toDateTime(dbDateTime::current()).date().addDays(-3);
    compareDatedList<TPackageUseListForm>(db, runs, "use list",
        { listRows, "u", " ORDER BY u.id", 10,
            [](StringGrid& grid, Plain& rows) { return fillFromPlain(grid, rows, useCells); } },
        { { "one day", day, day } }, { busiest.number });
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    // Both sides run on a warm cache: the purchases and uses are read once.
    BusyYears::readOnce(mainDatabase,
        { "SELECT count(*), sum(length(description)), sum(price) FROM PackageBuy",
            "SELECT count(*), sum(length(user)), sum(price) FROM PackageUse" });
    const Busiest busiest = busiestMember();
    openingTheWindow(mainDatabase, busiest, 21);
    useList(mainDatabase, busiest, 21);
    booking(mainDatabase, busiest, 51);
    return 0;
}
