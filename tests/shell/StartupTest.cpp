#include "ShellDatabase.h"

#include "backup/ArchiveTestSupport.h"
#include "backup/Backup.h"
#include "backup/SmallDisk.h"
#include "backup/TemporaryFiles.h"
#include "data/Big5.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "devices/PosDevices.h"
#include "shell/DataUpgrade.h"
#include "shell/Startup.h"
#include "support/ChildProcess.h"
#include "support/FileContents.h"
#include "support/StatementWatch.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Startup : public ShellDatabase {
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        decimalPlaces = -1;
        drawerPort = displayPort = 0;
        companyName.clear();
    }

    // Prepares a data folder as an earlier run left it, with `members` members (addMembers).
    void storeDatabase(int version, const char* shopName, int members = 0)
    {
        ASSERT_TRUE(mainDatabase.open(programDatabaseName));
        AboutConfig about;
        about.version = int2(version);
        about.regName = shopName;
        insert(about);
        addMembers(members);
        mainDatabase.commit();
        mainDatabase.close();
    }

    // Members M1, M2, ... from number `first` on.
    static void addMembers(int count, int first = 1)
    {
        for (int i = first; i < first + count; ++i) {
            const std::string id = "M" + std::to_string(i);
            Member member;
            member.id = id.c_str();
            insert(member);
        }
    }

    // Which of the program's 36 tables the database file holds (tests may register more).
    static int programTableCount()
    {
        static const char* const names[] = { "Member", "ServiceCategory", "ServicePeriod", "Service",
            "Package", "PackageBuy", "PackageUse", "Discount", "DiscountUse", "Beauty", "BeautyUse", "Sale",
            "ProductSale", "ProductSaleItem", "Payment", "ProductCategory", "ProductUnit", "Product",
            "PurchaseOrderCategory", "PurchaseOrder", "PurchaseItem", "SupplierCategory", "Supplier",
            "Employee", "Commission", "Appointment", "Setting", "POSReceiptSetup", "POReceiptSetup",
            "PrintSetup", "PrintPreviewSetup", "SystemConfig", "BackupRecord", "AboutConfig", "ColWidth",
            "KesraException" };
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(mainDatabase.handle(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?",
            -1, &stmt, nullptr);
        int count = 0;
        for (const char* name : names) {
            sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
            count += sqlite3_step(stmt) == SQLITE_ROW;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return count;
    }
};

// The shape of the cursor the application shows over its windows; -1 for none of its own.
int shownCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

} // namespace

TEST_F(Startup, EmptyFolderGetsANewDatabaseAtTheCurrentVersion)
{
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_TRUE(QFile::exists(folder.file("Orvalis.kes")));
    EXPECT_EQ(programTableCount(), 36);
    std::vector<AboutConfig> about = allRecords<AboutConfig>();
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].version, currentDataVersion);
    EXPECT_EQ(countOf<Payment>(), 3);
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    EXPECT_TRUE(companyName.isEmpty());
    EXPECT_EQ(decimalPlaces, 1); // the new receipt layout's
    EXPECT_EQ(drawerPort, 0);
    EXPECT_EQ(displayPort, 0);

    // Nothing is committed by the start-up itself.
    mainDatabase.rollback();
    EXPECT_EQ(countOf<AboutConfig>(), 0);
    EXPECT_EQ(countOf<Payment>(), 0);
}

TEST_F(Startup, StoredSettingsAreLoaded)
{
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    AboutConfig about;
    about.version = 35;
    about.regName = "美麗坊";
    insert(about);
    POSReceiptSetup receipt;
    receipt.dec_len = 0;
    insert(receipt);
    SystemConfig config;
    config.drawer = 3;
    config.display = 2;
    insert(config);
    mainDatabase.commit();
    mainDatabase.close();

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(companyName, "美麗坊");
    EXPECT_EQ(decimalPlaces, 0);
    EXPECT_EQ(drawerPort, 3);
    EXPECT_EQ(displayPort, 2);
}

TEST_F(Startup, WithoutSettingRowsTheDefaultsStay)
{
    storeDatabase(35, "");
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(decimalPlaces, -1);
    EXPECT_EQ(drawerPort, 0);
    EXPECT_EQ(displayPort, 0);
}

// A database of a later data version is left as it is, also the log beside it, which is not moved
// into the file: with the log as the later program left it, and with a log that raised the version.
TEST_F(Startup, DatabaseOfANewerProgramIsRefusedUntouched)
{
    // The files of a database stored at `stored`, and of a run on it that sets the version to
    // `logged` as the run left them before it closed the database.
    auto filesOf = [this](int stored, std::optional<int> logged) {
        for (const QString name : { "Orvalis.kes", "Orvalis.kes-wal" })
            QFile::remove(folder.file(name));
        storeDatabase(stored, "Later");
        std::map<QString, QByteArray> files;
        if (logged) {
            EXPECT_TRUE(mainDatabase.open(programDatabaseName));
            KesraCursor<AboutConfig> about(dbCursorForUpdate);
            EXPECT_EQ(about.select(), 1);
            about->version = int2(*logged);
            about.update();
            addMembers(200);
            mainDatabase.commit();
            files["Orvalis.kes-wal"] = readFileBytes(folder.file("Orvalis.kes-wal"));
        }
        files["Orvalis.kes"] = readFileBytes(folder.file("Orvalis.kes"));
        mainDatabase.close();
        return files;
    };
    const std::map<QString, QByteArray> cases[]
        = { filesOf(36, std::nullopt), filesOf(36, 36), filesOf(35, 36) };
    for (const auto& files : cases) {
        QFile::remove(folder.file("Orvalis.kes-wal"));
        for (const auto& [name, bytes] : files)
            writeFileBytes(folder.file(name), bytes);
        EXPECT_EQ(startDatabase(mainDatabase), DatabaseStart::NewerVersion);
        EXPECT_FALSE(mainDatabase.isOpen());
        EXPECT_TRUE(companyName.isEmpty());
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(readFileBytes(folder.file(name)), bytes) << name.toStdString();
    }

    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 36);
    EXPECT_EQ(countOf<SystemConfig>(), 0);
}

// The upgrade of a large shop takes seconds before the main window shows anything: the wait cursor
// shows while it writes, and goes when it ends, also when it fails. A start with nothing to
// upgrade shows none.
TEST_F(Startup, TheDataAreUpgradedUnderAWaitCursor)
{
    storeDatabase(34, "", 3);

    // Failed once the upgrade has written its version: nothing of it stays.
    {
        StatementWatch watch;
        bool upgrading = false;
        watch.onWrite = [&upgrading](const char* table) {
            upgrading = upgrading || std::string(table) == "AboutConfig";
        };
        watch.onStep = [&upgrading] { return upgrading; };
        EXPECT_THROW(startDatabase(mainDatabase), dbException);
        EXPECT_TRUE(upgrading);
    }
    EXPECT_EQ(shownCursor(), -1);
    mainDatabase.rollback();
    mainDatabase.close();

    std::vector<int> atWrites;
    {
        StatementWatch watch;
        watch.onWrite = [&atWrites](const char*) { atWrites.push_back(shownCursor()); };
        ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    }
    EXPECT_EQ(std::set<int>(atWrites.begin(), atWrites.end()), std::set<int> { Qt::WaitCursor });
    EXPECT_EQ(shownCursor(), -1);
    mainDatabase.commit();
    mainDatabase.close();

    std::set<int> atSteps;
    {
        StatementWatch watch;
        watch.onStep = [&atSteps] {
            atSteps.insert(shownCursor());
            return false;
        };
        ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    }
    EXPECT_EQ(atSteps, std::set<int> { -1 });
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, currentDataVersion);
}

// Something that is no file in the place of the database file, its log or its journal (a FIFO
// would keep the start waiting for a writer for ever) is refused at once by its name, untouched.
TEST_F(Startup, WhatIsNoFileIsRefusedByItsName)
{
    storeDatabase(35, "");
    const QByteArray sound = readFileBytes(folder.file("Orvalis.kes"));
    const QString told
        = "資料庫開啟錯誤.\n%1 不是一般的檔案 (例如是具名管道、裝置或資料夾), 所有檔案都未作任何更改. "
          "請把它移到別處後再執行程式.";
    struct Case {
        const char* name;
        bool folder; // a folder in its place, else a FIFO
        DatabaseStart start;
    } cases[] = {
        { "Orvalis.kes", false, DatabaseStart::DatabaseNotAFile },
        { "Orvalis.kes-wal", false, DatabaseStart::LogNotAFile },
        { "Orvalis.kes-journal", false, DatabaseStart::JournalNotAFile },
        { "Orvalis.kes-wal", true, DatabaseStart::LogNotAFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.folder ? " as a folder" : " as a FIFO"));
        const QString path = folder.file(c.name);
        QFile::remove(folder.file("Orvalis.kes"));
        if (QString(c.name) != "Orvalis.kes")
            writeFileBytes(folder.file("Orvalis.kes"), sound);
        ASSERT_TRUE(c.folder ? QDir().mkdir(path) : mkfifo(path.toUtf8().constData(), 0600) == 0);
        EXPECT_EQ(runInChildProcess([] {
            alarm(30);
            return int(startDatabase(mainDatabase));
        }),
            int(c.start));
        EXPECT_EQ(startFailedMessage(c.start), told.arg(c.name));
        struct stat facts { };
        EXPECT_TRUE(stat(path.toUtf8().constData(), &facts) == 0
            && (c.folder ? S_ISDIR(facts.st_mode) : S_ISFIFO(facts.st_mode)));
        if (QString(c.name) != "Orvalis.kes") {
            EXPECT_EQ(readFileBytes(folder.file("Orvalis.kes")), sound);
        }
        c.folder ? QDir(path).removeRecursively() : QFile::remove(path);
    }
}

// A database file that the account running the program may not read is told by its rights, never
// as damage.
TEST_F(Startup, AFileThatMayNotBeReadIsToldByItsRights)
{
    storeDatabase(35, "");
    const QByteArray bytes = folder.file("Orvalis.kes").toUtf8();
    ASSERT_EQ(chmod(bytes.constData(), 0), 0);
    // The system lets root read any file: the start runs as another account then, which owns the
    // data folder and its files.
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_EQ(chown(folder.file(name).toUtf8().constData(), nobody, nobody), 0);
        ASSERT_EQ(chown(folder.str().c_str(), nobody, nobody), 0);
    }
    const int start = runInChildProcess([nobody] {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            return 100;
        return int(startDatabase(mainDatabase));
    });
    EXPECT_EQ(start, int(DatabaseStart::NotWritable));
    EXPECT_EQ(startFailedMessage(DatabaseStart::NotWritable),
        "資料庫開啟錯誤.\n資料夾或資料庫檔案不能讀取或寫入 (請檢查權限及磁碟空間).");
}

// A database on which someone ran SQLite's ANALYZE holds SQLite's statistics besides exactly the
// program's tables: it opens with its data, and an archive of it restores. Opening it drops the
// statistics, which would change how the program's statements read the tables.
TEST_F(Startup, ADatabaseWithSqlitesStatisticsOpensAndRestores)
{
    storeDatabase(35, "統計店", 50);
    auto analyze = [](const QString& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        registerBig5Collation(db);
        EXPECT_EQ(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    auto statistics = [] {
        return mainDatabase
            .selectRow(dbQuery("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'sqlite_stat%'"))
            .integer(0);
    };
    analyze(folder.file("Orvalis.kes"));
    TempFolder other;
    const std::string archived = other.str() + "/Orvalis0.ovb";
    TBackupFile archive;
    ASSERT_TRUE(archive.BackupEntries(
        { { mainDatabase.databaseFile(), folder.file("Orvalis.kes").toStdString() } }, archived));

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(companyName, "統計店");
    EXPECT_EQ(countOf<Member>(), 50);
    EXPECT_EQ(statistics(), 0);
    addMembers(1, 51);
    mainDatabase.commit();
    EXPECT_EQ(countOf<Member>(), 51);

    ASSERT_TRUE(restoreDatabaseFrom(mainDatabase, archive, archived));
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(countOf<Member>(), 50);
    EXPECT_EQ(statistics(), 0);
}

// A start that fails says why below "資料庫開啟錯誤.", so that the shop knows what to do.
TEST_F(Startup, FailedOpensTellTheirCause)
{
    SmallDisk disk(1 << 20);
    const QString unwritable = "資料庫開啟錯誤.\n資料夾或資料庫檔案不能讀取或寫入 (請檢查權限及磁碟空間).";
    const QString damaged = "資料庫開啟錯誤.\n資料庫檔案已損壞, 或不是本程式的資料庫.";
    storeDatabase(35, "");
    const QByteArray sound = readFileBytes(folder.file("Orvalis.kes"));
    ASSERT_GT(sound.size(), 8192);
    struct Case {
        const char* what;
        std::function<bool()> prepare; // false: the case cannot be made here
        DatabaseStart start;
        QString message;
    } cases[] = {
        { "missing folder",
            [&] {
                mainDatabase.rootPath = folder.str() + "/missing";
                return true;
            },
            DatabaseStart::NotWritable, unwritable },
        { "not a database",
            [&] {
                writeFileBytes(folder.file("Orvalis.kes"), QByteArray(20000, 'x'));
                return true;
            },
            DatabaseStart::Damaged, damaged },
        { "cut short in its first page",
            [&] {
                writeFileBytes(folder.file("Orvalis.kes"), sound.left(1000));
                return true;
            },
            DatabaseStart::Damaged, damaged },
        { "first page overwritten",
            [&] {
                writeFileBytes(folder.file("Orvalis.kes"), sound.left(16) + noise(4080) + sound.mid(4096));
                return true;
            },
            DatabaseStart::Damaged, damaged },
        { "no room for a new database",
            [&] {
                if (!disk.mounted())
                    return false;
                mainDatabase.rootPath = disk.str();
                disk.fillUntilFree(0);
                return true;
            },
            DatabaseStart::NotWritable, unwritable },
        { "read-only file system",
            [&] {
                if (!disk.mounted())
                    return false;
                disk.empty();
                writeFileBytes(disk.file("Orvalis.kes"), sound);
                mainDatabase.rootPath = disk.str();
                return disk.makeReadOnly();
            },
            DatabaseStart::NotWritable, unwritable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainDatabase.rootPath = folder.str();
        if (!c.prepare()) {
            std::printf("skipped \"%s\": %s\n", c.what, disk.whyNot().c_str());
            continue;
        }
        const DatabaseStart start = startDatabase(mainDatabase);
        EXPECT_EQ(int(start), int(c.start));
        EXPECT_EQ(startFailedMessage(start), c.message);
        EXPECT_FALSE(mainDatabase.isOpen());
    }
    EXPECT_EQ(startFailedMessage(DatabaseStart::NewerVersion),
        "資料庫開啟錯誤.\n資料庫由較新版本的程式寫入, 請使用新版本的程式開啟.");
    EXPECT_EQ(startFailedMessage(DatabaseStart::InUse), "資料庫不能同時開啟.");
}

TEST_F(Startup, SecondCopyIsRefusedWhileTheFirstStaysUsable)
{
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    mainDatabase.commit();

    const std::string root = folder.str();
    int outcome = runInChildProcess([root] {
        KesraDatabase second;
        second.rootPath = root;
        DatabaseStart result = startDatabase(second);
        return int(result) * 10 + (second.isOpen() ? 1 : 0);
    });
    EXPECT_EQ(outcome, int(DatabaseStart::InUse) * 10);

    Member member;
    member.id = "A001";
    insert(member);
    mainDatabase.commit();
    EXPECT_EQ(countOf<Member>(), 1);
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, currentDataVersion);
}

// A crash during a backup or restore leaves its temporary files in the data folder: the start-up
// removes those (its own names only, and only those no running program holds), and a second
// copy, refused, touches none.
TEST_F(Startup, LeftoverTemporaryFilesAreRemoved)
{
    const QStringList leftovers = { ".orvalis-tmp-Orvalis.kes.a1B2c3", ".orvalis-tmp-Orvalis.kes.a1B2c3-wal",
        ".orvalis-tmp-Orvalis0.ovb.XyZ123", ".orvalis-tmp-shop.002.000000" };
    // Other programs' files, and names the program does not make.
    const QStringList kept
        = { "Orvalis0.ovb", "notes.tmp", ".Orvalis.kes.tmp-a1B2c3", ".notes.txt.tmp-abcdef",
              ".Orvalis0.ovb.tmp-XyZ123", ".orvalis-tmp-Orvalis.kes", ".orvalis-tmp-Orvalis.kes.abc",
              "orvalis-tmp-Orvalis.kes.abcdef", ".orvalis-tmp-Orvalis.kes.abcdef.txt" };
    storeDatabase(35, "");
    for (const QString& name : leftovers + kept)
        writeFileBytes(folder.file(name), "left");
    // A backup of another running program writing into the folder.
    std::string inUse;
    const int writing = createTemporaryFileFor(folder.str() + "/Orvalis1.ovb", inUse);
    ASSERT_GE(writing, 0);
    auto present = [this](const QStringList& names) {
        QStringList found;
        for (const QString& name : names)
            if (QFile::exists(folder.file(name)))
                found.append(name);
        return found;
    };

    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    const std::string root = folder.str();
    EXPECT_EQ(runInChildProcess([root] {
        KesraDatabase second;
        second.rootPath = root;
        return int(startDatabase(second));
    }),
        int(DatabaseStart::InUse));
    EXPECT_EQ(present(leftovers), leftovers);
    mainDatabase.close();

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(present(leftovers), QStringList());
    EXPECT_EQ(present(kept), kept);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(inUse)));
    close(writing);
}

// An archive of an earlier data version, without a table and a column that later versions add,
// restores; the next start adds them and brings its records up to date.
TEST_F(Startup, ArchiveOfAnEarlierVersionRestoresAndIsUpgraded)
{
    TempFolder earlier;
    {
        KesraDatabase old;
        old.rootPath = earlier.str();
        ASSERT_TRUE(old.open(programDatabaseName));
        AboutConfig about;
        about.version = 30;
        about.regName = "舊店";
        insert(about);
        Member member;
        member.id = "A001";
        member.applyDate = makeDbDateTime(2010, 3, 4);
        insert(member);
        old.commit();
        old.close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(earlier.file("Orvalis.kes").toUtf8().constData(), &db), SQLITE_OK);
    registerBig5Collation(db);
    EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE Member DROP COLUMN pbExpireDate; DROP TABLE SystemConfig",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    mainDatabase.commit();
    TBackupFile archive;
    const std::string archived = earlier.str() + "/Orvalis0.ovb";
    ASSERT_TRUE(archive.BackupEntries(
        { { mainDatabase.databaseFile(), earlier.file("Orvalis.kes").toStdString() } }, archived));
    ASSERT_TRUE(restoreDatabaseFrom(mainDatabase, archive, archived));

    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    EXPECT_EQ(companyName, "舊店");
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, currentDataVersion);
    EXPECT_EQ(countOf<SystemConfig>(), 1);
    std::vector<Member> members = allRecords<Member>();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].visitDate, makeDbDateTime(2010, 3, 4));
    EXPECT_EQ(members[0].pbExpireDate, makeDbDateTime(2001, 1, 1));
}
