// Database layer speed over 100,000 member records in a file in a temporary folder.
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int memberCount = 100000;

struct Fixture {
    QTemporaryDir folder;
    KesraDatabase db;
    Fixture()
    {
        QDir::setCurrent(folder.path());
        db.open("Orvalis");
        fill();
    }
    void fill()
    {
        for (int i = 0; i < memberCount; ++i) {
            std::string id = "A" + std::to_string(100000 + i) + "/26";
            std::string name = "Member " + std::to_string(i);
            std::string tel = std::to_string(91000000 + i);
            Member m;
            m.id = id.c_str();
            m.english = name.c_str();
            m.chinese = "陳大文";
            m.hkid = "A123456(7)";
            m.mobile = tel.c_str();
            insert(m);
        }
        db.commit();
    }
};

Fixture& data()
{
    static Fixture fixture;
    return fixture;
}

void insertAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        KesraDatabase db;
        db.open("Orvalis");
        state.ResumeTiming();
        for (int i = 0; i < memberCount; ++i) {
            std::string id = "A" + std::to_string(i);
            Member m;
            m.id = id.c_str();
            insert(m);
        }
        db.commit();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(insertAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void indexedEquality(benchmark::State& state)
{
    data();
    int i = 0;
    for (auto _ : state) {
        std::string id = "A" + std::to_string(100000 + (i++ * 7919) % memberCount) + "/26";
        dbQuery q;
        q = "id=", id;
        dbCursor<Member> cursor;
        benchmark::DoNotOptimize(cursor.select(q));
    }
}
BENCHMARK(indexedEquality)->Unit(benchmark::kMicrosecond);

void containsSelect(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        dbQuery q;
        q.contains("english", "ber 4242");
        dbCursor<Member> cursor;
        benchmark::DoNotOptimize(cursor.select(q));
    }
}
BENCHMARK(containsSelect)->Unit(benchmark::kMillisecond);

void rowsAcrossSelection(benchmark::State& state)
{
    data();
    KesraCursor<Member> cursor;
    cursor.select("order by id");
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor.at(row));
        row = (row + 9973) % memberCount;
    }
}
BENCHMARK(rowsAcrossSelection)->Unit(benchmark::kMicrosecond);

void updateAndCommit(benchmark::State& state)
{
    Fixture& f = data();
    dbCursor<Member> cursor(dbCursorForUpdate);
    dbQuery q;
    q = "id=", "A150000/26";
    cursor.select(q);
    for (auto _ : state) {
        cursor->mark += 1;
        cursor.update();
        f.db.commit();
    }
}
BENCHMARK(updateAndCommit)->Unit(benchmark::kMicrosecond);

// The main window's member search: a "contains" on number, names, HKID and telephones, ordered by
// number, then one page of 100 rows from a row position.
void memberSearchPage(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        dbQuery q;
        q.contains("id", "1").append("or").contains("english", "1").append("or").contains("chinese", "1");
        q.append("or").contains("hkid", "1").append("or").contains("mobile", "1").append("order by id");
        KesraCursor<Member> cursor;
        int total = cursor.select(q);
        int shown = 0;
        for (Member* m = cursor.at(total / 2); m && shown < 100; m = cursor.next())
            ++shown;
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(memberSearchPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
