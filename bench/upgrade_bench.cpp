// The first start after an upgrade from data version 34, on the busy years stored at that version
// (each start on a fresh copy of the file): the database opened, every member given its last visit
// and its latest package expiry from all its records, and the start-up's changes committed. Beside
// plain SQLite doing the same work on its own copy of the same file: each table read once, every
// member written, one commit. The two results are compared member by member. Run by hand:
// build/bench/upgrade_bench (ORVALIS_BENCH_SIZE=2 or 4 for a larger shop).
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/Big5.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/Startup.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int runs = 3;

double elapsedMs(const std::function<void()>& work)
{
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

// The busy years as a shop that last ran a program of data version 34 left them: its AboutConfig
// row says 34, every log moved into the file.
void storeAtVersion34()
{
    {
        KesraCursor<AboutConfig> about(dbCursorForUpdate);
        about.select();
        about->version = 34;
        about.update();
    }
    mainDatabase.commit();
    mainDatabase.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    mainDatabase.close();
}

void copyFile(const std::string& from, const QString& to)
{
    if (!QFile::copy(QString::fromStdString(from), to)) {
        std::fprintf(stderr, "cannot copy %s\n", from.c_str());
        std::exit(1);
    }
}

// Plain SQLite on a file, opened as the program opens its database: one process only, a log, every
// commit on disk, a 32 MB cache. Closed (which moves the log into the file) when it goes.
class PlainConnection {
public:
    explicit PlainConnection(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        registerBig5Collation(db); // the order of the indexes of texts
        run("PRAGMA locking_mode=EXCLUSIVE");
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA cache_size=-32768");
    }
    ~PlainConnection() { sqlite3_close_v2(db); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    sqlite3* handle() const { return db; }
    void run(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, message);
            std::exit(1);
        }
    }

private:
    sqlite3* db = nullptr;
};

// Plain SQLite's upgrade: each member's last visit is the latest of its join date and the dates of
// its single sales, product sales, package purchases and package uses; its package expiry the
// latest expiry of its purchases, or `noPackage` without any. Records of no member (or of a member
// removed since) change nothing.
void plainUpgrade(PlainConnection& connection, int64_t noPackage)
{
    sqlite3* db = connection.handle();
    connection.run("BEGIN");
    struct Dates {
        int64_t visit;
        int64_t expiry;
    };
    std::vector<int64_t> members;
    std::vector<Dates> dates;
    std::unordered_map<int64_t, size_t> memberAt;
    {
        Plain joined(db, "SELECT _oid, applyDate FROM Member");
        while (joined.row()) {
            memberAt.emplace(sqlite3_column_int64(*joined, 0), members.size());
            members.push_back(sqlite3_column_int64(*joined, 0));
            dates.push_back({ sqlite3_column_int64(*joined, 1), noPackage });
        }
    }
    for (const char* table : { "Sale", "ProductSale", "PackageUse" }) {
        Plain visits(db, std::string("SELECT member, transDate FROM ") + table);
        while (visits.row()) {
            const auto found = memberAt.find(sqlite3_column_int64(*visits, 0));
            if (found != memberAt.end())
                dates[found->second].visit
                    = std::max<int64_t>(dates[found->second].visit, sqlite3_column_int64(*visits, 1));
        }
    }
    {
        Plain purchases(db, "SELECT member, transDate, expireDate FROM PackageBuy");
        while (purchases.row()) {
            const auto found = memberAt.find(sqlite3_column_int64(*purchases, 0));
            if (found == memberAt.end())
                continue;
            Dates& member = dates[found->second];
            member.visit = std::max<int64_t>(member.visit, sqlite3_column_int64(*purchases, 1));
            member.expiry = std::max<int64_t>(member.expiry, sqlite3_column_int64(*purchases, 2));
        }
    }
    {
        Plain write(db, "UPDATE Member SET visitDate=?1, pbExpireDate=?2 WHERE _oid=?3");
        for (size_t i = 0; i < members.size(); ++i) {
            sqlite3_bind_int64(*write, 1, dates[i].visit);
            sqlite3_bind_int64(*write, 2, dates[i].expiry);
            sqlite3_bind_int64(*write, 3, members[i]);
            if (sqlite3_step(*write) != SQLITE_DONE) {
                std::fprintf(stderr, "member not written: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_reset(*write);
        }
        Plain version(db, "UPDATE AboutConfig SET version=35");
        version.row();
    }
    connection.run("COMMIT");
}

// Every member's identifier, last visit and package expiry, in identifier order.
std::vector<int64_t> memberDates(const std::string& file)
{
    PlainConnection connection(file);
    Plain members(connection.handle(), "SELECT _oid, visitDate, pbExpireDate FROM Member ORDER BY _oid");
    std::vector<int64_t> values;
    while (members.row())
        for (int column = 0; column < 3; ++column)
            values.push_back(sqlite3_column_int64(*members, column));
    return values;
}

int64_t storedVersion(const std::string& file)
{
    PlainConnection connection(file);
    Plain about(connection.handle(), "SELECT version FROM AboutConfig");
    return about.row() ? sqlite3_column_int64(*about, 0) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    storeAtVersion34();
    const std::string stored = session.data().filePath("Orvalis.kes").toStdString();
    const int64_t noPackage = makeDbDateTime(2001, 1, 1).stamp;

    std::vector<double> starts, plainStarts;
    std::string programFile, plainFile;
    // Each side starts on a copy of its own, made before its clock starts; the copies of the last
    // run stay until the results are compared.
    std::unique_ptr<QTemporaryDir> programFolder, plainFolder;
    for (int run = 0; run < runs; ++run) {
        programFolder = std::make_unique<QTemporaryDir>();
        copyFile(stored, programFolder->filePath("Orvalis.kes"));
        mainDatabase.rootPath = programFolder->path().toStdString();
        starts.push_back(elapsedMs([] {
            if (startDatabase(mainDatabase) != DatabaseStart::Ready) {
                std::fprintf(stderr, "the start failed\n");
                std::exit(1);
            }
            mainDatabase.commit();
        }));
        programFile = mainDatabase.databaseFile();
        mainDatabase.close();

        plainFolder = std::make_unique<QTemporaryDir>();
        plainFile = plainFolder->filePath("plain.kes").toStdString();
        copyFile(stored, QString::fromStdString(plainFile));
        std::optional<PlainConnection> plain;
        plainStarts.push_back(elapsedMs([&] {
            plain.emplace(plainFile);
            plainUpgrade(*plain, noPackage);
        }));
    }
    Comparison::print("first start after an upgrade from version 34", Comparison::median(starts),
        Comparison::median(plainStarts), 1.5);

    const std::vector<int64_t> upgraded = memberDates(programFile);
    if (upgraded != memberDates(plainFile) || storedVersion(programFile) != currentDataVersion
        || storedVersion(plainFile) != currentDataVersion) {
        std::fprintf(stderr, "the program's upgrade and plain SQLite's differ\n");
        return 1;
    }
    std::printf("%zu members upgraded alike\n", upgraded.size() / 3);
    return 0;
}
