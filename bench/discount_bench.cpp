// The discount-use list for one day and for a member-number search, and a member's points spent
// on discounts, over 50,000 members and 60,000 discount uses spread over ten years; each beside
// plain SQLite running the same query on the same file.
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "packages/DiscountUses.h"
#include "packages/TDiscountUseListForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int memberCount = 50000;
constexpr int useCount = 60000;
constexpr int discountCount = 200;
constexpr int days = 3653;
// One use in ten goes to one of the first hundred members, the shop's regulars.
constexpr int regulars = 100;
const std::string searchedNumber = "M00042";

dbDateTime firstDay()
{
    return makeDbDateTime(2015, 1, 1);
}

// The day the one-day list shows, in the middle of the ten years.
dbDateTime listedDay()
{
    return makeDbDateTime(2020, 6, 15, 12, 0);
}

struct DataFolder {
    QTemporaryDir folder;

    DataFolder()
    {
        mainDatabase.rootPath = folder.path().toStdString();
        mainDatabase.open("Orvalis");
        for (int i = 1; i <= memberCount; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "M%05d", i);
            Member member;
            member.id = id;
            member.chinese = "陳大文";
            member.mark = 1000;
            insert(member);
        }
        for (int i = 1; i <= discountCount; ++i) {
            const std::string name = "優惠" + std::to_string(i);
            Discount discount;
            discount.name = name.c_str();
            discount.markUse = i % 10;
            discount.fixed = i % 50;
            discount.ratio = int1(i % 30);
            insert(discount);
        }
        for (int i = 0; i < useCount; ++i) {
            DiscountUse use;
            const int member = i % 10 == 0 ? 1 + (i / 10) % regulars : 1 + int((i * 7919LL) % memberCount);
            use.member = dbReference<Member>(member);
            use.discount = dbReference<Discount>(i % 7 == 0 ? 0 : 1 + i % discountCount);
            use.description = i % 7 == 0 ? "店長優惠" : "";
            use.transDate
                = dbDateTime(firstDay().stamp + int64_t(i) * days * 86400 / useCount + (i * 37) % 36000);
            insert(use);
        }
        mainDatabase.commit();
    }
};

DataFolder& dataFolder()
{
    static DataFolder data;
    return data;
}

void DiscountUseListOfOneDay(benchmark::State& state)
{
    dataFolder();
    setCurrentTimeForTesting(listedDay().stamp);
    TDiscountUseListForm list;
    for (auto _ : state)
        list.refreshList();
    state.counters["rows"] = list.grid->rowCount() - 1;
    setCurrentTimeForTesting(-1);
}
BENCHMARK(DiscountUseListOfOneDay)->Unit(benchmark::kMillisecond);

void DiscountUseListOfAMemberNumber(benchmark::State& state)
{
    dataFolder();
    TDiscountUseListForm list;
    list.member()->setText(QString::fromStdString(searchedNumber));
    for (auto _ : state)
        list.refreshList();
    state.counters["rows"] = list.grid->rowCount() - 1;
}
BENCHMARK(DiscountUseListOfAMemberNumber)->Unit(benchmark::kMillisecond);

void PointsSpentByAMember(benchmark::State& state)
{
    dataFolder();
    const dbReference<Member> regular(42);
    double sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = memberMarkUse(regular));
    state.counters["points"] = sum;
}
BENCHMARK(PointsSpentByAMember)->Unit(benchmark::kMillisecond);

// Plain SQLite on the same file and connection: the rows the list shows, read column by column.
const char* const useRows
    = "SELECT u._oid, u.transDate, m.id, m.chinese, d.name, d.fixed, d.ratio, d.markUse, "
      "u.description FROM DiscountUse u LEFT JOIN Member m ON m._oid=u.member "
      "LEFT JOIN Discount d ON d._oid=u.discount ";

int readRows(sqlite3_stmt* statement)
{
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(statement); ++col)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, col));
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}

// Reads the rows of `statement` in each run of `state`, then finalizes it.
void readRowsInEachRun(benchmark::State& state, sqlite3_stmt* statement)
{
    int rows = 0;
    for (auto _ : state)
        rows = readRows(statement);
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}

sqlite3_stmt* prepared(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(mainDatabase.handle(), sql.c_str(), -1, &statement, nullptr);
    return statement;
}

void PlainSqliteListOfOneDay(benchmark::State& state)
{
    dataFolder();
    sqlite3_stmt* statement = prepared(
        std::string(useRows) + "WHERE u.transDate>=?1 AND u.transDate<=?2 ORDER BY u.transDate DESC");
    const dbDateTime day = makeDbDateTime(2020, 6, 15);
    sqlite3_bind_int64(statement, 1, day.stamp);
    sqlite3_bind_int64(statement, 2, day.stamp + 86399);
    readRowsInEachRun(state, statement);
}
BENCHMARK(PlainSqliteListOfOneDay)->Unit(benchmark::kMillisecond);

void PlainSqliteListOfAMemberNumber(benchmark::State& state)
{
    dataFolder();
    sqlite3_stmt* statement = prepared(std::string(useRows)
        + "WHERE u.member IN (SELECT _oid FROM Member WHERE instr(id, ?1)>0) ORDER BY u._oid");
    sqlite3_bind_text(statement, 1, searchedNumber.c_str(), -1, SQLITE_STATIC);
    readRowsInEachRun(state, statement);
}
BENCHMARK(PlainSqliteListOfAMemberNumber)->Unit(benchmark::kMillisecond);

void PlainSqlitePointsSpentByAMember(benchmark::State& state)
{
    dataFolder();
    sqlite3_stmt* statement = prepared("SELECT total(d.markUse) FROM DiscountUse u JOIN Discount d "
                                       "ON d._oid=u.discount WHERE u.member=?1");
    sqlite3_bind_int64(statement, 1, 42);
    double sum = 0;
    for (auto _ : state) {
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sum = sqlite3_column_double(statement, 0));
        sqlite3_reset(statement);
    }
    state.counters["points"] = sum;
    sqlite3_finalize(statement);
}
BENCHMARK(PlainSqlitePointsSpentByAMember)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mainDatabase.close();
    return 0;
}
