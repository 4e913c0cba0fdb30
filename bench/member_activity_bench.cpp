// The member activity window on ten busy years, for a member given 2,000 records: building the
// window, loading the member (its lists, the half-year points recomputed and committed), selecting the
// purchase with 200 uses, the half-year and year points and the one-only discount check; each beside plain
// SQLite doing the same work on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "members/PointsRule.h"
#include "members/TMemberActivityForm.h"
#include "packages/DiscountUses.h"
#include "platform/StringGrid.h"

#include <memory>
#include <string>
#include <vector>

using Comparison::print;

namespace {

constexpr int purchases = 300;
constexpr int usesOfTheBigPurchase = 200;
constexpr int otherUses = 500;
constexpr int sales = 500;
constexpr int productSales = 300;
constexpr int paidFromTheBigPurchase = 50;
constexpr int discountUses = 100;
constexpr int beautyUses = 100;

struct BusyMember {
    dbReference<Member> member;
    dbReference<PackageBuy> bigPurchase;
};

// Gives the first member of the data 2,000 records of every kind over the last years, among them
// a cash purchase "BIG" with 200 uses and 50 product sales paid from it.
BusyMember makeBusyMember()
{
    dbCursor<Member> members;
    dbQuery first;
    first = "id=", BusyYears::memberNumber(0);
    members.select(first);
    BusyMember busy { members.currentId(), {} };
    const int64_t now = dbDateTime::current().stamp;
    auto when = [now](int i) { return dbDateTime(now - int64_t(i) * 4 * 3600); };
    std::vector<std::string> numbers;
    for (int i = 0; i < purchases; ++i)
        numbers.push_back(i == 0 ? "BIG" : "X" + std::to_string(i));
    for (int i = 0; i < purchases; ++i) {
        PackageBuy p;
        p.member = busy.member;
        p.transDate = when(3000 + i);
        p.id = numbers[i].c_str();
        p.description = "現金套票";
        p.price = 1000;
        p.priceLeft = 500;
        p.markRate = 1;
        p.expireDate = dbDateTime(now + 86400LL * 365);
        const dbReference<PackageBuy> ref = insert(p);
        if (i == 0)
            busy.bigPurchase = ref;
    }
    for (int i = 0; i < usesOfTheBigPurchase + otherUses; ++i) {
        PackageUse u;
        u.member = busy.member;
        u.transDate = when(i * 2);
        u.id = i < usesOfTheBigPurchase ? "BIG" : numbers[1 + i % (purchases - 1)].c_str();
        u.price = 10;
        u.user = "A";
        insert(u);
    }
    for (int i = 0; i < sales; ++i) {
        Sale s;
        s.member = busy.member;
        s.transDate = when(i * 3);
        s.description = "面部護理";
        s.price = 300;
        s.minute = 60;
        s.invoiceNo = 900000 + i;
        s.markRate = 1;
        insert(s);
    }
    for (int i = 0; i < productSales; ++i) {
        ProductSale s;
        s.member = busy.member;
        s.transDate = when(i * 5 + 1);
        s.price = 120;
        s.quantity = 2;
        s.invoiceNo = 900000 + i;
        s.markRate = 1;
        if (i < paidFromTheBigPurchase) {
            s.packageBuy = busy.bigPurchase;
            s.user = busy.member;
        }
        insert(s);
    }
    dbCursor<Discount> discounts;
    discounts.select();
    for (int i = 0; i < discountUses; ++i) {
        DiscountUse u;
        u.member = busy.member;
        u.transDate = when(i * 7);
        u.discount = discounts.currentId();
        insert(u);
    }
    dbCursor<Beauty> goods;
    goods.select();
    for (int i = 0; i < beautyUses; ++i) {
        BeautyUse u;
        u.member = busy.member;
        u.beauty = goods.currentId();
        u.transDate = when(i * 11);
        insert(u);
    }
    mainDatabase.commit();
    return busy;
}

QString dateOf(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(s, column))));
}

// Plain SQLite's points of a member's earning records whose dates satisfy `dates` (?2 and ?3 the
// moments): each table read through its index of the member's records.
class PlainPoints {
public:
    PlainPoints(sqlite3* h, const std::string& dates)
        : sums { { h,
                     "SELECT total(markRate*price) FROM PackageBuy INDEXED BY idx_PackageBuy_member_id WHERE "
                     "member=?1 AND isShare=0 AND "
                         + dates },
            { h,
                "SELECT total(markRate*price) FROM Sale INDEXED BY idx_Sale_member WHERE member=?1 AND "
                    + dates },
            { h,
                "SELECT total(markRate*price) FROM ProductSale INDEXED BY idx_ProductSale_member WHERE "
                "member=?1 "
                "AND packageBuy=0 AND "
                    + dates } }
    {
    }

    double of(oid_t who, int64_t from, int64_t to = 0)
    {
        double points = 0;
        for (Plain& sum : sums) {
            sqlite3_bind_int64(*sum, 1, int64_t(who));
            sqlite3_bind_int64(*sum, 2, from);
            if (sqlite3_bind_parameter_count(*sum) >= 3)
                sqlite3_bind_int64(*sum, 3, to);
            sum.row();
            points += sqlite3_column_double(*sum, 0);
            sum.done();
        }
        return points;
    }

private:
    Plain sums[3];
};

// Plain SQLite's side of the window: the same rows read with joins and put into grids as texts.
class PlainActivity {
public:
    explicit PlainActivity(sqlite3* h)
        : half(h, "transDate>?2")
        , store(h, "UPDATE Member SET halfYearMark=? WHERE _oid=?")
        , member(h,
              "SELECT id, english, chinese, hkid, remark, mark, vip, visitDate, renewDate FROM Member WHERE "
              "_oid=?")
        , buys(h,
              "SELECT p._oid, p.transDate, p.id, c.name, p.service, p.description, p.isShare, p.minute, "
              "p.price, "
              "p.minuteLeft, p.priceLeft FROM PackageBuy p LEFT JOIN Service s ON s._oid=p.service "
              "LEFT JOIN ServiceCategory c ON c._oid=s.category WHERE p.member=? ORDER BY p.transDate DESC")
        , uses(h,
              "SELECT u._oid, u.transDate, c.name, u.service, e.name, u.user, u.minute, u.price FROM "
              "PackageUse u "
              "LEFT JOIN Service s ON s._oid=u.service LEFT JOIN ServiceCategory c ON c._oid=s.category "
              "LEFT JOIN Employee e ON e._oid=u.employee WHERE u.member=? AND u.id=? ORDER BY u.transDate "
              "DESC")
        , paid(h,
              "SELECT ps._oid, ps.transDate, ps.invoiceNo, e.name, m.id, ps.quantity, ps.price FROM "
              "ProductSale ps "
              "LEFT JOIN Employee e ON e._oid=ps.employee LEFT JOIN Member m ON m._oid=ps.user "
              "WHERE ps.packageBuy=? ORDER BY ps.transDate DESC")
        , saleRows(h,
              "SELECT s._oid, s.transDate, s.invoiceNo, s.description, d.name, e.name, s.minute, s.price "
              "FROM Sale s "
              "LEFT JOIN DiscountUse du ON du._oid=s.discountUse LEFT JOIN Discount d ON d._oid=du.discount "
              "LEFT JOIN Employee e ON e._oid=s.employee WHERE s.member=? ORDER BY s.transDate DESC")
        , productRows(h,
              "SELECT s._oid, s.transDate, s.invoiceNo, e.name, d.name, s.price FROM ProductSale s "
              "LEFT JOIN DiscountUse du ON du._oid=s.discountUse LEFT JOIN Discount d ON d._oid=du.discount "
              "LEFT JOIN Employee e ON e._oid=s.employee WHERE s.member=? ORDER BY s.transDate DESC")
        , discountRows(h,
              "SELECT u._oid, u.transDate, coalesce(d.name, u.description), d.markUse, "
              "(SELECT id FROM PackageBuy WHERE discountUse=u._oid ORDER BY _oid LIMIT 1), "
              "(SELECT invoiceNo FROM Sale WHERE discountUse=u._oid ORDER BY _oid LIMIT 1), "
              "(SELECT invoiceNo FROM ProductSale WHERE discountUse=u._oid ORDER BY _oid LIMIT 1) "
              "FROM DiscountUse u LEFT JOIN Discount d ON d._oid=u.discount WHERE u.member=? "
              "ORDER BY u.transDate DESC")
        , beautyRows(h,
              "SELECT b._oid, b.transDate, g.name, b.complete FROM BeautyUse b LEFT JOIN Beauty g ON "
              "g._oid=b.beauty WHERE b.member=? ORDER BY b.transDate DESC")
        , db(h)
    {
        for (StringGrid* grid : { &buyGrid, &useGrid, &saleGrid, &productGrid, &discountGrid, &beautyGrid })
            grid->setColCount(10);
    }

    void open(oid_t who)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const double halfYear = half.of(who, halfYearStart(dbDateTime::current()).stamp);
        sqlite3_bind_double(*store, 1, halfYear);
        sqlite3_bind_int64(*store, 2, int64_t(who));
        store.row();
        store.done();
        sqlite3_bind_int64(*member, 1, int64_t(who));
        member.row();
        texts.clear();
        for (int c = 0; c < 5; ++c)
            texts << member.text(c);
        const double mark = sqlite3_column_double(*member, 5);
        texts << formatMoney(mark) << formatMoney(halfYear) << dateOf(*member, 7) << dateOf(*member, 8);
        member.done();

        fill(buyGrid, buys, who, [this](Plain& r) {
            return QStringList { r.text(0), dateOf(*r, 1), r.text(2),
                sqlite3_column_int64(*r, 4) ? r.text(3) : QStringLiteral("任何服務"), r.text(5),
                sqlite3_column_int(*r, 6) ? QStringLiteral("是") : QStringLiteral("否"), r.text(7),
                formatMoney(sqlite3_column_double(*r, 8)), r.text(9),
                formatMoney(sqlite3_column_double(*r, 10)) };
        });
        if (buyGrid.rowCount() > 1)
            listUses(who, buyGrid.cells(0, 1).toLongLong(), buyGrid.cells(2, 1));
        fill(saleGrid, saleRows, who, [](Plain& r) {
            return QStringList { r.text(0), dateOf(*r, 1), r.text(2), r.text(3), r.text(4), r.text(5),
                r.text(6), formatMoney(sqlite3_column_double(*r, 7)) };
        });
        fill(productGrid, productRows, who, [](Plain& r) {
            return QStringList { r.text(0), dateOf(*r, 1), r.text(2), r.text(3), r.text(4),
                formatMoney(sqlite3_column_double(*r, 5)) };
        });
        double used = 0;
        fill(discountGrid, discountRows, who, [&used](Plain& r) {
            used += sqlite3_column_double(*r, 3);
            QString source;
            if (sqlite3_column_type(*r, 4) != SQLITE_NULL)
                source = QStringLiteral("購買套票編號: ") + r.text(4);
            else if (sqlite3_column_type(*r, 5) != SQLITE_NULL)
                source = QStringLiteral("單次銷售編號: ") + r.text(5);
            else if (sqlite3_column_type(*r, 6) != SQLITE_NULL)
                source = QStringLiteral("銷售貨品編號: ") + r.text(6);
            return QStringList { r.text(0), dateOf(*r, 1), r.text(2), source };
        });
        texts << formatMoney(mark - used);
        fill(beautyGrid, beautyRows, who, [](Plain& r) {
            return QStringList { r.text(0), dateOf(*r, 1), r.text(2),
                sqlite3_column_int(*r, 3) ? QStringLiteral("是") : QStringLiteral("否") };
        });
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    void listUses(oid_t who, oid_t purchase, const QString& number)
    {
        QList<QStringList> rows;
        const std::string id = number.toStdString();
        sqlite3_bind_int64(*uses, 1, int64_t(who));
        sqlite3_bind_text(*uses, 2, id.c_str(), -1, SQLITE_STATIC);
        while (uses.row())
            rows << QStringList { uses.text(0), dateOf(*uses, 1), QStringLiteral("服務套票"),
                sqlite3_column_int64(*uses, 3) ? uses.text(2) : QStringLiteral("任何服務"), uses.text(4),
                uses.text(5), uses.text(6), formatMoney(sqlite3_column_double(*uses, 7)), uses.text(1) };
        uses.done();
        sqlite3_bind_int64(*paid, 1, int64_t(purchase));
        while (paid.row()) {
            const int64_t time = sqlite3_column_int64(*paid, 1);
            qsizetype at = 0;
            while (at < rows.size() && rows[at][8].toLongLong() >= time)
                ++at;
            rows.insert(at,
                QStringList { paid.text(0), dateOf(*paid, 1), QStringLiteral("貨品銷售"),
                    QStringLiteral("銷售編號: ") + paid.text(2), paid.text(3), paid.text(4), paid.text(5),
                    formatMoney(sqlite3_column_double(*paid, 6)), paid.text(1) });
        }
        paid.done();
        useGrid.clearRows();
        useGrid.setRowCount(int(rows.size()) + 1);
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < rows[row].size(); ++col)
                useGrid.setCell(col, row + 1, rows[row][col]);
    }

    StringGrid buyGrid, useGrid, saleGrid, productGrid, discountGrid, beautyGrid;

private:
    template <class Row> void fill(StringGrid& grid, Plain& rows, oid_t who, Row texts)
    {
        grid.clearRows();
        sqlite3_bind_int64(*rows, 1, int64_t(who));
        for (int row = 1; rows.row(); ++row) {
            grid.setRowCount(row + 1);
            const QStringList cells = texts(rows);
            for (int col = 0; col < cells.size(); ++col)
                grid.setCell(col, row, cells[col]);
        }
        rows.done();
    }

    PlainPoints half;
    Plain store, member, buys, uses, paid, saleRows, productRows, discountRows, beautyRows;
    sqlite3* db;
    QStringList texts;
};

// Prints a figure beside plain SQLite's, and says so when the two answers differ.
void compareAnswers(
    const std::string& what, const std::pair<double, double>& times, double program, double plain)
{
    if (!sameReal(program, plain))
        std::printf("  ANSWERS DIFFER: %.2f and %.2f\n", program, plain);
    print(what, times.first, times.second);
}

// The half-year points of the activity window, the year points of the renewal window and the
// one-only discount check (for a discount the member never had), each beside plain SQLite reading
// the member's records through the member's index.
void pointsAndDiscountCheck(dbReference<Member> member)
{
    sqlite3* h = mainDatabase.handle();
    const oid_t who = member.getOid();
    const dbDateTime now = dbDateTime::current();
    PlainPoints halfPlain(h, "transDate>?2"), yearPlain(h, "transDate>=?2 AND transDate<=?3");
    double program = 0, plain = 0;
    compareAnswers("half-year points (activity window)",
        Comparison::medianMsInTurn(
            201, [&](int) { program = halfYearPoints(member, now); },
            [&](int) { plain = halfPlain.of(who, halfYearStart(now).stamp); }),
        program, plain);
    compareAnswers("year points (renewal window)",
        Comparison::medianMsInTurn(
            201, [&](int) { program = oneYearPoints(member, now); },
            [&](int) { plain = yearPlain.of(who, yearStart(now).stamp, todayStart(now).stamp); }),
        program, plain);

    dbCursor<Discount> discounts;
    discounts.select();
    discounts.gotoLast();
    const dbReference<Discount> unused = discounts.currentId();
    Plain used(h,
        "SELECT 1 FROM DiscountUse INDEXED BY idx_DiscountUse_member WHERE member=?1 AND discount=?2 LIMIT "
        "1");
    bool programUsed = false, plainUsed = false;
    compareAnswers("one-only discount check",
        Comparison::medianMsInTurn(
            201, [&](int) { programUsed = memberHasUsedDiscount(member, unused); },
            [&](int) {
                sqlite3_bind_int64(*used, 1, int64_t(who));
                sqlite3_bind_int64(*used, 2, int64_t(unused.getOid()));
                plainUsed = used.row();
                used.done();
            }),
        programUsed, plainUsed);
    mainDatabase.commit();
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    const BusyMember busy = makeBusyMember();
    PlainActivity plain(mainDatabase.handle());
    const oid_t who = busy.member.getOid();

    const double buildMs = Comparison::medianMs(21, [](int) { TMemberActivityForm form; });
    Comparison::printAlone("building the activity window", buildMs, 50);
    // Windows built beforehand, one for each run.
    std::vector<std::unique_ptr<TMemberActivityForm>> forms;
    for (int run = 0; run < 21; ++run)
        forms.push_back(std::make_unique<TMemberActivityForm>());
    int rows = 0;
    const auto [openMs, plainOpenMs] = Comparison::medianMsInTurn(
        21,
        [&](int run) {
            TMemberActivityForm& form = *forms[size_t(run)];
            form.loadMemberActivity(busy.member);
            rows = 0;
            for (const StringGrid* grid : { form.packageBuyGrid(), form.saleGrid(), form.productSaleGrid(),
                     form.discountUseGrid(), form.beautyUseGrid() })
                rows += grid->rowCount() - 1;
        },
        [&](int) { plain.open(who); });
    print("loading the activity window (" + std::to_string(rows) + " rows listed, points committed)", openMs,
        plainOpenMs);
    Comparison::printAlone("  goal for building and loading", buildMs + openMs, 50);

    TMemberActivityForm form;
    form.loadMemberActivity(busy.member);
    int bigRow = 1;
    while (form.packageBuyGrid()->cells(2, bigRow) != QStringLiteral("BIG"))
        ++bigRow;
    const auto [selectMs, plainSelectMs] = Comparison::medianMsInTurn(
        51, [&](int) { form.packageBuyGridSelectCell(bigRow); },
        [&](int) { plain.listUses(who, busy.bigPurchase.getOid(), QStringLiteral("BIG")); });
    print("selecting the purchase with " + std::to_string(form.packageUseGrid()->rowCount() - 1)
            + " uses and paid sales",
        selectMs, plainSelectMs);
    Comparison::printAlone("  goal", selectMs, 50);

    pointsAndDiscountCheck(busy.member);
    return 0;
}
