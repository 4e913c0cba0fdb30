#include "ArchiveTestSupport.h"
#include "BackupFormTest.h"
#include "SmallDisk.h"

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// A full disk fails the backup, says so, and keeps the copy it would have replaced; a daily backup
// that failed is made at the next start. A disk without room for any data asks for no other disk.
TEST_F(BackupFormTest, AFullDiskKeepsThePreviousCopy)
{
    SmallDisk disk(2 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    addMembers(20, 40);
    const std::string location = disk.str();
    storeSettings([&](BackupRecord& row) {
        row.lastBackupDate = makeDbDateTime(2024, 5, 31);
        row.totalBackup = 1;
        row.backupPath = true;
        row.path = location.c_str();
    });
    TBackupForm().runDailyBackup();
    openForm();
    files.pick(disk.file("shop.ovb"));
    dialogs.info("備份完成.");
    click("backup");
    const QByteArray daily = readFileBytes(disk.file("Orvalis0.ovb"));
    const QByteArray manual = readFileBytes(disk.file("shop.ovb"));
    ASSERT_FALSE(daily.isEmpty());
    ASSERT_FALSE(manual.isEmpty());

    // The next day the database no longer fits: the manual backup (the free space unknown, as on a
    // network folder) and the daily one fail, and keep their copies.
    const QString full = "備份失敗. 「" + disk.path() + "」所在的磁碟已滿.\nCannot write to archive";
    addMembers(3000, 200);
    disk.fillUntilFree(300000);
    setFreeSpaceProbeForTesting([](const std::string&) { return int64_t(-1); });
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    files.pick(disk.file("shop.ovb"));
    dialogs.confirm(true, disk.file("shop.ovb") + "已存在, 取代它嗎?");
    dialogs.info(full);
    click("backup");
    dialogs.info(full);
    TBackupForm().runDailyBackup();
    EXPECT_EQ(readFileBytes(disk.file("shop.ovb")), manual);
    EXPECT_EQ(readFileBytes(disk.file("Orvalis0.ovb")), daily);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList { "Orvalis0.ovb", "filler", "shop.ovb" }));
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(disk.file("Orvalis0.ovb").toStdString(), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1)) << "not counted as made";

    // With room again the next start makes it.
    disk.empty();
    TBackupForm().runDailyBackup();
    EXPECT_NE(readFileBytes(disk.file("Orvalis0.ovb")), daily);
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 2));

    // A disk too full for one block: the same message, no disk prompt, nothing written.
    setFreeSpaceProbeForTesting({});
    disk.fillUntilFree(8192);
    const QStringList filled = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    int disksAsked = 0;
    form->BackupFile1.OnNeedDisk = [&disksAsked](TBackupFile&, uint16_t, bool& go) {
        ++disksAsked;
        go = false;
    };
    files.pick(disk.file("new.ovb"));
    dialogs.info(full);
    click("backup");
    EXPECT_EQ(disksAsked, 0);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), filled);
}

namespace {

// Overwrites a few pages of a database file with noise, as a failing disk would; the first pages,
// which hold the schema and the settings, stay readable.
void damagePages(const QString& file)
{
    QByteArray bytes = readFileBytes(file);
    const int pages = int(bytes.size() / 4096);
    for (int page : { pages * 2 / 5, pages * 3 / 5, pages * 4 / 5 })
        bytes.replace(page * 4096, 4096, noise(4096, uint32_t(page)));
    writeFileBytes(file, bytes);
}

} // namespace

// A database with damaged pages would make copies that no restore takes: it is never archived,
// the copies it would replace stay as they were, and the automatic backups rotate nothing. The
// refusal says what to do, once: the automatic backups after it make no copy and no message.
TEST_F(BackupFormTest, ADamagedDatabaseReplacesNoCopy)
{
    TempFolder one;
    const std::string location = one.str();
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.lastBackupDate = makeDbDateTime(2024, 5, 31);
        row.backupPath = true;
        row.path = location.c_str();
    });
    addMembers(2000, 200);
    TBackupForm().runDailyBackup();
    openForm();
    files.pick(archives.file("shop.ovb"));
    dialogs.info("備份完成.");
    click("backup");
    form.reset();
    const QByteArray daily = readFileBytes(one.file("Orvalis0.ovb"));
    const QByteArray manual = readFileBytes(archives.file("shop.ovb"));
    ASSERT_FALSE(daily.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    const StoredSettings before = stored();

    mainDatabase.close();
    damagePages(data.file("Orvalis.kes"));
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(mainDatabase.handle(), "PRAGMA quick_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STRNE(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok")
        << "pages in use were hit";
    sqlite3_finalize(check);
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    openForm();
    files.pick(archives.file("shop.ovb"));
    dialogs.confirm(true, archives.file("shop.ovb") + "已存在, 取代它嗎?");
    dialogs.info(
        "資料庫已損壞, 不能備份. 現有的備份檔案保留不變. 請在「設定」按「資料庫備份」, 再按「執行修復」, "
        "選擇最後一份完好的備份檔案, 以取代已損壞的資料庫.");
    click("backup");
    form.reset();
    TBackupForm().runDailyBackup();
    TBackupForm().runExitBackup();
    EXPECT_FALSE(mainDatabase.inTransaction());

    EXPECT_EQ(readFileBytes(archives.file("shop.ovb")), manual);
    EXPECT_EQ(readFileBytes(one.file("Orvalis0.ovb")), daily);
    EXPECT_EQ(QDir(one.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Orvalis0.ovb" });
    EXPECT_EQ(QDir(archives.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "shop.ovb" });
    const StoredSettings after = stored();
    EXPECT_EQ(after.row.lastBackup, before.row.lastBackup);
    EXPECT_EQ(after.row.lastBackupDate, before.row.lastBackupDate) << "the daily backup is still due";
    EXPECT_FALSE(after.row.isEveryTime);

    // A later run is told again, by its first backup.
    mainDatabase.close();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    dialogs.info(databaseDamagedMessage());
    TBackupForm().runDailyBackup();
    EXPECT_EQ(readFileBytes(one.file("Orvalis0.ovb")), daily);
}

// The daily backup counts as made only once its copy is on disk: killed while writing it, the
// next start makes it. The killed copy's temporary file is removed by the next backup into that
// folder; files of other programs stay.
TEST_F(BackupFormTest, ADailyBackupKilledMidwayIsMadeAtTheNextStart)
{
    TempFolder one;
    const std::string location = one.str();
    storeSettings([&](BackupRecord& row) {
        row.lastBackupDate = makeDbDateTime(2024, 5, 31);
        row.backupPath = true;
        row.path = location.c_str();
    });
    addMembers(600, 200);
    const QStringList others = { ".Orvalis0.ovb.tmp-a1B2c3", ".report.txt.tmp-a1B2c3" };
    for (const QString& name : others)
        writeFileBytes(one.file(name), "another program's");
    mainDatabase.close();

    const pid_t pid = fork();
    if (pid == 0) {
        if (!mainDatabase.open("Orvalis"))
            _exit(3);
        TBackupForm daily;
        daily.BackupFile1.OnProgress = [](TBackupFile&, const std::string& name, int, bool&) {
            if (!name.empty())
                kill(getpid(), SIGKILL);
        };
        daily.runDailyBackup();
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(
        QDir(one.path()).entryList({ ".orvalis-tmp-Orvalis0.ovb.*" }, QDir::Files | QDir::Hidden).size(), 1)
        << "killed while the copy was written";

    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 5, 31)) << "not counted as made";
    EXPECT_EQ(stored().row.lastBackup, 0);
    TBackupForm().runDailyBackup();
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1));
    EXPECT_EQ(stored().row.lastBackup, 1);
    EXPECT_EQ(QDir(one.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        others + QStringList { "Orvalis0.ovb" });
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(one.file("Orvalis0.ovb").toStdString(), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
}
