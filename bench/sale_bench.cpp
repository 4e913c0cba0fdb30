// Single sales on ten busy years (300,000 sales, a copy in a temporary data folder): a booking
// through the sale window's record and the booking to a durable commit, the single-sale list of
// the data's last day and of a member number (and the question before many sales answered No), and
// the sale window prepared for a member (its invoice number);
// each beside plain SQLite (C API, prepared statements, the same connection) doing the same work.
#include "BusyYears.h"
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"
#include "sales/TSaleListForm.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

using Comparison::medianMsInTurn;
using Comparison::print;

namespace {

// The grid rows the list shows, read with one joined statement.
const char* const listedSales
    = "SELECT s._oid, s.transDate, m.id, m.chinese, s.description, d.name, s.minute, s.invoiceNo, p.method, "
      "e.name, s.price, s.member FROM Sale s LEFT JOIN Member m ON m._oid=s.member "
      "LEFT JOIN DiscountUse u ON u._oid=s.discountUse LEFT JOIN Discount d ON d._oid=u.discount "
      "LEFT JOIN Payment p ON p._oid=s.payment LEFT JOIN Employee e ON e._oid=s.employee ";

// A sale row: its cells as the list shows them, from the joined statement.
std::array<QString, 11> saleCells(Plain& select)
{
    sqlite3_stmt* s = *select;
    const bool member = sqlite3_column_type(s, 2) != SQLITE_NULL;
    return { QString::number(sqlite3_column_int64(s, 0)),
        QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(s, 1)))),
        member ? select.text(2) : QStringLiteral("非會員"), select.text(3), select.text(4), select.text(5),
        QString::number(sqlite3_column_int(s, 6)), QString::number(sqlite3_column_int(s, 7)), select.text(8),
        select.text(9), formatDecimals(sqlite3_column_double(s, 10)) };
}

void lists(KesraDatabase& db, dbDateTime lastDay)
{
    TSaleListForm list;
    StringGrid plainGrid;
    plainGrid.setColCount(11);
    const dbDateTime from = makeDbDateTime(toDateTime(lastDay).date().year(),
        toDateTime(lastDay).date().month(), toDateTime(lastDay).date().day());
    dbDateTime to = from;
    setTimeOfDay(to, QStringLiteral("23:59"));

    Plain day(db.handle(),
        std::string(listedSales) + "WHERE s.transDate>=? AND s.transDate<=? ORDER BY s.transDate DESC");
    int programRows = 0, plainRows = 0;
    auto [program, plain] = medianMsInTurn(
        21,
        [&](int) {
            list.member()->clear();
            list.refreshList();
            programRows = list.grid->rowCount() - 1;
        },
        [&](int) {
            sqlite3_bind_int64(*day, 1, from.stamp);
            sqlite3_bind_int64(*day, 2, to.stamp);
            plainRows = fillFromPlain(plainGrid, day, saleCells);
        });
    std::printf("  the last day: %d sales (plain %d)\n", programRows, plainRows);
    print("single-sale list of a day", program, plain);
    Comparison::printAlone("  goal for the list of a day", program, 50);

    Plain byNumber(db.handle(),
        std::string(listedSales)
            + "WHERE s.member IN (SELECT _oid FROM Member WHERE instr(id, ?)>0) ORDER BY s._oid");
    struct Filter {
        const char* what;
        std::string text;
    };
    // The member with the most sales of the newest ten years, the same at every size.
    dbQuery busiest;
    busiest = "SELECT m.id FROM Sale s JOIN Member m ON m._oid=s.member WHERE s._oid>=",
    int64_t(BusyYears::newestOid(BusyYears::sales, 0)), "GROUP BY s.member ORDER BY count(*) DESC LIMIT 1";
    const Filter filters[] = { { "the busiest member's whole number", db.selectRow(busiest).text(0) },
        { "a number part held by ten members", BusyYears::memberNumber(400).substr(0, 5) } };
    for (const Filter& filter : filters) {
        list.member()->setText(QString::fromStdString(filter.text));
        std::tie(program, plain) = medianMsInTurn(
            21,
            [&](int) {
                list.refreshList();
                programRows = list.grid->rowCount() - 1;
            },
            [&](int) {
                sqlite3_bind_text(*byNumber, 1, filter.text.c_str(), -1, SQLITE_STATIC);
                plainRows = fillFromPlain(plainGrid, byNumber, saleCells);
            });
        std::printf("  \"%s\": %d sales (plain %d)\n", filter.text.c_str(), programRows, plainRows);
        print(std::string("single-sale list by member number: ") + filter.what, program, plain);
        Comparison::printAlone("  goal for the member list", program, 50);
    }
    compareDeclinedList<TSaleListForm>(db, 21, "single-sale list", "Sale", manyMembersNumbers());
}

// The F5 booking after OK: the window fills the record, the sale is inserted, its member earns the
// points and the last visit, and the commit is durable.
void booking(KesraDatabase& db)
{
    const dbReference<Member> member(BusyYears::newestOid(BusyYears::members, 4321));
    const dbReference<Service> service(1);
    TSaleForm form(TakingsMode::newRecord);
    form.prepareSale(member);
    form.applyService(service);
    sqlite3* h = db.handle();
    Plain fee(h, "SELECT fixed, ratio FROM Payment WHERE _oid=?");
    Plain addSale(h,
        "INSERT INTO Sale "
        "(member,transDate,description,price,payment,paymentCost,service,minute,refNo,discount,"
        "employee,invoiceNo,discountUse,markRate,receive) VALUES (?,?,?,?,?,?,?,?,'',0,0,?,0,?,?)");
    Plain readMember(h, "SELECT mark, halfYearMark FROM Member WHERE _oid=?");
    Plain changeMember(h, "UPDATE Member SET mark=?, halfYearMark=?, visitDate=? WHERE _oid=?");
    const int64_t payment = 1;
    const auto [program, plain] = medianMsInTurn(
        51,
        [&](int) {
            bookSale([&form](Sale& sale) { form.readSale(sale); });
            db.commit();
        },
        [&](int run) {
            const int64_t now = dbDateTime::current().stamp;
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(*fee, 1, payment);
            const double cost
                = fee.row() ? sqlite3_column_int(*fee, 0) + sqlite3_column_double(*fee, 1) * 600 * 0.01 : 0;
            fee.done();
            sqlite3_bind_int64(*addSale, 1, member.getOid());
            sqlite3_bind_int64(*addSale, 2, now);
            sqlite3_bind_text(*addSale, 3, "面部 日間", -1, SQLITE_STATIC);
            sqlite3_bind_double(*addSale, 4, 600);
            sqlite3_bind_int64(*addSale, 5, payment);
            sqlite3_bind_double(*addSale, 6, cost);
            sqlite3_bind_int64(*addSale, 7, service.getOid());
            sqlite3_bind_int64(*addSale, 8, 60);
            sqlite3_bind_int64(*addSale, 9, 300001 + run);
            sqlite3_bind_int64(*addSale, 10, 1);
            sqlite3_bind_double(*addSale, 11, 600);
            addSale.row();
            addSale.done();
            sqlite3_bind_int64(*readMember, 1, member.getOid());
            double mark = 0, half = 0;
            if (readMember.row()) {
                mark = sqlite3_column_double(*readMember, 0);
                half = sqlite3_column_double(*readMember, 1);
            }
            readMember.done();
            sqlite3_bind_double(*changeMember, 1, mark + 600);
            sqlite3_bind_double(*changeMember, 2, half + 600);
            sqlite3_bind_int64(*changeMember, 3, now);
            sqlite3_bind_int64(*changeMember, 4, member.getOid());
            changeMember.row();
            changeMember.done();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        });
    print("single-sale booking to a durable commit", program, plain);
    Comparison::printAlone("  goal for the booking", program, 50);
}

// The sale window prepared for a member: the member's number, name and VIP mark and the next
// invoice number, beside plain SQLite reading the same into the same boxes of another sale window.
void preparing(KesraDatabase& db)
{
    const dbReference<Member> member(BusyYears::newestOid(BusyYears::members, 4321));
    TSaleForm form(TakingsMode::newRecord), plainForm(TakingsMode::newRecord);
    auto* number = plainForm.findChild<TALEdit*>("member");
    auto* name = plainForm.findChild<TALEdit*>("memberName");
    auto* vip = plainForm.findChild<QWidget*>("vip");
    auto* invoice = plainForm.findChild<TALEdit*>("invoiceNo");
    Plain largest(db.handle(), "SELECT max(invoiceNo) FROM Sale");
    Plain memberRow(db.handle(), "SELECT id, chinese, vip FROM Member WHERE _oid=?");
    const auto [program, plain] = medianMsInTurn(
        201, [&](int) { form.prepareSale(member); },
        [&](int) {
            sqlite3_bind_int64(*memberRow, 1, member.getOid());
            memberRow.row();
            number->setText(memberRow.text(0));
            name->setText(memberRow.text(1));
            vip->setVisible(sqlite3_column_int(*memberRow, 2) != 0);
            memberRow.done();
            largest.row();
            invoice->setText(QString::number(sqlite3_column_int64(*largest, 0) + 1));
            largest.done();
        });
    print("sale window prepared for a member (with the next invoice number)", program, plain);
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    const dbDateTime lastDay = BusyYears::newestOf(mainDatabase, "Sale");
    setCurrentTimeForTesting(lastDay.stamp);
    BusyYears::readOnce(mainDatabase, { "SELECT count(*), sum(price) FROM Sale" });
    lists(mainDatabase, lastDay);
    preparing(mainDatabase);
    booking(mainDatabase);
    return 0;
}
