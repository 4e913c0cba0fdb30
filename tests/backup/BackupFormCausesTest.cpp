// What backups and restores refuse, and the causes they name when they fail.
#include "ArchiveTestSupport.h"
#include "BackupFormTest.h"
#include "SmallDisk.h"

#include "data/Big5.h"

#include <sqlite3.h>

namespace {

// Rewrites `from` to `to` where it stands in a leaf page of `index`, and nowhere else: the index
// then holds a key that its row does not.
void rewriteIndexKey(const QString& file, const char* index, const QByteArray& from, const QByteArray& to)
{
    std::vector<int> pages;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf'", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, index, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QByteArray bytes = readFileBytes(file);
    int rewritten = 0;
    for (int page : pages) {
        const qsizetype start = qsizetype(page - 1) * 4096;
        const qsizetype at = bytes.indexOf(from, start);
        if (at >= 0 && at + from.size() <= start + 4096) {
            bytes.replace(at, from.size(), to);
            ++rewritten;
        }
    }
    ASSERT_EQ(rewritten, 1);
    writeFileBytes(file, bytes);
}

// SQLite's quick check of a database file, which reads every page but compares no index with its
// table.
std::string quickCheck(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerBig5Collation(db);
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    std::string verdict = sqlite3_step(stmt) == SQLITE_ROW ? (const char*)sqlite3_column_text(stmt, 0) : "";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return verdict;
}

const QString archiveUnusable = "修復失敗. 備份檔案已損壞, 或不是本程式的備份. 請重新執行程式.";

} // namespace

// A member-number index with one key rewritten passes SQLite's quick check, yet the member is no
// longer found by its number. An archive with it is not restored, and a live database with it is
// not archived.
TEST_F(BackupFormTest, AnIndexKeyThatDisagreesWithItsRowIsNeitherRestoredNorArchived)
{
    addMembers(300);
    openForm();
    form.reset();
    mainDatabase.close();
    const QByteArray sound = readFileBytes(data.file("Orvalis.kes"));
    const QString damaged = archives.file("Orvalis.kes");
    writeFileBytes(damaged, sound);
    rewriteIndexKey(damaged, "idx_Member_id", "A0150", "A9150");
    EXPECT_EQ(quickCheck(damaged), "ok");
    TBackupFile writer;
    const std::string archive = archives.str() + "/rewritten.ovb";
    ASSERT_TRUE(
        writer.BackupEntries({ { data.file("Orvalis.kes").toStdString(), damaged.toStdString() } }, archive));

    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    openForm();
    files.pick(QString::fromStdString(archive));
    dialogs.warning(true);
    dialogs.info(archiveUnusable);
    click("restore");
    EXPECT_EQ(exitCodes, QList<int> { 0 });
    form.reset();
    mainDatabase.close();
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), sound);

    // The same damage in the live database.
    writeFileBytes(data.file("Orvalis.kes"), readFileBytes(damaged));
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    dbCursor<Member> member;
    dbQuery byNumber;
    byNumber = "id=", "A0150";
    EXPECT_EQ(member.select(byNumber), 0) << "the index finds no member A0150";
    openForm();
    files.pick(archives.file("shop.ovb"));
    dialogs.info(databaseDamagedMessage());
    click("backup");
    EXPECT_FALSE(QFileInfo::exists(archives.file("shop.ovb")));
}

// A restore checks a large table's rows in parts, by their record numbers, on several cores at
// once: every part counts, whatever the part that holds a key its row does not.
TEST_F(BackupFormTest, TheRestoreCheckComparesEveryPartOfALargeTable)
{
    addMembers(300);
    form.reset();
    mainDatabase.close();
    // Record numbers a thousand apart: the members span several parts.
    sqlite3* db = nullptr;
    sqlite3_open(data.file("Orvalis.kes").toUtf8().constData(), &db);
    registerBig5Collation(db);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE Member SET _oid = _oid * 1000", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QByteArray sound = readFileBytes(data.file("Orvalis.kes"));
    const QString checked = archives.file("Orvalis.kes");
    writeFileBytes(checked, sound);
    EXPECT_TRUE(isUsableDatabaseFile(checked.toStdString()));
    for (const char* member : { "A0001", "A0150", "A0300" }) {
        SCOPED_TRACE(member);
        writeFileBytes(checked, sound);
        rewriteIndexKey(checked, "idx_Member_id", member, "A9999");
        EXPECT_EQ(quickCheck(checked), "ok");
        EXPECT_FALSE(isUsableDatabaseFile(checked.toStdString()));
    }
}

// Every failure of a backup or restore names its cause in one message, the archive component's
// error below it: a full disk, a folder that cannot be written, a damaged archive.
TEST_F(BackupFormTest, FailuresNameTheirCause)
{
    SmallDisk disk(1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    const std::string location = disk.str();
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.backupPath = true;
        row.path = location.c_str();
    });
    addMembers(2000, 200);
    openForm();
    const QString good = archives.file("good.ovb");
    ASSERT_EQ(form->backupDatabaseTo(good), BackupOutcome::Written);
    form.reset();

    // The on-exit backup onto a full disk.
    disk.fillUntilFree(100000);
    dialogs.info("備份失敗. 「" + disk.path() + "」所在的磁碟已滿.\nCannot write to archive");
    TBackupForm().runExitBackup();

    // A manual backup into a folder that cannot be written.
    disk.empty();
    ASSERT_TRUE(disk.makeReadOnly());
    openForm();
    files.pick(disk.file("shop.ovb"));
    dialogs.info("備份失敗. 資料夾「" + disk.path() + "」不能寫入.\nCannot write to archive");
    click("backup");
    form.reset();

    // A restore onto a data folder whose disk is full, then one that cannot be written: the live
    // database stays as it was.
    SmallDisk dataDisk(2 << 20);
    mainDatabase.close();
    mainDatabase.rootPath = dataDisk.str();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    AboutConfig about;
    about.version = currentDataVersion;
    insert(about);
    BackupRecord settings = newBackupSettings(mainDatabase.rootPath);
    insert(settings);
    mainDatabase.commit();
    dataDisk.fillUntilFree(200000);
    mainDatabase.close();
    const QByteArray live = readFileBytes(dataDisk.file("Orvalis.kes"));
    struct Case {
        const char* what;
        std::function<bool()> prepare;
        QString message;
    } cases[] = {
        { "full", [] { return true; },
            "修復失敗. 「" + dataDisk.path() + "」所在的磁碟已滿. 請重新執行程式.\nCannot read file" },
        { "read-only", [&] { return dataDisk.coverReadOnly(); },
            "修復失敗. 資料夾「" + dataDisk.path() + "」不能寫入. 請重新執行程式." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
        const QStringList before = QDir(dataDisk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        ASSERT_TRUE(c.prepare());
        openForm();
        files.pick(good);
        dialogs.warning(true);
        dialogs.info(c.message);
        click("restore");
        form.reset();
        EXPECT_EQ(QDir(dataDisk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        mainDatabase.close();
        EXPECT_EQ(readFileBytes(dataDisk.file("Orvalis.kes")), live);
    }
}
