// Backup and restore of ten busy years (a copy in a temporary data folder), beside plain SQLite's
// own checks of the same file and plain zlib doing the archive's work in one thread. A backup
// checks every page and every index against its table, which plain SQLite does with its integrity
// check: it is timed beside the integrity check and deflating the file at level 1. A restore is
// timed beside inflating the archive's blocks and SQLite's quick check of the result, which
// compares no index with its table: the restore's comparison of the indexes runs on other cores
// meanwhile. Also the first start of a day, which makes the daily backup. Run by hand:
// build/bench/backup_bench.
#include "BusyYears.h"
#include "Comparison.h"
#include "backup/Backup.h"
#include "data/Big5.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/Startup.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

double elapsedMs(const std::function<void()>& work)
{
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

// Plain SQLite: a check pragma on a connection of its own to the file, with a page cache of
// `cacheKiB` (0: SQLite's default of 2 MB).
void plainCheck(const std::string& file, const char* pragma, int64_t cacheKiB)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Opened as the program opens a database: one process only, so no shared-memory index.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    registerBig5Collation(db); // the order of the indexes of texts
    if (cacheKiB > 0)
        sqlite3_exec(
            db, ("PRAGMA cache_size=-" + std::to_string(cacheKiB)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    if (sqlite3_step(stmt) != SQLITE_ROW || std::strcmp((const char*)sqlite3_column_text(stmt, 0), "ok") != 0)
        std::fprintf(stderr, "%s did not say ok: %s\n", pragma, sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Plain zlib at level 1 in one thread over the file's bytes, into a file: what gzip -1 does.
void plainDeflate(const std::string& from, const std::string& to)
{
    QFile source(QString::fromStdString(from));
    QFile target(QString::fromStdString(to));
    source.open(QIODevice::ReadOnly);
    target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    std::vector<unsigned char> in(1 << 20), out(1 << 20);
    z_stream stream {};
    deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = source.read(reinterpret_cast<char*>(in.data()), qint64(in.size()));
        flush = got <= 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        stream.avail_in = uInt(std::max<qint64>(got, 0));
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            target.write(reinterpret_cast<const char*>(out.data()), qint64(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
}

// Plain zlib reading an archive of one file: every block of its entry inflated (or copied when
// stored) into `to`, in one thread.
void plainInflateArchive(const std::string& archive, const std::string& to)
{
    FILE* in = std::fopen(archive.c_str(), "rb");
    FILE* out = std::fopen(to.c_str(), "wb");
    auto int32 = [in] {
        int32_t value = 0;
        if (std::fread(&value, 4, 1, in) != 1)
            value = 0;
        return value;
    };
    std::vector<unsigned char> block(16384), chunk(16384);
    std::fseek(in, int32(), SEEK_CUR); // the title
    int32(); // total bytes
    int32(); // file count
    std::fseek(in, int32(), SEEK_CUR); // the entry's name
    int32(); // its date
    int32(); // the segment's magic
    z_stream stream {};
    inflateInit2(&stream, 15);
    for (int32_t length = int32(); length != 0; length = int32()) {
        const int32_t size = length < 0 ? -length : length;
        if (std::fread(block.data(), 1, size_t(size), in) != size_t(size))
            break;
        if (length < 0) {
            std::fwrite(block.data(), 1, size_t(size), out);
            continue;
        }
        inflateReset(&stream);
        stream.next_in = block.data();
        stream.avail_in = uInt(size);
        stream.next_out = chunk.data();
        stream.avail_out = uInt(chunk.size());
        inflate(&stream, Z_FINISH);
        std::fwrite(chunk.data(), 1, chunk.size() - stream.avail_out, out);
    }
    inflateEnd(&stream);
    std::fclose(out);
    std::fclose(in);
}

// Sets the daily backup as due, then closes the database, as the previous day's run left it.
void makeDailyBackupDue()
{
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
}

} // namespace

int main(int argc, char** argv)
{
    // The daily backup runs on the backup window, shown without a screen.
    const BusyYears::Session session(argc, argv);
    const BusyYears::Copy& folder = session.data();
    if (startDatabase(mainDatabase) != DatabaseStart::Ready)
        return 1;
    mainDatabase.commit();
    const std::string live = mainDatabase.databaseFile();
    const std::string copy = folder.filePath("plain.kes").toStdString();
    QFile::copy(QString::fromStdString(live), QString::fromStdString(copy));
    const int64_t bytes = QFileInfo(QString::fromStdString(live)).size();
    const int64_t wholeFileKiB = bytes / 1024 + 1024;
    std::printf("database: %.1f MB\n", double(bytes) / 1e6);

    // Plain SQLite's checks of the same file (the integrity checks once each: they take long).
    const double quickDefault
        = Comparison::medianMs(3, [&](int) { plainCheck(copy, "PRAGMA quick_check", 0); });
    const double quickWhole
        = Comparison::medianMs(3, [&](int) { plainCheck(copy, "PRAGMA quick_check", wholeFileKiB); });
    const double integrityWhole
        = elapsedMs([&] { plainCheck(copy, "PRAGMA integrity_check", wholeFileKiB); });
    const double integrityDefault = elapsedMs([&] { plainCheck(copy, "PRAGMA integrity_check", 0); });
    auto printPlain = [](const char* what, double ms) {
        std::printf("%-52s %10.4f ms  (plain SQLite, no goal)\n", what, ms);
    };
    printPlain("quick_check, 2 MB cache", quickDefault);
    printPlain("quick_check, cache holds the file", quickWhole);
    printPlain("integrity_check, cache holds the file", integrityWhole);
    printPlain("integrity_check, 2 MB cache", integrityDefault);

    // Backup: the check, the checkpoint and the archive written, beside the integrity check and
    // deflating the file in one thread.
    TBackupFile archive;
    archive.BackupTitle = "Backup Kesra";
    const std::string archived = folder.filePath("Orvalis0.ovb").toStdString();
    const std::string deflated = folder.filePath("plain.z").toStdString();
    auto [backup, plainBackup] = Comparison::medianMsInTurn(
        3,
        [&](int) {
            if (backupDatabaseTo(mainDatabase, archive, archived) != BackupOutcome::Written)
                std::fprintf(stderr, "backup failed\n");
            mainDatabase.commit();
        },
        [&](int) {
            plainCheck(copy, "PRAGMA integrity_check", wholeFileKiB);
            plainDeflate(copy, deflated);
        });
    Comparison::print("backup (check, archive)", backup, plainBackup, 1.5);
    std::printf("archive: %.1f MB\n", double(QFileInfo(QString::fromStdString(archived)).size()) / 1e6);

    // Restore: the archive unpacked, checked (schema, version, pages and indexes), flushed to disk
    // and renamed over the database, beside inflating the archive and the quick check of the
    // result.
    std::vector<double> restores, plainRestores;
    const std::string inflated = folder.filePath("inflated.kes").toStdString();
    for (int run = 0; run < 3; ++run) {
        restores.push_back(elapsedMs([&] {
            if (!restoreDatabaseFrom(mainDatabase, archive, archived))
                std::fprintf(stderr, "restore failed\n");
        }));
        mainDatabase.open(programDatabaseName);
        plainRestores.push_back(elapsedMs([&] {
            plainInflateArchive(archived, inflated);
            plainCheck(inflated, "PRAGMA quick_check", 0);
        }));
    }
    const double restore = Comparison::median(restores);
    Comparison::print(
        "restore (unpack, check, sync, rename)", restore, Comparison::median(plainRestores), 1.3);
    Comparison::printAlone("restore", restore, 10000);

    // The first start of a day: the database opened, upgraded and read, and the daily backup made
    // into the data folder.
    std::vector<double> firstStarts;
    for (int run = 0; run < 3; ++run) {
        makeDailyBackupDue();
        firstStarts.push_back(elapsedMs([] {
            if (startDatabase(mainDatabase) != DatabaseStart::Ready)
                std::fprintf(stderr, "start failed\n");
            runStartupDailyBackup(nullptr);
        }));
    }
    Comparison::print(
        "first start of a day (with the daily backup)", Comparison::median(firstStarts), plainBackup, 1.5);
    return 0;
}
