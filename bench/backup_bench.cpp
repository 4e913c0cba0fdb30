// Backup and restore of a 200 MB database, and gzip -1 on the same file for comparison.
// Every benchmark reports its speed as bytes_per_second of the database file's size; the
// database is made before the first measurement.
#include "backup/Backup.h"
#include "data/KesraDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

struct BenchMember {
    const char* name = "";
    const char* phone = "";
    const char* memo = "";
    real8 amount = 0;
    dbDateTime joined;

    static constexpr const char* dbTableName = "BenchMember";
    static void dbDescribe(dbTableBuilder<BenchMember>& table)
    {
        table.field("name", &BenchMember::name, INDEXED)
            .field("phone", &BenchMember::phone)
            .field("memo", &BenchMember::memo)
            .field("amount", &BenchMember::amount)
            .field("joined", &BenchMember::joined, INDEXED);
    }
};
REGISTER(BenchMember);

constexpr int64_t TargetSize = 200LL * 1024 * 1024;

// A data folder with a database of about 200 MB of member-like rows: repeated words, numbers
// and some random text, so that it compresses about as a shop's data does.
class BenchData {
public:
    BenchData()
    {
        QDir::setCurrent(folder.path());
        if (!mainDatabase.open("Orvalis"))
            std::abort();
        const char* fill = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 200000) "
                           "INSERT INTO BenchMember(name, phone, memo, amount, joined) SELECT "
                           "'會員 ' || (x * 7919 % 100003), '9' || (x * 104729 % 10000000), "
                           "'療程 ' || (x % 37) || ' 套票餘額 ' || hex(randomblob(12)) || ' 備註 ' || "
                           "substr('面部護理 纖體 脫毛 美甲 按摩', 1 + x % 20), "
                           "abs(random() % 1000000) / 100.0, 1700000000 + x * 61 FROM n";
        while (QFileInfo(QString::fromStdString(mainDatabase.databaseFile())).size() < TargetSize) {
            mainDatabase.execute(fill);
            mainDatabase.commit();
            mainDatabase.close();
            mainDatabase.open("Orvalis");
        }
        size = QFileInfo(QString::fromStdString(mainDatabase.databaseFile())).size();
    }
    std::string file(const char* name) const { return folder.filePath(name).toStdString(); }

    QTemporaryDir folder;
    int64_t size = 0;
};

BenchData& data()
{
    static BenchData bench;
    return bench;
}

void BackupDatabase(benchmark::State& state)
{
    const std::string path = data().file("Orvalis0.ovb");
    TBackupFile archive;
    archive.BackupTitle = "Backup Kesra";
    for (auto _ : state)
        if (!backupDatabaseTo(mainDatabase, archive, path))
            state.SkipWithError("backup failed");
    state.SetBytesProcessed(state.iterations() * data().size);
    state.counters["archive_MB"]
        = double(QFileInfo(QString::fromStdString(data().file("Orvalis0.ovb"))).size()) / 1e6;
}

void RestoreDatabase(benchmark::State& state)
{
    TBackupFile archive;
    archive.BackupTitle = "Backup Kesra";
    backupDatabaseTo(mainDatabase, archive, data().file("restore.ovb"));
    for (auto _ : state) {
        if (!restoreDatabaseFrom(mainDatabase, archive, data().file("restore.ovb")))
            state.SkipWithError("restore failed");
        state.PauseTiming();
        mainDatabase.open("Orvalis");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data().size);
}

void GzipFastest(benchmark::State& state)
{
    std::string output = data().file("gzip.gz");
    std::string command = "gzip -1 -c '" + mainDatabase.databaseFile() + "' > '" + output + "'";
    mainDatabase.commit();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gzip failed");
    state.SetBytesProcessed(state.iterations() * data().size);
    state.counters["archive_MB"]
        = double(QFileInfo(QString::fromStdString(data().file("gzip.gz"))).size()) / 1e6;
}

void GunzipFastest(benchmark::State& state)
{
    std::string command = "gzip -d -c '" + data().file("gzip.gz") + "' > '" + data().file("gunzip.kes") + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gunzip failed");
    state.SetBytesProcessed(state.iterations() * data().size);
}

} // namespace

BENCHMARK(BackupDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(GzipFastest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RestoreDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GunzipFastest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
