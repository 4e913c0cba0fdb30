// The member list over 50,000 members, in a data folder in a temporary folder: refreshList of its
// first and last page unfiltered and of a "contains" search on the member number, through the
// window; beside each, plain SQLite doing the same work on the same file (counting the matches and
// reading the page's rows).
#include "controls/ALEdit.h"
#include "data/Big5.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberListForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int memberCount = 50000;
constexpr const char* numberSearch = "123";

// Member numbers of five series over four years, "A001/14" to "E2500/17".
struct DataFolder {
    QTemporaryDir folder;

    DataFolder()
    {
        mainDatabase.rootPath = folder.path().toStdString();
        mainDatabase.open("Orvalis");
        for (int i = 0; i < memberCount; ++i) {
            const std::string id = QStringLiteral("%1%2/%3")
                                       .arg(QChar('A' + i % 5))
                                       .arg(i / 20 + 1, 3, 10, QLatin1Char('0'))
                                       .arg(14 + i / 5 % 4)
                                       .toStdString();
            const std::string english = "CHAN MEMBER " + std::to_string(i);
            const std::string tel = std::to_string(91000000 + i);
            Member m;
            m.id = id.c_str();
            m.english = english.c_str();
            m.chinese = "陳大文";
            m.hkid = "A123456(7)";
            m.address1 = "Flat A, 12/F";
            m.address2 = "1 Nathan Road";
            m.address3 = "Kowloon";
            m.mobile = tel.c_str();
            m.email = "member@example.com";
            insert(m);
        }
        mainDatabase.commit();
        mainDatabase.close();
    }

    std::string file() const { return folder.filePath("Orvalis.kes").toStdString(); }
};

DataFolder& dataFolder()
{
    static DataFolder data;
    return data;
}

// The list through the program: 0 the first page, 1 the last page, 2 a number search.
void ListWindow(benchmark::State& state)
{
    dataFolder();
    mainDatabase.open("Orvalis");
    {
        TMemberListForm list;
        const int kind = int(state.range(0));
        if (kind == 2)
            list.id()->setText(numberSearch);
        const int offset = kind == 1 ? (memberCount - 1) / 100 * 100 : 0;
        for (auto _ : state) {
            list.pageOffset = offset;
            list.refreshList();
        }
        state.counters["rows"] = list.grid->rowCount() - 1;
        mainDatabase.rollback();
    }
    mainDatabase.close();
}
BENCHMARK(ListWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same work in plain SQLite on a connection set up as the program's: count the matches, then
// read the 13 shown columns of one page in member-number order.
void PlainSqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(dataFolder().file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerBig5Collation(db);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA cache_size=-32768",
        nullptr, nullptr, nullptr);
    const int kind = int(state.range(0));
    const std::string where = kind == 2 ? " WHERE instr(id,?1)>0" : "";
    const std::string countSql = "SELECT count(*) FROM Member" + where;
    const std::string pageSql
        = "SELECT _oid,id,english,chinese,hkid,sex,email,address1,address2,address3,homeTel,"
          "officeTel,mobile FROM Member"
        + where + " ORDER BY id LIMIT 100 OFFSET ?2";
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, countSql.c_str(), -1, &count, nullptr);
    sqlite3_prepare_v2(db, pageSql.c_str(), -1, &page, nullptr);
    const int offset = kind == 1 ? (memberCount - 1) / 100 * 100 : 0;
    int rows = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* stmt : { count, page }) {
            if (kind == 2)
                sqlite3_bind_text(stmt, 1, numberSearch, -1, SQLITE_STATIC);
        }
        sqlite3_bind_int(page, 2, offset);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int(count, 0));
        sqlite3_reset(count);
        rows = 0;
        std::string texts;
        while (sqlite3_step(page) == SQLITE_ROW) {
            for (int col = 1; col < 13; ++col)
                texts += reinterpret_cast<const char*>(sqlite3_column_text(page, col));
            ++rows;
        }
        benchmark::DoNotOptimize(texts);
        sqlite3_reset(page);
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(count);
    sqlite3_finalize(page);
    sqlite3_close(db);
}
BENCHMARK(PlainSqlite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
