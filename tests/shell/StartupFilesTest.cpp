// The start-up on files a shop may end up with after a crash or a copy by hand: what is not the
// program's is refused before anything is written; its own log left by a crash is taken.
#include "ShellDatabase.h"

#include "data/Big5.h"
#include "data/DatabaseCheck.h"
#include "data/WriteAheadLog.h"
#include "shell/Startup.h"
#include "support/ChildProcess.h"
#include "support/FileContents.h"
#include "support/LogBytes.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <map>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The database file and the files SQLite keeps beside it, by name, with their bytes.
using Files = std::map<QString, QByteArray>;

class StartupFiles : public ShellDatabase {
protected:
    Files databaseFiles() const
    {
        Files files;
        for (const QString& name :
            QDir(folder.path()).entryList({ "Orvalis.kes*" }, QDir::Files | QDir::Hidden))
            files[name] = readFileBytes(folder.file(name));
        return files;
    }
    void put(const Files& files) const
    {
        for (const QString& name :
            QDir(folder.path()).entryList({ "Orvalis.kes*" }, QDir::Files | QDir::Hidden))
            QFile::remove(folder.file(name));
        for (const auto& [name, bytes] : files)
            writeFileBytes(folder.file(name), bytes);
    }

    // The program's database in `where`, `count` more members committed in a run of their own. The
    // files as they stand before the run closes the database, its log beside the file, are what a
    // crash would have left.
    static Files run(const TempFolder& where, int count, int first = 1)
    {
        KesraDatabase db;
        db.rootPath = where.str();
        EXPECT_TRUE(db.open(programDatabaseName));
        if (dbCursor<AboutConfig>().select() == 0) {
            AboutConfig about;
            about.version = currentDataVersion;
            insert(about);
        }
        const std::string remark(200, 'r');
        for (int i = first; i < first + count; ++i) {
            const std::string id = "M" + std::to_string(i);
            const std::string name(300, char('a' + i % 26));
            Member member;
            member.id = id.c_str();
            member.english = name.c_str();
            member.remark = remark.c_str();
            insert(member);
            if (i % 50 == 0)
                db.commit();
        }
        db.commit();
        return crashedFiles(where, db);
    }

    // Bookings that grow nothing: the remarks of the first `count` members rewritten in place with
    // as many letters `letter`, ten members a transaction, in a run of its own on the database in
    // `where`. The files as a crash would have left them: a log without page 1.
    static Files rebook(const TempFolder& where, int count, char letter)
    {
        KesraDatabase db;
        db.rootPath = where.str();
        EXPECT_TRUE(db.open(programDatabaseName));
        const std::string remark(200, letter);
        KesraCursor<Member> members(dbCursorForUpdate);
        int rewritten = 0;
        for (bool more = members.select() > 0; more && rewritten < count; more = members.gotoNext()) {
            members->remark = remark.c_str();
            members.update();
            if (++rewritten % 10 == 0)
                db.commit();
        }
        db.commit();
        return crashedFiles(where, db);
    }

    // The files of `db` as they stand before it closes, its log beside the file; then closes it.
    static Files crashedFiles(const TempFolder& where, KesraDatabase& db)
    {
        Files crashed;
        for (const char* suffix : { "", "-wal" })
            crashed[QString("Orvalis.kes") + suffix]
                = readFileBytes(where.file(QString("Orvalis.kes") + suffix));
        db.close();
        return crashed;
    }

    // The log of `files` as the start reads it.
    static WriteAheadLog logOf(const Files& files)
    {
        TempFolder scratch;
        writeFileBytes(scratch.file("log"), files.at("Orvalis.kes-wal"));
        return readWriteAheadLog(scratch.file("log").toStdString());
    }

    // Whether the log of `files` holds page 1 in a transaction that SQLite would replay.
    static bool logHoldsPageOne(const Files& files)
    {
        const WriteAheadLog log = logOf(files);
        EXPECT_GT(log.committedFrames, 0);
        return log.lowestCounter.has_value();
    }
};

// A database of another program in `path`, in WAL mode, with `rows` rows of 1000 bytes; the bytes of
// its log while it is open.
QByteArray otherProgramsLog(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; CREATE TABLE notes(text)",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db,
        ("INSERT INTO notes WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
            + std::to_string(rows) + ") SELECT randomblob(1000) FROM n")
            .c_str(),
        nullptr, nullptr, nullptr);
    const QByteArray log = readFileBytes(path + "-wal");
    sqlite3_close(db);
    return log;
}

} // namespace

// A file with tables of another program is no database of this one, and a log that is not the
// database's own is never replayed into it: each is refused with its cause, and every file stays
// byte for byte as it was (no log or "-shm" file made either).
TEST_F(StartupFiles, FilesNotOfTheProgramAreRefusedUntouched)
{
    TempFolder shop, other;
    run(shop, 600);
    const Files older = run(shop, 0); // a copy by hand, without a log
    const Files next = run(shop, 100, 601); // a run ended by a crash
    const Files later = run(shop, 100, 701); // a later day's run, ended by a crash
    const QByteArray newShopsLog = run(other, 0).at("Orvalis.kes-wal");
    QFile::remove(other.file("Orvalis.kes"));
    const QByteArray otherLog = otherProgramsLog(other.file("notes.db"), 3000);
    // Running shops' logs of bookings that grow nothing, which carry no page 1: of a larger shop
    // and of a smaller one.
    TempFolder larger, smaller;
    run(larger, 1500);
    const QByteArray largerShopsLog = rebook(larger, 40, 's').at("Orvalis.kes-wal");
    run(smaller, 100);
    const QByteArray smallerShopsLog = rebook(smaller, 40, 's').at("Orvalis.kes-wal");
    ASSERT_FALSE(logHoldsPageOne(rebook(larger, 40, 't')));

    sqlite3* foreign = nullptr;
    sqlite3_open(other.file("foreign.db").toUtf8().constData(), &foreign);
    sqlite3_exec(foreign, "CREATE TABLE Member(id TEXT); INSERT INTO Member VALUES('M0150')", nullptr,
        nullptr, nullptr);
    sqlite3_close(foreign);
    const QByteArray foreignFile = readFileBytes(other.file("foreign.db"));
    Files withExtraTable = older;
    {
        put(older);
        sqlite3* db = nullptr;
        sqlite3_open(folder.file("Orvalis.kes").toUtf8().constData(), &db);
        registerBig5Collation(db);
        sqlite3_exec(db, "CREATE TABLE Notes(text)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        withExtraTable = databaseFiles();
    }

    // The crash's own log with a page beyond the size its last transaction leaves, which only a
    // transaction that shrinks the database writes: every other page and size is the run's own.
    LogBytes beyondSize(next.at("Orvalis.kes-wal"));
    const int lastFrame = beyondSize.frames() - 1;
    beyondSize.insertFrame(lastFrame, beyondSize.sizeAfter(lastFrame) + 1, beyondSize.page(lastFrame));
    const Files withPageBeyondSize
        = { { "Orvalis.kes", next.at("Orvalis.kes") }, { "Orvalis.kes-wal", beyondSize.sealed() } };

    const QString notOurs
        = "資料庫開啟錯誤.\nOrvalis.kes 不是本程式的資料庫, 檔案未作任何更改. 請把它移到別處後再執行程式.";
    const QString notItsLog
        = "資料庫開啟錯誤.\n資料庫旁的記錄檔 Orvalis.kes-wal 不屬於這個資料庫, 所有檔案都未作任何更改. "
          "請把記錄檔移到別處後再執行程式.";
    struct Case {
        const char* what;
        Files files;
        DatabaseStart start;
        QString message;
    } cases[] = {
        { "another program's database", { { "Orvalis.kes", foreignFile } }, DatabaseStart::ForeignDatabase,
            notOurs },
        { "the program's tables and one more", withExtraTable, DatabaseStart::ForeignDatabase, notOurs },
        { "another shop's new database's log beside a copy",
            { { "Orvalis.kes", older.at("Orvalis.kes") }, { "Orvalis.kes-wal", newShopsLog } },
            DatabaseStart::ForeignLog, notItsLog },
        { "another program's log beside a copy",
            { { "Orvalis.kes", older.at("Orvalis.kes") }, { "Orvalis.kes-wal", otherLog } },
            DatabaseStart::ForeignLog, notItsLog },
        { "the shop's later log over an older copy put back",
            { { "Orvalis.kes", older.at("Orvalis.kes") },
                { "Orvalis.kes-wal", later.at("Orvalis.kes-wal") } },
            DatabaseStart::ForeignLog, notItsLog },
        { "a larger shop's log of bookings that grow nothing",
            { { "Orvalis.kes", older.at("Orvalis.kes") }, { "Orvalis.kes-wal", largerShopsLog } },
            DatabaseStart::ForeignLog, notItsLog },
        { "a smaller shop's log of bookings that grow nothing",
            { { "Orvalis.kes", older.at("Orvalis.kes") }, { "Orvalis.kes-wal", smallerShopsLog } },
            DatabaseStart::ForeignLog, notItsLog },
        { "a log that holds a page beyond the size it leaves", withPageBeyondSize, DatabaseStart::ForeignLog,
            notItsLog },
        { "a log beside an empty file",
            { { "Orvalis.kes", {} }, { "Orvalis.kes-wal", later.at("Orvalis.kes-wal") } },
            DatabaseStart::ForeignLog, notItsLog },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.files);
        const DatabaseStart start = startDatabase(mainDatabase);
        EXPECT_EQ(int(start), int(c.start));
        EXPECT_EQ(startFailedMessage(start), c.message);
        EXPECT_FALSE(mainDatabase.isOpen());
        EXPECT_EQ(databaseFiles(), c.files);
    }

    // The crash's own files start, with the members of the log, and call for a check.
    put(later);
    bool checkDue = false;
    ASSERT_EQ(startDatabase(mainDatabase, &checkDue), DatabaseStart::Ready);
    EXPECT_TRUE(checkDue);
    EXPECT_EQ(countOf<Member>(), 800);
}

// Through a symbolic link, the log is the one beside the file the link names.
TEST_F(StartupFiles, TheLogOfALinkedFileIsBesideItsTarget)
{
    TempFolder shop, other, larger, linked;
    run(shop, 300);
    const Files older = run(shop, 0);
    const QByteArray newShopsLog = run(other, 0).at("Orvalis.kes-wal");
    run(larger, 1500);
    const QByteArray largerShopsLog = rebook(larger, 40, 's').at("Orvalis.kes-wal");
    ASSERT_TRUE(QFile::link(linked.file("Orvalis.kes"), folder.file("Orvalis.kes")));
    for (const QByteArray& log : { newShopsLog, largerShopsLog }) {
        writeFileBytes(linked.file("Orvalis.kes"), older.at("Orvalis.kes"));
        writeFileBytes(linked.file("Orvalis.kes-wal"), log);
        EXPECT_EQ(int(startDatabase(mainDatabase)), int(DatabaseStart::ForeignLog));
        EXPECT_EQ(readFileBytes(linked.file("Orvalis.kes")), older.at("Orvalis.kes"));
        EXPECT_EQ(readFileBytes(linked.file("Orvalis.kes-wal")), log);
    }
}

// The shop's own log of bookings that grow nothing holds no page 1: whole, or cut in the middle of
// a frame by a crash, it is taken with every transaction it holds whole.
TEST_F(StartupFiles, TheShopsOwnLogWithoutPageOneIsTaken)
{
    TempFolder shop;
    run(shop, 400);
    const Files crashed = rebook(shop, 300, 's');
    ASSERT_FALSE(logHoldsPageOne(crashed));
    const QByteArray log = crashed.at("Orvalis.kes-wal");
    const int frameSize = 24 + 4096;
    const int frames = (log.size() - 32) / frameSize;
    ASSERT_GT(frames, 30);
    struct Case {
        const char* what;
        int logBytes;
        int rebooked; // the fewest members whose remark the start finds rewritten
    } cases[] = {
        { "whole", int(log.size()), 300 },
        { "cut in a frame", 32 + (frames - 20) * frameSize + frameSize / 2, 10 },
    };
    const std::string rebookedRemark(200, 's');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put({ { "Orvalis.kes", crashed.at("Orvalis.kes") }, { "Orvalis.kes-wal", log.left(c.logBytes) } });
        bool checkDue = false;
        ASSERT_EQ(startDatabase(mainDatabase, &checkDue), DatabaseStart::Ready);
        EXPECT_TRUE(checkDue);
        int rebooked = 0;
        forEachRecord<Member>(
            [&](const Member& member) { rebooked += member.remark == rebookedRemark ? 1 : 0; });
        EXPECT_GE(rebooked, c.rebooked);
        EXPECT_LE(rebooked, 300);
        EXPECT_EQ(checkDatabase(mainDatabase.handle()), DatabaseHealth::Sound);
        mainDatabase.rollback();
        mainDatabase.close();
    }
}

// What plain SQLite finds in a database file that nothing else holds: its integrity check, its
// members and whether its size is that of its pages.
struct PlainLook {
    std::string integrity;
    int members = 0;
    bool sizeAsClaimed = false;
};

PlainLook plainLook(const QString& path)
{
    PlainLook look;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerBig5Collation(db);
    auto read = [db](const char* sql, auto take) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            take(stmt);
        sqlite3_finalize(stmt);
    };
    read("PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        look.integrity = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    });
    read("SELECT count(*) FROM Member",
        [&](sqlite3_stmt* stmt) { look.members = sqlite3_column_int(stmt, 0); });
    read("PRAGMA page_count", [&](sqlite3_stmt* stmt) {
        look.sizeAsClaimed = sqlite3_column_int64(stmt, 0) * 4096 == QFileInfo(path).size();
    });
    sqlite3_close(db);
    return look;
}

// The size in pages that a database file's first page gives.
qint64 claimedPages(const QByteArray& file)
{
    const auto* u = reinterpret_cast<const unsigned char*>(file.constData() + 28);
    return qint64(u[0]) << 24 | qint64(u[1]) << 16 | qint64(u[2]) << 8 | qint64(u[3]);
}

// A checkpoint copies the log's pages into the file in the order of their numbers, page 1 (which
// holds the new size) first. Cut short before the pages past the file's old end (by hand, by a kill,
// by a write that fails as on a full disk), it leaves a file that claims more pages than it has. With
// its log, which holds those pages, it opens with every booking, checks sound, and closes complete;
// alone, or beside a log that lacks one of its missing pages, it is refused as damaged, untouched.
TEST_F(StartupFiles, AFileCutShortInACheckpointOpensWithItsLog)
{
    TempFolder shop;
    run(shop, 400);
    const Files crashed = run(shop, 300, 401);
    const QByteArray file = crashed.at("Orvalis.kes");
    const WriteAheadLog log = logOf(crashed);
    ASSERT_GT(qint64(log.pagesAfterReplay) * 4096, file.size()) << "the log grows the file";

    LogBytes frames(crashed.at("Orvalis.kes-wal"));
    int lastPageOne = frames.frames() - 1;
    while (lastPageOne > 0 && frames.pageOf(lastPageOne) != 1)
        --lastPageOne;
    Files byHand = crashed;
    byHand["Orvalis.kes"].replace(0, 4096, frames.page(lastPageOne));

    // The start's check moves the log into the file, and stops at its first write past the file's
    // end: killed there, or the write refused.
    auto cutByCheckpoint = [&](bool killed) {
        put(crashed);
        const int exit = runInChildProcess([&] {
            if (startDatabase(mainDatabase) != DatabaseStart::Ready)
                return 3;
            mainDatabase.commit();
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(file.size());
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, killed ? +[](int) { raise(SIGKILL); } : SIG_IGN);
            mainDatabase.startCheck(nullptr);
            // A check that cannot move the log finds nothing, and tells nothing.
            return mainDatabase.finishCheck(false).has_value() ? 4 : 0;
        });
        EXPECT_EQ(exit, killed ? -1 : 0);
        return databaseFiles();
    };
    const Files killed = cutByCheckpoint(true);
    const Files refused = cutByCheckpoint(false);

    for (const auto& [what, cut] :
        { std::pair { "by hand", byHand }, { "killed", killed }, { "a write refused", refused } }) {
        SCOPED_TRACE(what);
        ASSERT_GT(claimedPages(cut.at("Orvalis.kes")), cut.at("Orvalis.kes").size() / 4096);
        ASSERT_EQ(cut.at("Orvalis.kes-wal"), crashed.at("Orvalis.kes-wal"));

        const Files alone = { { "Orvalis.kes", cut.at("Orvalis.kes") } };
        put(alone);
        EXPECT_EQ(int(startDatabase(mainDatabase)), int(DatabaseStart::Damaged));
        EXPECT_EQ(databaseFiles(), alone);

        put(cut);
        bool checkDue = false;
        ASSERT_EQ(startDatabase(mainDatabase, &checkDue), DatabaseStart::Ready);
        EXPECT_TRUE(checkDue);
        EXPECT_EQ(countOf<Member>(), 700);
        mainDatabase.commit();
        mainDatabase.startCheck(nullptr);
        EXPECT_EQ(mainDatabase.finishCheck(false), std::optional<bool>(true));
        mainDatabase.close();
        const PlainLook look = plainLook(folder.file("Orvalis.kes"));
        EXPECT_EQ(look.integrity, "ok");
        EXPECT_EQ(look.members, 700);
        EXPECT_TRUE(look.sizeAsClaimed);
    }

    // Cut before a page that its log does not hold.
    auto notInLog = uint32_t(file.size() / 4096);
    while (log.holds(notInLog))
        --notInLog;
    ASSERT_GT(notInLog, 1u);
    Files trulyShort = byHand;
    trulyShort["Orvalis.kes"].truncate(int(notInLog - 1) * 4096);
    put(trulyShort);
    EXPECT_EQ(int(startDatabase(mainDatabase)), int(DatabaseStart::Damaged));
    EXPECT_EQ(databaseFiles(), trulyShort);
}

// Killed at any moment, also while or after its log was moved into the file, a run leaves a log
// that the next start takes as the database's own: every run starts, and every transaction it
// reported committed is there.
TEST_F(StartupFiles, TheLogOfAKilledRunIsTheDatabasesOwn)
{
    std::mt19937 random(4711);
    int reported = 0;
    for (int round = 0; round < 6; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            if (startDatabase(mainDatabase) != DatabaseStart::Ready)
                _exit(3);
            mainDatabase.commit();
            for (int i = 0;; ++i) {
                // About 40 pages a transaction: the log is moved into the file every 25 or so.
                for (int m = 0; m < 100; ++m) {
                    const std::string id = std::to_string(round) + "-" + std::to_string(i * 100 + m);
                    const std::string name(1000, char('a' + m % 26));
                    Member member;
                    member.id = id.c_str();
                    member.english = name.c_str();
                    insert(member);
                }
                mainDatabase.commit();
                const int committed = (i + 1) * 100;
                if (write(pipeFds[1], &committed, sizeof committed) != sizeof committed)
                    _exit(4);
            }
        }
        close(pipeFds[1]);
        const int wanted = 1 + int(random() % 60);
        int committed = 0;
        for (int count = 0;
             count < wanted && read(pipeFds[0], &committed, sizeof committed) == sizeof committed;)
            ++count;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " did not start: " << WEXITSTATUS(status);
        reported += committed;
    }
    bool checkDue = false;
    ASSERT_EQ(startDatabase(mainDatabase, &checkDue), DatabaseStart::Ready);
    EXPECT_TRUE(checkDue);
    EXPECT_GE(countOf<Member>(), reported);
}

// Something in the place of the lock file is told as such, not as a damaged database.
TEST_F(StartupFiles, ALockThatIsAFolderIsTold)
{
    TempFolder shop;
    put(run(shop, 10));
    const Files before = databaseFiles();
    ASSERT_TRUE(QDir(folder.path()).mkdir("Orvalis.lock"));
    const DatabaseStart start = startDatabase(mainDatabase);
    EXPECT_EQ(int(start), int(DatabaseStart::LockNotMade));
    EXPECT_EQ(startFailedMessage(start),
        "資料庫開啟錯誤.\n不能建立鎖定檔 Orvalis.lock: 資料夾中已有同名的項目 (例如資料夾), "
        "請把它移到別處後再執行程式.");
    EXPECT_EQ(databaseFiles(), before);
}
