// The database layer beside plain SQLite (C API, prepared statements, the same connection and so the
// same schema and pragmas) on ten busy years: a member by number, search pages with their count and
// package checks, a booking, sums, and a bulk insert.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/MemberSearch.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

using Comparison::medianMs;
using Comparison::print;

namespace {

// What a program on plain SQLite keeps of a member read from its statement: every column.
struct PlainMember {
    std::string texts[14];
    int64_t numbers[12];
};

const char* const memberColumns
    = "id,english,chinese,sex,birthDay,birthMonth,birthYear,hkid,address1,address2,"
      "address3,homeTel,officeTel,mobile,email,applyDate,company,remark,upgradeDate,"
      "renewDate,vip,halfYearMark,mark,visitDate,pbExpireDate,priceLeft";

void readMember(sqlite3_stmt* stmt, int first, PlainMember& m)
{
    int text = 0, number = 0;
    for (int c = first; c < first + 26; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
            m.texts[text++ % 14].assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                size_t(sqlite3_column_bytes(stmt, c)));
        else
            m.numbers[number++ % 12] = sqlite3_column_int64(stmt, c);
    }
}

void memberById(KesraDatabase& db, int runs)
{
    std::mt19937 random(7);
    std::vector<std::string> numbers;
    for (int i = 0; i < 1000; ++i)
        numbers.push_back(BusyYears::memberNumber(int(random() % BusyYears::members)));
    const double program = medianMs(runs, [&](int) {
        for (const std::string& number : numbers) {
            dbQuery q;
            q = "id=", number;
            dbCursor<Member> member;
            member.select(q);
            benchmark::DoNotOptimize(member->english);
        }
    });
    Plain select(db.handle(), std::string("SELECT ") + memberColumns + " FROM Member WHERE id=?");
    PlainMember m;
    const double plain = medianMs(runs, [&](int) {
        for (const std::string& number : numbers) {
            sqlite3_bind_text(*select, 1, number.c_str(), int(number.size()), SQLITE_STATIC);
            if (select.row())
                readMember(*select, 0, m);
            select.done();
        }
    });
    print("member by number (1000 lookups)", program, plain);
}

struct Search {
    const char* name;
    MemberSearchTexts texts;
    int offset;
};

// One page of 100 members with the count and each shown member's usable-package check, by the main
// window's query; plain SQLite runs the same condition and order.
void searchPage(KesraDatabase& db, const Search& search, int runs)
{
    const dbDateTime now = dbDateTime::current();
    const dbQuery query = memberSearchQuery(search.texts);
    int shownProgram = 0, shownPlain = 0;
    const double program = medianMs(runs, [&](int) {
        KesraCursor<Member> members;
        const int total = members.select(query);
        benchmark::DoNotOptimize(total);
        shownProgram = 0;
        dbQuery usable;
        for (Member* m = members.at(search.offset); m && shownProgram < 100; m = members.next()) {
            setUsablePackagesQuery(usable, members.currentId(), now);
            benchmark::DoNotOptimize(m->english);
            benchmark::DoNotOptimize(recordExists<PackageBuy>(usable));
            ++shownProgram;
        }
        db.commit();
    });
    // Every value of a member search is the one searched text.
    std::string condition = query.text();
    for (size_t at = condition.find('?'); at != std::string::npos; at = condition.find('?', at + 2))
        condition.replace(at, 1, "?1");
    const size_t order = condition.rfind("order by");
    const std::string test = condition.substr(0, order);
    const std::string where = test.empty() ? "" : " WHERE " + test;
    const std::string value = query.values().empty() ? "" : std::get<std::string>(query.values().front());
    Plain count(db.handle(), "SELECT count(*) FROM Member" + where);
    Plain page(db.handle(),
        std::string("SELECT _oid,") + memberColumns + " FROM Member" + where + " " + condition.substr(order)
            + " LIMIT 100 OFFSET ?2");
    Plain usable(db.handle(),
        "SELECT 1 FROM PackageBuy WHERE member=?1 AND (priceLeft>0 OR minuteLeft>0) AND expireDate>?2 LIMIT "
        "1");
    PlainMember m;
    const double plain = medianMs(runs, [&](int) {
        if (!value.empty()) {
            sqlite3_bind_text(*count, 1, value.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(*page, 1, value.c_str(), -1, SQLITE_STATIC);
        }
        count.row();
        benchmark::DoNotOptimize(sqlite3_column_int64(*count, 0));
        count.done();
        sqlite3_bind_int64(*page, 2, search.offset);
        shownPlain = 0;
        while (page.row()) {
            readMember(*page, 1, m);
            sqlite3_bind_int64(*usable, 1, sqlite3_column_int64(*page, 0));
            sqlite3_bind_int64(*usable, 2, now.stamp);
            benchmark::DoNotOptimize(usable.row());
            usable.done();
            ++shownPlain;
        }
        page.done();
    });
    if (shownProgram != shownPlain)
        std::printf("  rows differ: %d and %d\n", shownProgram, shownPlain);
    print(std::string("search page: ") + search.name, program, plain);
    Comparison::printAlone(std::string("  goal for ") + search.name, program, 20);
}

void booking(KesraDatabase& db, int runs)
{
    std::mt19937 random(3);
    const int64_t now = dbDateTime::current().stamp;
    auto someBuy = [&] {
        return BusyYears::newestOid(BusyYears::packageBuys, int(random() % BusyYears::packageBuys));
    };
    auto program = [&](int) {
        dbCursor<PackageBuy> buy(dbCursorForUpdate);
        if (!buy.at(dbReference<PackageBuy>(someBuy())))
            return;
        PackageUse use;
        use.transDate = dbDateTime(now);
        use.id = buy->id;
        use.member = buy->member;
        use.price = 100;
        use.minute = 30;
        insert(use);
        buy->priceLeft -= 100;
        buy->priceValue -= 100;
        buy.update();
        dbCursor<Member> member(dbCursorForUpdate);
        member.at(buy->member);
        member->visitDate = dbDateTime(now);
        member.update();
        db.commit();
    };
    sqlite3* h = db.handle();
    Plain readBuy(h, "SELECT member,id,priceLeft,priceValue FROM PackageBuy WHERE _oid=?");
    Plain addUse(h,
        "INSERT INTO PackageUse (employee,transDate,id,price,minute,member,user,remark,service,"
        "priceValue) VALUES (0,?,?,100,30,?,'','',0,0)");
    Plain changeBuy(h, "UPDATE PackageBuy SET priceLeft=?,priceValue=? WHERE _oid=?");
    Plain readMember(h, std::string("SELECT ") + memberColumns + " FROM Member WHERE _oid=?");
    Plain changeMember(h, "UPDATE Member SET visitDate=? WHERE _oid=?");
    PlainMember m;
    auto plain = [&](int) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        const oid_t buy = someBuy();
        sqlite3_bind_int64(*readBuy, 1, buy);
        if (!readBuy.row()) {
            readBuy.done();
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        const int64_t member = sqlite3_column_int64(*readBuy, 0);
        const std::string id = reinterpret_cast<const char*>(sqlite3_column_text(*readBuy, 1));
        const double left = sqlite3_column_double(*readBuy, 2), value = sqlite3_column_double(*readBuy, 3);
        readBuy.done();
        sqlite3_bind_int64(*addUse, 1, now);
        sqlite3_bind_text(*addUse, 2, id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(*addUse, 3, member);
        addUse.row();
        addUse.done();
        sqlite3_bind_double(*changeBuy, 1, left - 100);
        sqlite3_bind_double(*changeBuy, 2, value - 100);
        sqlite3_bind_int64(*changeBuy, 3, buy);
        changeBuy.row();
        changeBuy.done();
        sqlite3_bind_int64(*readMember, 1, member);
        if (readMember.row())
            ::readMember(*readMember, 0, m);
        readMember.done();
        sqlite3_bind_int64(*changeMember, 1, now);
        sqlite3_bind_int64(*changeMember, 2, member);
        changeMember.row();
        changeMember.done();
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    };
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(runs, program, plain);
    print("booking: insert, two updates, durable commit", programMs, plainMs);
}

void sums(KesraDatabase& db, int runs)
{
    const int64_t now = dbDateTime::current().stamp;
    struct Sum {
        const char* name;
        const char* head; // the statement up to its one value, if any
        int64_t since; // the value: a time before now, or -1 for none
        const char* tail;
        int column; // the summed column
        bool goal; // a sum over a whole large table, with the goal of 40 ms
    };
    const Sum all[] = {
        { "sum of balances, 150,000 package purchases", "SELECT sum(priceLeft), count(*) FROM PackageBuy", -1,
            "", 0, true },
        { "sum of usable balances (expiry after now)",
            "SELECT sum(priceLeft), count(*) FROM PackageBuy WHERE expireDate>", 0, "", 0, false },
        { "sum over 300,000 single sales", "SELECT sum(price), count(*) FROM Sale", -1, "", 0, true },
        { "a year's sales by month (GROUP BY)",
            "SELECT transDate/2592000, sum(price), count(*) FROM Sale WHERE transDate>", 365 * 86400,
            "GROUP BY 1", 1, false },
    };
    for (const Sum& sum : all) {
        dbQuery q;
        if (sum.since < 0)
            q = sum.head;
        else
            q = sum.head, dbDateTime(now - sum.since), sum.tail;
        double total = 0;
        const double program = medianMs(runs, [&](int) {
            total = 0;
            for (const dbRow& row : db.selectRows(q))
                total += row.real(sum.column);
        });
        std::string sql = q.text();
        Plain plainSum(db.handle(), sql);
        double plainTotal = 0;
        const double plain = medianMs(runs, [&](int) {
            if (sum.since >= 0)
                sqlite3_bind_int64(*plainSum, 1, now - sum.since);
            plainTotal = 0;
            while (plainSum.row())
                plainTotal += sqlite3_column_double(*plainSum, sum.column);
            plainSum.done();
        });
        if (total != plainTotal)
            std::printf("  sums differ: %f and %f\n", total, plainTotal);
        print(sum.name, program, plain);
        if (sum.goal)
            Comparison::printAlone(std::string("  goal for ") + sum.name, program, 40);
    }
}

void bulkInsert()
{
    constexpr int rows = 400000;
    QTemporaryDir plainFolder, bareFolder, programFolder;
    KesraDatabase plainDb, bareDb, programDb;
    plainDb.rootPath = plainFolder.path().toStdString();
    bareDb.rootPath = bareFolder.path().toStdString();
    programDb.rootPath = programFolder.path().toStdString();
    plainDb.open("Orvalis"); // the same schema, made by the layer
    bareDb.open("Orvalis");
    bareDb.execute("DROP INDEX idx_PackageUse_transDate");
    programDb.open("Orvalis"); // opened last: insert() writes here
    const double program = medianMs(1, [&](int) {
        for (int i = 0; i < rows; ++i) {
            PackageUse use;
            use.transDate = dbDateTime(1600000000 + i);
            use.id = "12";
            use.member = dbReference<Member>(1 + i % 50000);
            use.user = "A01234";
            use.price = 100 + i % 300;
            use.minute = 60;
            insert(use);
        }
        programDb.commit();
    });
    auto plainInsert = [](sqlite3* h) {
        Plain add(h,
            "INSERT INTO PackageUse (employee,transDate,id,price,minute,member,user,remark,service,"
            "priceValue) VALUES (?,?,?,?,?,?,?,?,?,?)");
        return medianMs(1, [&](int) {
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 0; i < rows; ++i) {
                sqlite3_bind_int64(*add, 1, 0);
                sqlite3_bind_int64(*add, 2, 1600000000 + i);
                sqlite3_bind_text(*add, 3, "12", -1, SQLITE_STATIC);
                sqlite3_bind_double(*add, 4, 100 + i % 300);
                sqlite3_bind_int64(*add, 5, 60);
                sqlite3_bind_int64(*add, 6, 1 + i % 50000);
                sqlite3_bind_text(*add, 7, "A01234", -1, SQLITE_STATIC);
                sqlite3_bind_text(*add, 8, "", -1, SQLITE_STATIC);
                sqlite3_bind_int64(*add, 9, 0);
                sqlite3_bind_double(*add, 10, 0);
                add.row();
                add.done();
            }
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        });
    };
    const double plain = plainInsert(plainDb.handle());
    print("bulk insert of 400,000 package uses", program, plain);
    // What the transDate index costs an insert: plain SQLite on the same table without it.
    print("  plain, with the transDate index beside without it", plain, plainInsert(bareDb.handle()));
}

} // namespace

int main()
{
    setenv("TZ", "Asia/Hong_Kong", 0);
    const BusyYears::Copy copy;
    KesraDatabase db;
    db.rootPath = copy.folder();
    if (!db.open("Orvalis"))
        return 1;
    // Both sides run on a warm cache: the whole file is read once.
    BusyYears::readOnce(db, { "SELECT count(*), sum(length(english)) FROM Member" });
    memberById(db, 21);
    auto by = [](std::string MemberSearchTexts::*field, const char* text) {
        MemberSearchTexts texts;
        texts.*field = text;
        return texts;
    };
    const Search searches[] = {
        { "all members, page 1", {}, 0 },
        { "all members, page 251", {}, 25000 },
        { "number contains \"A012\"", by(&MemberSearchTexts::id, "A012"), 0 },
        { "English name contains \"CHAN\"", by(&MemberSearchTexts::english, "CHAN"), 0 },
        { "Chinese name contains \"陳\", page 20", by(&MemberSearchTexts::chinese, "陳"), 1900 },
        { "HKID contains \"A12\"", by(&MemberSearchTexts::hkid, "A12"), 0 },
        { "telephone contains \"9123\"", by(&MemberSearchTexts::tel, "9123"), 0 },
    };
    for (const Search& search : searches)
        searchPage(db, search, 21);
    sums(db, 11);
    booking(db, 51);
    db.close();
    bulkInsert();
    return 0;
}
