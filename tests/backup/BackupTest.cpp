#include "backup/Backup.h"

#include "ArchiveTestSupport.h"
#include "SmallDisk.h"
#include "backup/TemporaryFiles.h"
#include "data/Big5.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/SingleRow.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A record type of its own, so that restores can be checked for the program's tables.
struct BackupProbe {
    const char* name = "";
    int4 amount = 0;

    static constexpr const char* dbTableName = "BackupProbe";
    static void dbDescribe(dbTableBuilder<BackupProbe>& table)
    {
        table.field("name", &BackupProbe::name, INDEXED).field("amount", &BackupProbe::amount);
    }
};
REGISTER(BackupProbe);

} // namespace

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(data.path());
        ASSERT_TRUE(openNewDatabase());
        events.attach(archive);
        archive.BackupTitle = "Backup Kesra";
    }
    void TearDown() override
    {
        db.close();
        QDir::setCurrent(previousFolder);
        setCurrentTimeForTesting(-1);
        setFreeSpaceProbeForTesting({});
    }

    // Opens the database of the working directory and gives a new one its data version, as the
    // start-up does.
    bool openNewDatabase()
    {
        if (!db.open("Orvalis"))
            return false;
        AboutConfig current;
        current.version = currentDataVersion;
        dbCursor<AboutConfig> about;
        selectSingleRow(about, current);
        db.commit();
        return true;
    }
    void addProbe(const std::string& name, int amount = 0)
    {
        BackupProbe probe;
        probe.name = name.c_str();
        probe.amount = amount;
        insert(probe);
    }
    std::vector<std::string> probeNames()
    {
        std::vector<std::string> names;
        KesraCursor<BackupProbe> cursor;
        for (bool more = cursor.select() > 0; more; more = cursor.gotoNext())
            names.push_back(cursor->name);
        return names;
    }
    QStringList dataFolderFiles() const
    {
        return QDir(data.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::string archivePath(const char* name) const { return archives.file(name).toStdString(); }

    TempFolder data;
    TempFolder archives;
    QString previousFolder;
    KesraDatabase db;
    TBackupFile archive;
    ArchiveEvents events;
};

TEST_F(BackupTest, RestoreBringsBackTheDataOfTheBackup)
{
    addProbe("甲", 1);
    addProbe("乙", 2);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    addProbe("丙", 3);
    db.commit();
    EXPECT_EQ(probeNames().size(), 3u);

    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis0.ovb")));
    EXPECT_FALSE(db.isOpen());
    // Nothing is left beside the restored file: no temporary file, no log of the old database.
    EXPECT_EQ(dataFolderFiles(), (QStringList { "Orvalis.kes", "Orvalis.lock" }));
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), (std::vector<std::string> { "甲", "乙" }));
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(BackupTest, ArchiveEntryIsNamedAfterTheDatabaseFile)
{
    addProbe("a");
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("x.ovb")), BackupOutcome::Written);
    std::vector<std::string> names;
    TBackupFile reader;
    events.attach(reader);
    reader.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
        names.push_back(name);
        doRestore = false;
    };
    ASSERT_TRUE(reader.Restore(archivePath("x.ovb"), std::string()));
    EXPECT_EQ(names, std::vector<std::string> { db.databaseFile() });
    // The backup committed the pending insert first.
    db.rollback();
    EXPECT_EQ(probeNames(), std::vector<std::string> { "a" });
}

TEST_F(BackupTest, RestoreOfADamagedArchiveLeavesTheLiveDatabase)
{
    for (int i = 0; i < 300; ++i)
        addProbe("probe " + std::to_string(i), i);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("good.ovb")), BackupOutcome::Written);
    const QByteArray good = readFileBytes(archives.file("good.ovb"));
    addProbe("after");
    db.commit();
    db.close();
    const QByteArray liveBefore = readFileBytes(data.file("Orvalis.kes"));
    ASSERT_TRUE(db.open("Orvalis"));
    const QStringList filesBefore = dataFolderFiles();

    // An SQLite file without the program's tables, and a file that is no database at all.
    QString foreign = archives.file("foreign.kes");
    sqlite3* other = nullptr;
    sqlite3_open(foreign.toUtf8().constData(), &other);
    sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QString text = archives.file("text.kes");
    writeFileBytes(text, QByteArray(5000, 'z'));
    TBackupFile writer;
    events.attach(writer);
    ASSERT_TRUE(
        writer.BackupEntries({ { db.databaseFile(), foreign.toStdString() } }, archivePath("foreign.ovb")));
    ASSERT_TRUE(writer.BackupEntries({ { db.databaseFile(), text.toStdString() } }, archivePath("text.ovb")));
    ASSERT_TRUE(
        writer.BackupEntries({ { "/elsewhere/Other.kes", text.toStdString() } }, archivePath("none.ovb")));

    // The archive reader refuses the damaged archives (3: unreadable archive, 1: the database
    // entry cannot be decoded, 6: a block fails to inflate); the database checks the others.
    struct Case {
        std::string what;
        QByteArray bytes;
        int error;
    };
    std::vector<Case> cases;
    for (int length : { 0, 10, 40, int(good.size()) - 4 })
        cases.push_back({ "truncated to " + std::to_string(length), good.left(length), 3 });
    cases.push_back({ "truncated in the database", good.left(good.size() / 3), 1 });
    // A flipped bit inside a block's deflate data can leave the inflated chunk as it was (a bit of
    // the code table of unused codes); one in the block's checksum always damages it. The blocks
    // follow the segment's magic, each after its length.
    std::vector<int> checksums;
    for (int at = int(good.indexOf(QByteArray("EC2", 4))) + 4;;) {
        int32_t length = 0;
        std::memcpy(&length, good.constData() + at, 4);
        if (length == 0)
            break;
        at += 4 + std::abs(length);
        if (length > 0) // a block stored uncompressed has no checksum
            checksums.push_back(at - 1);
    }
    ASSERT_GE(checksums.size(), 3u);
    for (int at : { checksums.front(), checksums[checksums.size() / 2], checksums.back() }) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        cases.push_back({ "bit flipped at " + std::to_string(at), flipped, 6 });
    }
    cases.push_back({ "foreign database", readFileBytes(archives.file("foreign.ovb")), 0 });
    cases.push_back({ "not a database", readFileBytes(archives.file("text.ovb")), 0 });
    cases.push_back({ "no database entry", readFileBytes(archives.file("none.ovb")), 0 });

    for (const Case& c : cases) {
        writeFileBytes(archives.file("damaged.ovb"), c.bytes);
        EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("damaged.ovb"))) << c.what;
        EXPECT_EQ(archive.ErrorCode(), c.error) << c.what;
        EXPECT_TRUE(db.isOpen()) << c.what;
        EXPECT_EQ(dataFolderFiles(), filesBefore) << c.what;
    }
    EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("missing.ovb")));
    EXPECT_EQ(probeNames().size(), 301u);
    db.close();
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), liveBefore);
}

TEST_F(BackupTest, RestoreWritesOnlyTheDatabaseEntry)
{
    addProbe("kept");
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("plain.ovb")), BackupOutcome::Written);
    // The database file out of the archive, archived again beside another file.
    TBackupFile reader;
    events.attach(reader);
    ASSERT_TRUE(reader.Restore(archivePath("plain.ovb"), archives.str()));
    QString note = archives.file("note.txt");
    writeFileBytes(note, "not for the data folder");
    TBackupFile writer;
    events.attach(writer);
    ASSERT_TRUE(
        writer.BackupEntries({ { data.file("note.txt").toStdString(), note.toStdString() },
                                 { "/somewhere/Orvalis.kes", archives.file("Orvalis.kes").toStdString() } },
            archivePath("mixed.ovb")));
    addProbe("dropped");
    db.commit();
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("mixed.ovb")));
    EXPECT_EQ(dataFolderFiles(), (QStringList { "Orvalis.kes", "Orvalis.lock" }));
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "kept" });
}

TEST_F(BackupTest, MultiVolumeBackupRestores)
{
    for (int i = 0; i < 2000; ++i)
        addProbe("member " + std::to_string(i * 7919 % 10007), i);
    db.commit();
    archive.MaxSize = 20000;
    ASSERT_EQ(archiveDatabase(db, archive, archivePath("v.ovb")), BackupOutcome::Written);
    ASSERT_GE(events.disksAsked.size(), 1u);
    ASSERT_TRUE(QFileInfo::exists(archives.file("v.002")));
    addProbe("later");
    db.commit();

    // Without a handler of the caller's, each volume is taken when its file is there.
    archive.OnNeedDisk = nullptr;
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("v.ovb")));
    EXPECT_FALSE(archive.OnNeedDisk);
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames().size(), 2000u);
}

TEST_F(BackupTest, CopyNamesAndRotation)
{
    EXPECT_EQ(dailyBackupName("Orvalis", 3), "Orvalis3.ovb");
    EXPECT_EQ(exitBackupName("Orvalis", 3), "Orvalis3T.ovb");

    // Copy 5 after the number kept was lowered to 3: copy 5 is written, then 0 to 2 rotate, and
    // daily and on-exit backups share the counter.
    setCurrentTimeForTesting(makeDbDateTime(2026, 5, 1, 9, 30).stamp);
    BackupRecord settings;
    settings.everytime = true;
    settings.lastBackup = 5;
    settings.totalBackup = 3;
    settings.lastBackupDate = makeDbDateTime(2026, 4, 30, 18, 45);
    std::vector<std::string> names;
    names.push_back(*takeExitBackup(settings, "Orvalis"));
    EXPECT_TRUE(settings.isEveryTime);
    names.push_back(*takeDailyBackup(settings, "Orvalis"));
    EXPECT_FALSE(settings.isEveryTime);
    EXPECT_FALSE(takeDailyBackup(settings, "Orvalis")); // once a day
    names.push_back(*takeExitBackup(settings, "Orvalis"));
    setCurrentTimeForTesting(makeDbDateTime(2026, 5, 2, 8, 0).stamp);
    names.push_back(*takeDailyBackup(settings, "Orvalis"));
    EXPECT_EQ(names,
        (std::vector<std::string> { "Orvalis5T.ovb", "Orvalis0.ovb", "Orvalis1T.ovb", "Orvalis2.ovb" }));
    EXPECT_EQ(settings.lastBackup, 0);
    // The day moves on; the entered backup time of day stays.
    EXPECT_EQ(toDateTime(settings.lastBackupDate), QDateTime(QDate(2026, 5, 2), QTime(18, 45, 0)));

    // Disabled backups change nothing; a damaged count of copies does not divide by zero.
    BackupRecord off;
    off.everyday = false;
    off.lastBackupDate = makeDbDateTime(2026, 1, 1);
    EXPECT_FALSE(takeDailyBackup(off, "Orvalis"));
    EXPECT_FALSE(takeExitBackup(off, "Orvalis"));
    EXPECT_EQ(off.lastBackupDate, makeDbDateTime(2026, 1, 1));
    BackupRecord undated;
    undated.lastBackupDate = dbDateTime();
    EXPECT_EQ(*takeDailyBackup(undated, "Orvalis"), "Orvalis0.ovb");
    EXPECT_EQ(undated.lastBackupDate, makeDbDateTime(2026, 5, 2));
    EXPECT_FALSE(takeDailyBackup(undated, "Orvalis"));
    BackupRecord damaged;
    damaged.everytime = true;
    damaged.totalBackup = 0;
    EXPECT_EQ(*takeExitBackup(damaged, "Orvalis"), "Orvalis0T.ovb");
    EXPECT_EQ(damaged.lastBackup, 0);
}

TEST_F(BackupTest, NewSettingsDoNotBackUpOnTheFirstDay)
{
    setCurrentTimeForTesting(makeDbDateTime(2026, 7, 8, 14, 0).stamp);
    BackupRecord settings = newBackupSettings("/home/shop");
    EXPECT_EQ(settings.lastBackupDate, makeDbDateTime(2026, 7, 8));
    EXPECT_TRUE(settings.everyday);
    EXPECT_FALSE(settings.everytime);
    EXPECT_EQ(settings.totalBackup, 7);
    EXPECT_EQ(settings.hour, 1);
    EXPECT_FALSE(takeDailyBackup(settings, "Orvalis"));
    EXPECT_EQ(newBackupSettings("/home/shopdb").totalBackup, 3);
    EXPECT_EQ(newBackupSettings("/home/shopDB").totalBackup, 7);
}

TEST_F(BackupTest, CopiesGoToTheUsableLocationsOrTheDataFolder)
{
    TempFolder one, two;
    const std::string missing = one.str() + "/missing";
    struct Case {
        const char* what;
        bool backupPath;
        std::string path;
        bool backupPath2;
        std::string path2;
        std::vector<std::string> folders;
    } cases[] = {
        { "both", true, one.str(), true, " \t" + two.str() + "\x01 ", { one.str(), two.str() } },
        { "first missing", true, missing, true, two.str(), { two.str() } },
        { "second unticked", true, one.str(), false, two.str(), { one.str() } },
        { "none usable", true, missing, true, "   ", { data.str() } },
        { "none ticked", false, one.str(), false, two.str(), { data.str() } },
    };
    for (const Case& c : cases) {
        BackupRecord settings;
        settings.backupPath = c.backupPath;
        settings.path = c.path.c_str();
        settings.backupPath2 = c.backupPath2;
        settings.path2 = c.path2.c_str();
        EXPECT_EQ(backupFolders(settings, db.rootPath), c.folders) << c.what;
    }

    BackupRecord settings;
    settings.backupPath = settings.backupPath2 = true;
    const std::string path = one.str(), path2 = two.str();
    settings.path = path.c_str();
    settings.path2 = path2.c_str();
    writeFileBytes(one.file("Orvalis4.ovb"), "an older copy");
    for (const std::string& folder : backupFolders(settings, db.rootPath))
        EXPECT_EQ(backupDatabaseTo(db, archive, folder + "/Orvalis4.ovb"), BackupOutcome::Written) << folder;
    for (const TempFolder* folder : { &one, &two }) {
        TBackupFile reader;
        events.attach(reader);
        EXPECT_EQ(reader.GetArchiveTitle(folder->file("Orvalis4.ovb").toStdString()), "Backup Kesra");
        EXPECT_TRUE(reader.Restore(folder->file("Orvalis4.ovb").toStdString(), archives.str()));
    }
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    EXPECT_EQ(archive.MaxSize, INT32_MAX);
}

TEST_F(BackupTest, VolumeLimitFollowsFreeSpace)
{
    int32_t limit = volumeLimit(archives.file("x.ovb").toStdString());
    EXPECT_GT(limit, 0);
    EXPECT_LE(limit, INT32_MAX);
    EXPECT_EQ(volumeLimit("/no/such/folder/x.ovb"), 0);

    std::string measured;
    int64_t free = 0;
    setFreeSpaceProbeForTesting([&](const std::string& folder) {
        measured = folder;
        return free;
    });
    for (auto [bytes, expected] : { std::pair<int64_t, int32_t> { 50000, 48976 }, { -1, 0 },
             { int64_t(INT32_MAX) + 1, INT32_MAX }, { INT32_MAX, INT32_MAX - 1024 } }) {
        free = bytes;
        EXPECT_EQ(volumeLimit(archivePath("x.ovb")), expected) << bytes;
    }
    EXPECT_EQ(measured, archives.str());
    setFreeSpaceProbeForTesting({});
}

TEST_F(BackupTest, SettingsChecks)
{
    TempFolder one, two;
    auto input = [&] {
        BackupSettingsInput in;
        in.backupPath = in.backupPath2 = true;
        in.path = one.path();
        in.path2 = two.path();
        in.hour = "1";
        return in;
    };
    struct Case {
        const char* what;
        std::function<void(BackupSettingsInput&)> change;
        QString message;
        BackupSettingsProblem::Field focus;
    } cases[] = {
        { "first folder missing", [&](auto& in) { in.path = one.path() + "/x"; },
            one.path() + "/x資料夾不存在.", BackupSettingsProblem::Path },
        { "second folder missing", [&](auto& in) { in.path2 = ""; }, "資料夾不存在.",
            BackupSettingsProblem::Path2 },
        { "same folders", [&](auto& in) { in.path2 = in.path; }, "兩個備份位置不能相同.",
            BackupSettingsProblem::None },
        { "too many copies", [](auto& in) { in.totalBackup = 128; }, "保留數目必須小過128.",
            BackupSettingsProblem::None },
        { "hour too large", [](auto& in) { in.hour = "128"; }, "每小時必須小過128.",
            BackupSettingsProblem::None },
        { "hour not a number", [](auto& in) { in.hour = "1a"; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour blank", [](auto& in) { in.hour = " "; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour with an exponent", [](auto& in) { in.hour = "1e1"; }, "數值錯誤.",
            BackupSettingsProblem::None },
        { "hour with a fraction", [](auto& in) { in.hour = "12.0"; }, "數值錯誤.",
            BackupSettingsProblem::None },
        { "hour negative", [](auto& in) { in.hour = "-1"; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour with a sign", [](auto& in) { in.hour = "+5"; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour far too large", [](auto& in) { in.hour = "99999999999"; }, "每小時必須小過128.",
            BackupSettingsProblem::None },
        { "hourly without exit", [](auto& in) { in.everyhour = true; }, "如選擇每小時, 必須選擇每次離開",
            BackupSettingsProblem::None },
        { "hourly at 0",
            [](auto& in) {
                in.everyhour = in.everytime = true;
                in.hour = "0";
            },
            "每小時必須輸入-127.", BackupSettingsProblem::None },
    };
    for (const Case& c : cases) {
        BackupSettingsInput in = input();
        c.change(in);
        std::optional<BackupSettingsProblem> problem = checkBackupSettings(in);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
        EXPECT_EQ(problem->focus, c.focus) << c.what;
    }
    BackupSettingsInput fine = input();
    fine.everyhour = fine.everytime = true;
    fine.hour = "127";
    fine.totalBackup = 127;
    EXPECT_FALSE(checkBackupSettings(fine));
    fine.backupPath = fine.backupPath2 = false;
    fine.path = fine.path2 = "/no/such/folder";
    EXPECT_FALSE(checkBackupSettings(fine));
}

namespace {

// Every file of a folder (hidden ones too) with its bytes.
std::map<QString, QByteArray> folderContents(const QString& path)
{
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents[name] = readFileBytes(QDir(path).filePath(name));
    return contents;
}

mode_t fileMode(const QString& path)
{
    struct stat facts { };
    stat(QFile::encodeName(path).constData(), &facts);
    return facts.st_mode & 07777;
}

// Runs SQL on a database file of its own.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    registerBig5Collation(db);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

} // namespace

TEST_F(BackupTest, TheDatabaseFilesAreRefusedAsTargets)
{
    addProbe("kept", 1);
    db.commit();
    QDir(data.path()).mkdir("sub");
    QFile::link(data.file("Orvalis.kes"), archives.file("link.ovb"));
    ASSERT_EQ(link(db.databaseFile().c_str(), archivePath("hard.ovb").c_str()), 0);
    const std::string live = db.databaseFile();
    const std::string targets[] = { live, live + "-wal", live + "-shm", db.lockFile(),
        archivePath("link.ovb"), archivePath("hard.ovb"), data.str() + "/sub/../Orvalis.kes",
        data.str() + "/sub/../Orvalis.lock" };
    const std::map<QString, QByteArray> before = folderContents(data.path());
    for (const std::string& target : targets) {
        EXPECT_TRUE(isDatabaseFile(db, target)) << target;
        EXPECT_EQ(backupDatabaseTo(db, archive, target), BackupOutcome::Failed) << target;
        EXPECT_EQ(folderContents(data.path()), before) << target;
    }
    EXPECT_TRUE(QFileInfo(archives.file("link.ovb")).isSymLink());
    EXPECT_FALSE(isDatabaseFile(db, data.str() + "/Orvalis0.ovb"));
    EXPECT_FALSE(isDatabaseFile(db, live + ".ovb"));
    db.close();
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "kept" });
}

// The archive is read from the database file itself: a backup needs no room in the data folder.
TEST_F(BackupTest, BackupNeedsNoRoomInTheDataFolder)
{
    SmallDisk small(8 << 20);
    if (!small.mounted())
        GTEST_SKIP() << small.whyNot();
    db.close();
    QDir::setCurrent(small.path());
    db.rootPath.clear();
    ASSERT_TRUE(openNewDatabase());
    for (int i = 0; i < 2000; ++i)
        addProbe(noise(100, uint32_t(i)).toHex().toStdString(), i);
    db.commit();
    db.close(); // the log goes into the database file
    ASSERT_TRUE(db.open("Orvalis"));
    small.fillUntilFree(QFileInfo(small.file("Orvalis.kes")).size() / 2);
    const QStringList before = QDir(small.path()).entryList(QDir::Files | QDir::Hidden);

    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), before);
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(archivePath("Orvalis0.ovb"), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    db.close();
    QDir::setCurrent(data.path());
}

// A backup killed at any point leaves the archive of its name as it was or complete, never
// missing or cut short, and its temporary files are the start-up's to remove.
TEST_F(BackupTest, KilledBackupsNeverLeaveThePreviousArchiveUnreadable)
{
    for (int i = 0; i < 4000; ++i)
        addProbe(noise(120, uint32_t(i)).toHex().toStdString(), i);
    db.commit();
    const std::string path = db.rootPath + "/Orvalis0.ovb";
    ASSERT_EQ(backupDatabaseTo(db, archive, path), BackupOutcome::Written);
    db.close();

    std::mt19937 random(2024);
    int killedWhileWriting = 0;
    for (int round = 0; round < 12; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            KesraDatabase child;
            TBackupFile writer;
            writer.OnProgress = [&](TBackupFile&, const std::string&, int, bool&) {
                if (write(pipeFds[1], "p", 1) != 1)
                    _exit(4);
            };
            if (!child.open("Orvalis"))
                _exit(3);
            for (;;) {
                BackupProbe probe;
                probe.name = "one more";
                insert(probe);
                child.commit();
                if (backupDatabaseTo(child, writer, path) != BackupOutcome::Written)
                    _exit(5);
            }
        }
        close(pipeFds[1]);
        // Killed after one of the events of the first backups, at a random moment after it.
        const int wanted = 1 + int(random() % 400);
        int seen = 0;
        char event = 0;
        while (seen < wanted && read(pipeFds[0], &event, 1) == 1)
            ++seen;
        usleep(useconds_t(random() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        ASSERT_EQ(seen, wanted) << "the child ended early with " << status;
        killedWhileWriting += !QDir(data.path())
                                   .entryList({ ".orvalis-tmp-Orvalis0.ovb.*" }, QDir::Files | QDir::Hidden)
                                   .isEmpty();

        TempFolder unpacked;
        TBackupFile reader;
        events.attach(reader);
        ASSERT_TRUE(reader.Restore(path, unpacked.str())) << "round " << round;
        EXPECT_TRUE(isUsableDatabaseFile(unpacked.file("Orvalis.kes").toStdString())) << "round " << round;
    }

    EXPECT_GT(killedWhileWriting, 0) << "no kill came while an archive was written";
    removeLeftoverTemporaryFiles(db.rootPath);
    QStringList left = dataFolderFiles();
    left.removeAll("Orvalis.kes-wal");
    EXPECT_EQ(left, (QStringList { "Orvalis.kes", "Orvalis.lock", "Orvalis0.ovb" }));
    ASSERT_TRUE(db.open("Orvalis"));
}

// A restore takes only a database whose every table and index is the program's own, defined as
// the program defines it: a clause of another's could delete or refuse records behind the
// program's back. One of an earlier data version may lack what later versions add.
TEST_F(BackupTest, RestoreTakesOnlyTheProgramsOwnDefinitions)
{
    for (int i = 0; i < 20; ++i)
        addProbe("probe " + std::to_string(i), i);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("good.ovb")), BackupOutcome::Written);
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(archivePath("good.ovb"), archives.str()));
    const QByteArray good = readFileBytes(archives.file("Orvalis.kes"));
    addProbe("after");
    db.commit();
    const std::map<QString, QByteArray> before = folderContents(data.path());

    // The program's definition of the probe table, and the same table made anew with one part of
    // it changed.
    const std::string columns = R"("name" TEXT COLLATE BIG5 NOT NULL DEFAULT '', )"
                                R"("amount" INTEGER NOT NULL DEFAULT 0)";
    auto probeTable = [&](const std::string& from, const std::string& to) {
        std::string definition = columns;
        const size_t at = definition.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            definition.replace(at, from.size(), to);
        return R"(DROP TABLE BackupProbe; CREATE TABLE "BackupProbe" (_oid INTEGER PRIMARY KEY AUTOINCREMENT, )"
            + definition + R"(); CREATE INDEX "idx_BackupProbe_name" ON "BackupProbe" ("name");)";
    };
    const std::string earlier = "UPDATE AboutConfig SET version = 30;";
    struct Case {
        const char* what;
        std::string sql;
        bool restores;
    } cases[] = {
        { "the program's definition made anew", probeTable("", "") + "/* made anew */", true },
        { "conflict clause", probeTable("DEFAULT ''", "DEFAULT '' UNIQUE ON CONFLICT REPLACE"), false },
        { "NOT NULL conflict clause",
            probeTable("NOT NULL DEFAULT 0", "NOT NULL ON CONFLICT IGNORE DEFAULT 0"), false },
        { "CHECK", probeTable("DEFAULT 0", "DEFAULT 0 CHECK (amount < 100)"), false },
        { "default", probeTable("DEFAULT 0", "DEFAULT 7"), false },
        { "collation", probeTable("COLLATE BIG5", "COLLATE NOCASE"), false },
        { "column type", probeTable("\"amount\" INTEGER", "\"amount\" TEXT"), false },
        { "keyword quoted as a name", probeTable("NOT NULL DEFAULT 0", "\"NOT\" \"NULL\" DEFAULT 0"), false },
        { "generated column", probeTable("DEFAULT 0", "DEFAULT 0, \"twice\" INTEGER AS (amount * 2)"),
            false },
        { "extra column", probeTable("DEFAULT 0", "DEFAULT 0, \"note\" TEXT NOT NULL DEFAULT ''"), false },
        { "missing column of the current version", "ALTER TABLE BackupProbe DROP COLUMN amount", false },
        { "missing table of the current version", "DROP TABLE BackupProbe", false },
        // An archive of the release before an index was added: every start makes the index.
        { "missing index of the current version", "DROP INDEX idx_BackupProbe_name", true },
        { "extra index", "CREATE INDEX byAmount ON BackupProbe(amount)", false },
        { "index of the program defined otherwise",
            "DROP INDEX idx_BackupProbe_name; CREATE UNIQUE INDEX idx_BackupProbe_name ON BackupProbe(name)",
            false },
        { "trigger",
            "CREATE TRIGGER wipe AFTER INSERT ON BackupProbe BEGIN DELETE FROM BackupProbe WHERE _oid <> "
            "new._oid; "
            "END",
            false },
        { "view", "CREATE VIEW probes AS SELECT name FROM BackupProbe", false },
        { "unknown table", "CREATE TABLE Extra(x)", false },
        { "virtual table", "CREATE VIRTUAL TABLE boxes USING rtree(id, x0, x1)", false },
        { "statistics", "ANALYZE", false },
        { "newer data version", "UPDATE AboutConfig SET version = 36", false },
        { "no data version", "DELETE FROM AboutConfig", false },
        { "earlier version without a later column and table",
            earlier + "ALTER TABLE BackupProbe DROP COLUMN amount; DROP TABLE ColWidth", true },
        { "earlier version with a conflict clause",
            earlier + probeTable("DEFAULT ''", "DEFAULT '' UNIQUE ON CONFLICT REPLACE"), false },
        { "earlier version with a link table lacking a column",
            earlier + "DROP INDEX idx_Package_services_ref; ALTER TABLE Package_services DROP COLUMN _ref",
            false },
        { "earlier version with an extra column",
            earlier + probeTable("DEFAULT 0", "DEFAULT 0, \"note\" TEXT NOT NULL DEFAULT ''"), false },
    };
    for (const Case& c : cases) {
        writeFileBytes(archives.file("Orvalis.kes"), good);
        runSql(archives.file("Orvalis.kes"), c.sql.c_str());
        EXPECT_EQ(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()), c.restores) << c.what;
        if (c.restores)
            continue;
        TBackupFile writer;
        ASSERT_TRUE(
            writer.BackupEntries({ { db.databaseFile(), archives.file("Orvalis.kes").toStdString() } },
                archivePath("crafted.ovb")));
        EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("crafted.ovb"))) << c.what;
        EXPECT_TRUE(db.isOpen()) << c.what;
        EXPECT_EQ(folderContents(data.path()), before) << c.what;
    }
    addProbe("still one of many");
    db.commit();
    EXPECT_EQ(probeNames().size(), 22u);
}

TEST_F(BackupTest, RestoreThroughASymbolicLinkReplacesTheFileItNames)
{
    db.close();
    TempFolder elsewhere;
    ASSERT_TRUE(QFile::rename(data.file("Orvalis.kes"), elsewhere.file("shop.kes")));
    QFile::remove(data.file("Orvalis.kes-wal"));
    ASSERT_TRUE(QFile::link(elsewhere.file("shop.kes"), data.file("Orvalis.kes")));
    ASSERT_EQ(chmod(elsewhere.file("shop.kes").toUtf8().constData(), 0640), 0);
    ASSERT_TRUE(db.open("Orvalis"));
    addProbe("backed up");
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    addProbe("after the backup");
    db.commit();

    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis0.ovb")));
    EXPECT_TRUE(QFileInfo(data.file("Orvalis.kes")).isSymLink());
    EXPECT_EQ(fileMode(elsewhere.file("shop.kes")), 0640u)
        << "a restore keeps the mode of the file it replaces";
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "shop.kes" });
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "backed up" });
}

TEST_F(BackupTest, FilesTheProgramCreatesAreTheOwnersOnly)
{
    db.close();
    for (const QString& name : dataFolderFiles())
        QFile::remove(data.file(name));
    const mode_t previousMask = umask(0);
    ASSERT_TRUE(openNewDatabase());
    addProbe("private");
    db.commit();
    QStringList temporaryModes;
    archive.OnProgress = [&](TBackupFile&, const std::string& name, int, bool&) {
        for (const QString& file :
            QDir(data.path()).entryList({ ".orvalis-tmp-*" }, QDir::Files | QDir::Hidden))
            if (!name.empty())
                temporaryModes.append(QString::number(fileMode(data.file(file)), 8));
    };
    const bool backedUp
        = backupDatabaseTo(db, archive, db.rootPath + "/Orvalis0.ovb") == BackupOutcome::Written
        && backupDatabaseTo(db, archive, archivePath("Orvalis1.ovb")) == BackupOutcome::Written;
    umask(previousMask);
    ASSERT_TRUE(backedUp);
    db.commit();

    for (const QString& file : { data.file("Orvalis.kes"), data.file("Orvalis.kes-wal"),
             data.file("Orvalis.lock"), data.file("Orvalis0.ovb"), archives.file("Orvalis1.ovb") })
        EXPECT_EQ(fileMode(file), 0600u) << file.toStdString();
    EXPECT_FALSE(temporaryModes.isEmpty());
    EXPECT_EQ(temporaryModes.filter("600").size(), temporaryModes.size());

    // A shop that let its group read the database keeps that after a restore.
    chmod(db.databaseFile().c_str(), 0640);
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis1.ovb")));
    EXPECT_EQ(fileMode(data.file("Orvalis.kes")), 0640u);
    ASSERT_TRUE(db.open("Orvalis"));
}
