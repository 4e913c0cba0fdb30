// Package purchases on ten busy years: a booking from the purchase window's read to its durable
// commit, and the purchase list for a day, a month and a member-number filter; each beside plain
// SQLite doing the same work on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "packages/PackageBuys.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageBuyListForm.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <array>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using Comparison::print;

namespace {

constexpr int64_t day = 86400;

const char* const purchaseColumns
    = "member,transDate,id,service,description,isShare,shareUser1,shareUser2,price,priceFree,minute,"
      "minuteFree,expireDate,payment,paymentCost,priceLeft,minuteLeft,priceValue,refNo,remark,discount,"
      "discountUse,markRate,invoiceNo,receive,employee,employee2";

// A member who comes often: one of the first thousand.
dbReference<Member> someMember(std::mt19937& random)
{
    return dbReference<Member>(BusyYears::newestOid(BusyYears::members, int(random() % 1000)));
}

void booking(KesraDatabase& db, int runs)
{
    std::mt19937 random(7);
    dbReference<Member> member = someMember(random);
    TPackageBuyForm form(TakingsMode::newRecord);
    TALEdit* id = form.findChild<TALEdit*>("id");
    TALEdit* price = form.findChild<TALEdit*>("price");
    auto prepare = [&](int run) {
        member = someMember(random);
        form.preparePackageBuy(member);
        id->setText(QStringLiteral("P%1").arg(run));
        price->setText(QStringLiteral("3000"));
    };
    auto program = [&](int) {
        bookPackageBuy(
            member, form.packageNumber(), [&form](PackageBuy& purchase) { form.readPackageBuy(purchase); });
        db.commit();
    };
    // Opening the window for a member: both number proposals.
    const double prepareMs = Comparison::medianMs(runs, [&](int run) {
        prepare(run);
        db.commit();
    });

    sqlite3* h = db.handle();
    Plain taken(h, "SELECT 1 FROM PackageBuy WHERE member=? AND id=? LIMIT 1");
    Plain fee(h, "SELECT fixed, ratio FROM Payment WHERE _oid=?");
    Plain add(h,
        std::string("INSERT INTO PackageBuy (") + purchaseColumns
            + ") VALUES (?,?,?,0,'現金套票',0,'','',?,0,0,0,?,?,?,?,0,?,'','',0,0,1,?,?,0,0)");
    Plain readMember(h, "SELECT mark, halfYearMark, pbExpireDate FROM Member WHERE _oid=?");
    Plain changeMember(
        h, "UPDATE Member SET mark=?, halfYearMark=?, pbExpireDate=?, visitDate=? WHERE _oid=?");
    // What a plain program reads to open its purchase window: the newest number and the highest invoice.
    Plain newest(h, "SELECT id FROM PackageBuy WHERE member=? ORDER BY transDate DESC LIMIT 1");
    Plain highestInvoice(h, "SELECT max(invoiceNo) FROM PackageBuy");
    auto plainPrepare = [&] {
        sqlite3_bind_int64(*newest, 1, someMember(random).getOid());
        newest.row();
        newest.done();
        highestInvoice.row();
        highestInvoice.done();
    };
    int plainRun = 0;
    auto plain = [&](int) {
        const int64_t now = dbDateTime::current().stamp;
        const int64_t expiry = now + 365 * day;
        const int64_t buyer = someMember(random).getOid();
        const std::string number = "Q" + std::to_string(plainRun++);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(*taken, 1, buyer);
        sqlite3_bind_text(*taken, 2, number.c_str(), -1, SQLITE_STATIC);
        const bool exists = taken.row();
        taken.done();
        if (exists) {
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        sqlite3_bind_int64(*fee, 1, 1);
        double cost = 0;
        if (fee.row())
            cost = sqlite3_column_double(*fee, 0) + sqlite3_column_double(*fee, 1) * 3000 * 0.01;
        fee.done();
        int i = 1;
        sqlite3_bind_int64(*add, i++, buyer);
        sqlite3_bind_int64(*add, i++, now);
        sqlite3_bind_text(*add, i++, number.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(*add, i++, 3000);
        sqlite3_bind_int64(*add, i++, expiry);
        sqlite3_bind_int64(*add, i++, 1);
        sqlite3_bind_double(*add, i++, cost);
        sqlite3_bind_double(*add, i++, 3000);
        sqlite3_bind_double(*add, i++, 3000);
        sqlite3_bind_int64(*add, i++, 1);
        sqlite3_bind_double(*add, i++, 3000);
        add.row();
        add.done();
        sqlite3_bind_int64(*readMember, 1, buyer);
        double mark = 0, halfYear = 0;
        int64_t latest = 0;
        if (readMember.row()) {
            mark = sqlite3_column_double(*readMember, 0);
            halfYear = sqlite3_column_double(*readMember, 1);
            latest = sqlite3_column_int64(*readMember, 2);
        }
        readMember.done();
        sqlite3_bind_double(*changeMember, 1, mark + 3000);
        sqlite3_bind_double(*changeMember, 2, halfYear + 3000);
        sqlite3_bind_int64(*changeMember, 3, std::max(latest, expiry));
        sqlite3_bind_int64(*changeMember, 4, now);
        sqlite3_bind_int64(*changeMember, 5, buyer);
        changeMember.row();
        changeMember.done();
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    };
    // In turn, so that both meet the same moments of the disk, and each first in every other round:
    // a commit that follows the other side's commit closely is the faster one. Each side opens its
    // window for each booking outside its timing.
    std::vector<double> programTimes, plainTimes;
    for (int run = 0; run < runs; ++run) {
        auto programRound = [&] {
            prepare(runs + run);
            db.commit();
            programTimes.push_back(Comparison::medianMs(1, program));
        };
        auto plainRound = [&] {
            plainPrepare();
            plainTimes.push_back(Comparison::medianMs(1, plain));
        };
        if (run % 2 == 0) {
            programRound();
            plainRound();
        } else {
            plainRound();
            programRound();
        }
    }
    auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double bookingMs = median(programTimes);
    print("booking: window read, purchase, points, durable commit", bookingMs, median(plainTimes));
    Comparison::printAlone("  goal for a booking", bookingMs, 50);
    Comparison::printAlone("opening the window for a member (number proposals)", prepareMs, 50);
}

// The purchase list's rows as plain SQLite reads them, put into a grid as the list puts them.
const char* const listRows
    = "SELECT p._oid, p.transDate, m.id, m.chinese, p.id, c.name, p.service, p.description, d.name, "
      "p.minute, "
      "p.invoiceNo, p.price, p.minuteLeft, p.priceLeft FROM PackageBuy p "
      "LEFT JOIN Member m ON m._oid=p.member LEFT JOIN Service s ON s._oid=p.service "
      "LEFT JOIN ServiceCategory c ON c._oid=s.category LEFT JOIN DiscountUse u ON u._oid=p.discountUse "
      "LEFT JOIN Discount d ON d._oid=u.discount ";

// A purchase row: its cells as the list shows them.
std::array<QString, 13> purchaseCells(Plain& rows)
{
    auto text = [&rows](int col) {
        const unsigned char* t = sqlite3_column_text(*rows, col);
        return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    };
    const bool member = sqlite3_column_type(*rows, 2) != SQLITE_NULL;
    const bool service = sqlite3_column_int64(*rows, 6) != 0;
    return { text(0), QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(*rows, 1)))), text(2),
        member ? text(3) : QStringLiteral("非會員"), text(4), service ? text(5) : QStringLiteral("任何服務"),
        text(7), text(8), text(9), formatMoney(sqlite3_column_double(*rows, 10)),
        formatMoney(sqlite3_column_double(*rows, 11)), text(12),
        formatMoney(sqlite3_column_double(*rows, 13)) };
}

void purchaseList(KesraDatabase& db, int runs)
{
    compareDatedList<TPackageBuyListForm>(db, runs, "purchase list",
        { listRows, "p", " ORDER BY p.id", 13,
            [](StringGrid& grid, Plain& rows) { return fillFromPlain(grid, rows, purchaseCells); } },
        dayMonthAndYear(), busyMemberNumbers());
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    // Both sides run on a warm cache: the purchases are read once.
    BusyYears::readOnce(
        mainDatabase, { "SELECT count(*), sum(length(description)), sum(price) FROM PackageBuy" });
    purchaseList(mainDatabase, 21);
    booking(mainDatabase, 51);
    return 0;
}
