// The check of the database behind the main window: at the first start of each day and after a
// run that ended without closing the database; a damaged one is told once, with what to do.
#include "MainWindowTest.h"

#include "backup/ArchiveTestSupport.h"
#include "backup/Backup.h"
#include "support/FileContents.h"

#include <QDir>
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
