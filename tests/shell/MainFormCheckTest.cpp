// The check of the database behind the main window: at the first start of each day and after a
// run that ended without closing the database; a damaged one is told once, with what to do.
#include "MainWindowTest.h"

#include "backup/ArchiveTestSupport.h"
#include "backup/Backup.h"
#include "support/FileContents.h"
#include "support/LogBytes.h"

#include <QDir>
#include <filesystem>
#include <map>
#include <sqlite3.h>

namespace {

const QString damagedWarning = "資料庫已損壞! 請在「設定」按「資料庫備份」, 再按「執行修復」, "
                               "選擇最後一份完好的備份檔案, 以取代已損壞的資料庫.";

// Overwrites the first page of a table with noise, as a failing disk would. The start-up reads
// nothing of it, so the program starts as before.
void damageTable(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name=?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int page = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QByteArray bytes = readFileBytes(file);
    bytes.replace((page - 1) * 4096, 4096, noise(4096, uint32_t(page)));
    writeFileBytes(file, bytes);
}

// How many open handles of this process name `path`: the program's connection holds one of the
// log, and a check reading the log another.
int openHandles(const QString& path)
{
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path.toStdString());
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec))
        count += std::filesystem::read_symlink(entry.path(), ec) == wanted ? 1 : 0;
    return count;
}

// A log whose last frame, which ends its last transaction, says the database then has `pages`
// pages, sealed again: a log that reads as sound, whose pages the file cannot take.
QByteArray withLastSize(const QByteArray& bytes, uint32_t pages)
{
    LogBytes log(bytes);
    log.setSizeAfter(log.frames() - 1, pages);
    return log.sealed();
}

} // namespace

class MainFormCheck : public MainForm {
protected:
    // Starts the main window and waits for a check behind it to end, if one runs.
    void startAndSettle(int waitMs)
    {
        start();
        ASSERT_TRUE(mainDatabase.isOpen());
        EXPECT_EQ(form->grid()->rowCount(), 21) << "the members are shown, the check or not";
        [[maybe_unused]] const bool checked
            = QTest::qWaitFor([] { return mainDatabase.checkedSinceOpen(); }, waitMs);
    }
    void end()
    {
        form.reset();
        mainDatabase.close();
    }
    // Starts the main window; the warnings that come are kept with the member rows the window
    // showed at that moment.
    void startAndWatch()
    {
        setDialogResponder([this](const DialogRequest& request) {
            warnings.append({ request.text, form->isVisible() ? form->grid()->rowCount() - 1 : -1 });
            return DialogAnswer {};
        });
        start();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !warnings.isEmpty(); }, 5000));
        QTest::qWait(50);
        dialogs.install();
    }

    // Records the messages that come, with the member rows the window shows at that moment.
    void watchMessages()
    {
        setDialogResponder([this](const DialogRequest& request) {
            warnings.append({ request.text, form && form->isVisible() ? form->grid()->rowCount() - 1 : -1 });
            return DialogAnswer {};
        });
    }

    // Starts the main window, whose start-up left a long log and due a check behind it, and makes
    // bookings, each committed, from the moment the check has opened the log until it has ended:
    // no message comes, and the check finds the database sound.
    void bookDuringTheCheck()
    {
        watchMessages();
        start();
        ASSERT_TRUE(mainDatabase.isOpen());
        const QString log = folder.file("Orvalis.kes-wal");
        ASSERT_TRUE(QTest::qWaitFor([&] { return openHandles(log) >= 2; }, 5000)) << "no check runs";
        for (int bookings = 0; bookings < 300; ++bookings) {
            Sale sale;
            sale.price = 100;
            insert(sale);
            mainDatabase.commit();
            QTest::qWait(2);
            if (mainDatabase.checkedSinceOpen())
                break;
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return mainDatabase.checkedSinceOpen(); }, 30000));
        QTest::qWait(50);
        EXPECT_FALSE(mainDatabase.foundDamaged());
        EXPECT_EQ(warnings, (QList<std::pair<QString, int>> {}));
        dialogs.install();
    }

    // Members with long remarks, enough for the check to take a while, who joined on a day of
    // their own (and so have a last visit for the upgrade from data version 34 to write).
    static void addLongMembers(int count, int first)
    {
        const std::string remark(1500, 'r');
        for (int i = first; i < first + count; ++i) {
            const std::string id = "L" + std::to_string(i);
            Member member;
            member.id = id.c_str();
            member.remark = remark.c_str();
            member.applyDate = makeDbDateTime(2010 + i % 10, 1 + i % 12, 1 + i % 28);
            insert(member);
        }
    }

    static void storeSettings(bool daily)
    {
        BackupRecord settings = newBackupSettings(mainDatabase.rootPath);
        settings.everyday = daily;
        settings.lastBackupDate = makeDbDateTime(2024, 5, 31);
        insert(settings);
    }

    QList<std::pair<QString, int>> warnings;
};

// Without daily backups, which check the database themselves before they archive it.
TEST_F(MainFormCheck, DamageIsToldAtTheDaysFirstStartAndAfterACrash)
{
    stored([] {
        BackupRecord settings = newBackupSettings(mainDatabase.rootPath);
        settings.everyday = false;
        insert(settings);
        addMembers(20);
        for (int i = 0; i < 300; ++i) {
            Sale sale;
            sale.price = i;
            insert(sale);
        }
    });
    // The first start of the day checks, and finds nothing.
    startAndSettle(5000);
    EXPECT_TRUE(mainDatabase.checkedSinceOpen());
    end();

    // Damaged since, it starts as before; the day's check is done.
    damageTable(folder.file("Orvalis.kes"), "Sale");
    startAndSettle(300);
    EXPECT_FALSE(mainDatabase.checkedSinceOpen());

    // A run that ended without closing the database is checked again, the same day: the warning
    // comes over the window, which shows its members first.
    addMembers(1);
    mainDatabase.commit();
    std::map<QString, QByteArray> crashed;
    for (const QString name : { "Orvalis.kes", "Orvalis.kes-wal" })
        crashed[name] = readFileBytes(folder.file(name));
    end();
    for (const auto& [name, bytes] : crashed)
        writeFileBytes(folder.file(name), bytes);
    startAndWatch();
    EXPECT_TRUE(mainDatabase.foundDamaged());
    end();

    // The next day's first start checks, and tells it again, once.
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    startAndWatch();
    using Warning = std::pair<QString, int>;
    EXPECT_EQ(warnings, (QList<Warning> { { damagedWarning, 21 }, { damagedWarning, 21 } }));
}

// The first start after the upgrade from data version 34, which rewrites every member, leaves a log
// of thousands of pages; a booking while the check runs is no damage.
TEST_F(MainFormCheck, ABookingDuringTheCheckAfterAnUpgradeIsNoDamage)
{
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    AboutConfig about;
    about.version = 34;
    insert(about);
    storeSettings(false);
    addMembers(20);
    addLongMembers(8000, 1);
    mainDatabase.commit();
    mainDatabase.close();
    bookDuringTheCheck();
}

// A killed run's log of more than a thousand frames; a booking while the check runs is no damage.
TEST_F(MainFormCheck, ABookingDuringTheCheckAfterAKilledRunIsNoDamage)
{
    stored([] {
        storeSettings(false);
        addMembers(20);
        addLongMembers(6000, 1);
    });
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    addLongMembers(3000, 6001);
    mainDatabase.commit();
    std::map<QString, QByteArray> killed;
    for (const QString name : { "Orvalis.kes", "Orvalis.kes-wal" })
        killed[name] = readFileBytes(folder.file(name));
    mainDatabase.close();
    ASSERT_GT(killed.at("Orvalis.kes-wal").size(), 1000 * (24 + 4096));
    for (const auto& [name, bytes] : killed)
        writeFileBytes(folder.file(name), bytes);
    bookDuringTheCheck();
}

// A log that reads as sound but says the database has more pages than the file and the log can
// give cannot be moved into the file: the start's daily backup says the database is damaged, once,
// and no check behind the window says it again.
TEST_F(MainFormCheck, ALogThatCannotBeMovedIntoTheFileIsToldOnce)
{
    stored([] {
        storeSettings(true);
        addMembers(20);
    });
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    addLongMembers(300, 1);
    mainDatabase.commit();
    const QByteArray file = readFileBytes(folder.file("Orvalis.kes"));
    const QByteArray log = readFileBytes(folder.file("Orvalis.kes-wal"));
    mainDatabase.close();
    writeFileBytes(folder.file("Orvalis.kes"), file);
    writeFileBytes(folder.file("Orvalis.kes-wal"), withLastSize(log, uint32_t(file.size() / 4096 + 100000)));

    watchMessages();
    start();
    ASSERT_TRUE(mainDatabase.isOpen());
    QTest::qWait(300);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front().first, databaseDamagedMessage());
    EXPECT_TRUE(mainDatabase.foundDamaged());
    dialogs.install();
}
