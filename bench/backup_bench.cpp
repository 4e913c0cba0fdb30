// Backup and restore of a database of about 170 MB beside the zlib library at level 1 in one
// thread over the same bytes, and the first start of a day, which makes the daily backup.
// Every benchmark reports its speed as bytes_per_second of the database file's size; the
// database is made before the first measurement. Run by hand: build/bench/backup_bench.
#include "backup/Backup.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/DataUpgrade.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>
#include <zlib.h>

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

constexpr int64_t TargetSize = 170LL * 1024 * 1024;

// A data folder with a database of about 170 MB of member-like rows: repeated words, numbers
// and some random text, so that it compresses about as a shop's data does.
class BenchData {
public:
    BenchData()
    {
        QDir::setCurrent(folder.path());
        if (!mainDatabase.open(programDatabaseName))
            std::abort();
        AboutConfig about;
        about.version = currentDataVersion;
        insert(about);
        const char* fill = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 50000) "
                           "INSERT INTO BenchMember(name, phone, memo, amount, joined) SELECT "
                           "'會員 ' || (x * 7919 % 100003), '9' || (x * 104729 % 10000000), "
                           "'療程 ' || (x % 37) || ' 套票餘額 ' || hex(randomblob(12)) || ' 備註 ' || "
                           "substr('面部護理 纖體 脫毛 美甲 按摩', 1 + x % 20), "
                           "abs(random() % 1000000) / 100.0, 1700000000 + x * 61 FROM n";
        while (QFileInfo(QString::fromStdString(mainDatabase.databaseFile())).size() < TargetSize) {
            mainDatabase.execute(fill);
            mainDatabase.commit();
            mainDatabase.close();
            mainDatabase.open(programDatabaseName);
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

void reportSize(benchmark::State& state, const std::string& output)
{
    state.SetBytesProcessed(state.iterations() * data().size);
    state.counters["database_MB"] = double(data().size) / 1e6;
    state.counters["output_MB"] = double(QFileInfo(QString::fromStdString(output)).size()) / 1e6;
}

void BackupDatabase(benchmark::State& state)
{
    const std::string path = data().file("Orvalis0.ovb");
    TBackupFile archive;
    archive.BackupTitle = "Backup Kesra";
    for (auto _ : state) {
        if (!backupDatabaseTo(mainDatabase, archive, path))
            state.SkipWithError("backup failed");
        mainDatabase.commit();
    }
    reportSize(state, path);
}

// zlib at level 1 in one thread over the database file's bytes, into a file: what gzip -1 does.
void ZlibLevel1OneThread(benchmark::State& state)
{
    const std::string output = data().file("zlib1.z");
    mainDatabase.commit();
    std::vector<unsigned char> in(1 << 20), out(1 << 20);
    for (auto _ : state) {
        QFile source(QString::fromStdString(mainDatabase.databaseFile()));
        QFile target(QString::fromStdString(output));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot open");
            break;
        }
        z_stream stream {};
        deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        int flush = Z_NO_FLUSH;
        do {
            qint64 got = source.read(reinterpret_cast<char*>(in.data()), qint64(in.size()));
            flush = got <= 0 ? Z_FINISH : Z_NO_FLUSH;
            stream.next_in = in.data();
            stream.avail_in = uInt(std::max<qint64>(got, 0));
            do {
                stream.next_out = out.data();
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                target.write(
                    reinterpret_cast<const char*>(out.data()), qint64(out.size() - stream.avail_out));
            } while (stream.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&stream);
    }
    reportSize(state, output);
}

void RestoreDatabase(benchmark::State& state)
{
    TBackupFile archive;
    archive.BackupTitle = "Backup Kesra";
    backupDatabaseTo(mainDatabase, archive, data().file("restore.ovb"));
    mainDatabase.commit();
    for (auto _ : state) {
        if (!restoreDatabaseFrom(mainDatabase, archive, data().file("restore.ovb")))
            state.SkipWithError("restore failed");
        state.PauseTiming();
        mainDatabase.open(programDatabaseName);
        state.ResumeTiming();
    }
    reportSize(state, data().file("restore.ovb"));
}

// The start-up of the first start of a day: the database opened, upgraded and read, and the daily
// backup made into the data folder.
void FirstStartOfTheDay(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        state.PauseTiming();
        {
            KesraCursor<BackupRecord> settings(dbCursorForUpdate);
            if (settings.select() > 0) {
                settings->lastBackupDate = makeDbDateTime(2000, 1, 1);
                settings.update();
            } else {
                BackupRecord row = newBackupSettings(mainDatabase.rootPath);
                row.lastBackupDate = makeDbDateTime(2000, 1, 1);
                insert(row);
            }
        }
        mainDatabase.commit();
        mainDatabase.close();
        state.ResumeTiming();
        if (startDatabase(mainDatabase) != DatabaseStart::Ready)
            state.SkipWithError("start failed");
        runStartupDailyBackup(nullptr);
    }
    state.SetBytesProcessed(state.iterations() * data().size);
}

} // namespace

BENCHMARK(BackupDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ZlibLevel1OneThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(FirstStartOfTheDay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RestoreDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    // The daily backup runs on the backup window, shown without a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
