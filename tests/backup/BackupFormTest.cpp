#include "backup/TBackupForm.h"

#include "ArchiveTestSupport.h"
#include "SmallDisk.h"
#include "backup/Backup.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"
#include "ui/FileDialogs.h"
#include "ui/ProgramEnd.h"
#include "ui/TFolderSelectForm.h"
#include "ui/TYesNoForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const dbDateTime now = makeDbDateTime(2024, 6, 1, 12);

// The stored backup settings, with their texts copied out of the cursor.
struct StoredSettings {
    BackupRecord row;
    std::string path;
    std::string path2;
};

// A backup window on a fresh database in its own data folder. File dialogs are answered from
// `files`, and the end of the program is recorded instead of ending the test.
class BackupFormTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.close();
        mainDatabase.rootPath = data.str();
        setCurrentTimeForTesting(now.stamp);
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
        AboutConfig about; // every database of the program holds its data version
        about.version = currentDataVersion;
        insert(about);
        mainDatabase.commit();
        setProgramEndForTesting([this](int code) { exitCodes.append(code); });
    }
    void TearDown() override
    {
        form.reset();
        setProgramEndForTesting({});
        setFreeSpaceProbeForTesting({});
        setCurrentTimeForTesting(-1);
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
    }

    static void storeSettings(const std::function<void(BackupRecord&)>& change)
    {
        BackupRecord row = newBackupSettings(mainDatabase.rootPath);
        change(row);
        insert(row);
        mainDatabase.commit();
    }
    static StoredSettings stored()
    {
        dbCursor<BackupRecord> cursor;
        EXPECT_EQ(cursor.select(), 1) << "one settings row";
        StoredSettings settings;
        if (BackupRecord* row = cursor.get()) {
            settings.row = *row;
            settings.path = row->path;
            settings.path2 = row->path2;
        }
        return settings;
    }

    // Members whose names deflate to about half their size, so that the database has some bulk.
    static void addMembers(int count, int nameLength = 0)
    {
        uint32_t seed = 7;
        for (int i = 1; i <= count; ++i) {
            std::string id = QString("A%1").arg(i, 4, 10, QChar('0')).toStdString();
            std::string name;
            for (int c = 0; c < nameLength; ++c) {
                seed = seed * 1664525u + 1013904223u;
                name += "0123456789abcdef"[seed >> 28];
            }
            Member member;
            member.id = id.c_str();
            member.english = name.c_str();
            insert(member);
        }
        mainDatabase.commit();
    }
    static QStringList memberIds()
    {
        QStringList ids;
        forEachRecord<Member>([&ids](const Member& member) { ids.append(QString::fromUtf8(member.id)); });
        return ids;
    }

    TBackupForm* openForm()
    {
        form = std::make_unique<TBackupForm>();
        ui::showWindow(form.get());
        return form.get();
    }
    template <class W = QWidget> W* child(const char* name) const
    {
        W* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* button) const
    {
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
    }
    void tick(const char* box, bool ticked) const
    {
        if (child<QCheckBox>(box)->isChecked() != ticked)
            click(box);
    }
    void typeInto(const char* field, const QString& text) const
    {
        auto* edit = child<QLineEdit>(field);
        edit->clear();
        ui::typeText(edit, text);
    }
    void pressEsc() const { ui::pressShortcut(form.get(), QKeySequence(Qt::Key_Escape)); }

    QStringList filesIn(const TempFolder& folder) const
    {
        return QDir(folder.path()).entryList({ "*.ovb" }, QDir::Files, QDir::Name);
    }

    TempFolder data;
    TempFolder archives;
    std::unique_ptr<TBackupForm> form;
    ScriptedFileDialogs files;
    QList<int> exitCodes;
};

// Answers the next modal disk prompt of the backup window with Yes (F4) or No (Esc).
std::shared_ptr<ModalHandle> answerDiskPrompt(bool yes, QString* shown)
{
    return onNextModal<TYesNoForm>([yes, shown](TYesNoForm* ask) {
        *shown = ask->msg()->text() + "|" + ask->YesAction()->text() + "|" + ask->NoAction()->text();
        ui::pressShortcut(ask, QKeySequence(yes ? Qt::Key_F4 : Qt::Key_Escape));
    });
}

} // namespace

TEST_F(BackupFormTest, NewRowOnFirstOpenAndTheStoredSettingsShown)
{
    openForm();
    EXPECT_EQ(form->windowTitle(), "備份");
    EXPECT_FALSE(mainDatabase.inTransaction()) << "opening the window commits its new row";
    StoredSettings settings = stored();
    EXPECT_EQ(settings.row.lastBackupDate, makeDbDateTime(2024, 6, 1));
    EXPECT_TRUE(settings.row.everyday);
    EXPECT_FALSE(settings.row.everytime);
    EXPECT_EQ(settings.row.totalBackup, 7);
    EXPECT_EQ(settings.row.lastBackup, 0);
    EXPECT_TRUE(child<QCheckBox>("everyday")->isChecked());
    EXPECT_EQ(child<QSpinBox>("totalBackup")->value(), 7);
    EXPECT_TRUE(child<QLineEdit>("remainEdit")->isReadOnly());
    EXPECT_FALSE(child("timePanel")->isVisible());
    EXPECT_FALSE(child("hourPanel")->isVisible());
    EXPECT_FALSE(child("ProgressBar1")->isVisible());
    EXPECT_FALSE(child("autoBackupPanel")->isVisible());
    EXPECT_EQ(child<QAbstractButton>("helpButton")->text(), "說明 F1");
    EXPECT_EQ(child<QAbstractButton>("NoButton")->text(), "關閉 Esc");
    EXPECT_EQ(child<TXiButton>("restore")->Colors(TXiButton::ColorText), QColor(Qt::red));
    form.reset();

    {
        dbCursor<BackupRecord> cursor(dbCursorForUpdate);
        cursor.select();
        cursor->everytime = true;
        cursor->everyday = false;
        cursor->everyhour = true;
        cursor->hour = 5;
        cursor->totalBackup = 12;
        cursor->path = "/shop/one";
        cursor->path2 = "/shop/two";
        cursor->backupPath2 = true;
        cursor->lastBackupDate = makeDbDateTime(2024, 5, 30, 18, 45);
        cursor.update();
        mainDatabase.commit();
    }
    openForm();
    EXPECT_TRUE(child<QCheckBox>("everytime")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("everyday")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("everyhour")->isChecked());
    EXPECT_EQ(child<QLineEdit>("hour")->text(), "5");
    EXPECT_EQ(child<QSpinBox>("totalBackup")->value(), 12);
    EXPECT_EQ(child<QLineEdit>("path")->text(), "/shop/one");
    EXPECT_EQ(child<QLineEdit>("path2")->text(), "/shop/two");
    EXPECT_FALSE(child<QCheckBox>("backupPath")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("backupPath2")->isChecked());
    EXPECT_EQ(child<QLineEdit>("backupTime")->text(), "18:45");
}

TEST_F(BackupFormTest, ClosingChecksKeepTheWindowOpenWithTheirMessage)
{
    TempFolder one;
    struct Case {
        const char* what;
        std::function<void()> enter;
        QString message;
        const char* focus;
    } cases[] = {
        { "first folder missing",
            [&] {
                tick("backupPath", true);
                typeInto("path", one.path() + "/gone");
            },
            one.path() + "/gone資料夾不存在.", "path" },
        { "second folder empty", [this] { tick("backupPath2", true); }, "資料夾不存在.", "path2" },
        { "the same folder twice",
            [&] {
                tick("backupPath", true);
                tick("backupPath2", true);
                typeInto("path", one.path());
                typeInto("path2", one.path());
            },
            "兩個備份位置不能相同.", nullptr },
        { "hour above 127", [this] { child<QLineEdit>("hour")->setText("128"); }, "每小時必須小過128.",
            nullptr },
        { "hour not a number", [this] { child<QLineEdit>("hour")->setText("2h"); }, "數值錯誤.", nullptr },
        { "hour negative", [this] { child<QLineEdit>("hour")->setText("-1"); }, "數值錯誤.", nullptr },
        { "hourly without on-exit", [this] { child<QCheckBox>("everyhour")->setChecked(true); },
            "如選擇每小時, 必須選擇每次離開", nullptr },
        { "hourly every 0 hours",
            [this] {
                tick("everytime", true);
                child<QCheckBox>("everyhour")->setChecked(true);
                child<QLineEdit>("hour")->setText("0");
            },
            "每小時必須輸入-127.", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openForm();
        c.enter();
        dialogs.info(c.message);
        pressEsc();
        EXPECT_TRUE(form->isVisible());
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(c.focus));
        }
        form.reset(); // destroyed without closing: nothing is stored
        EXPECT_FALSE(stored().row.backupPath);
        EXPECT_FALSE(stored().row.everytime);
        EXPECT_EQ(stored().row.hour, 1);
    }
}

TEST_F(BackupFormTest, ClosingStoresTheSettings)
{
    TempFolder one, two;
    storeSettings([](BackupRecord& row) {
        row.lastBackup = 4;
        row.isEveryTime = true;
        row.lastBackupDate = makeDbDateTime(2024, 5, 20, 8, 15);
    });
    openForm();
    tick("everytime", true);
    tick("everyday", false);
    tick("backupPath", true);
    typeInto("path", one.path());
    tick("backupPath2", true);
    typeInto("path2", two.path());
    ui::pressKey(child<QSpinBox>("totalBackup"), Qt::Key_Up);
    ui::pressKey(child<QSpinBox>("totalBackup"), Qt::Key_Up);
    child<QLineEdit>("backupTime")->setText("21:30");
    child<QLineEdit>("hour")->setText("3");
    pressEsc();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction());

    StoredSettings settings = stored();
    EXPECT_TRUE(settings.row.everytime);
    EXPECT_FALSE(settings.row.everyday);
    EXPECT_EQ(settings.row.totalBackup, 9);
    EXPECT_EQ(settings.row.hour, 3);
    EXPECT_EQ(settings.path, one.str());
    EXPECT_EQ(settings.path2, two.str());
    EXPECT_TRUE(settings.row.backupPath);
    EXPECT_TRUE(settings.row.backupPath2);
    EXPECT_EQ(settings.row.lastBackupDate, makeDbDateTime(2024, 5, 20, 21, 30));
    EXPECT_EQ(settings.row.lastBackup, 4);
    EXPECT_TRUE(settings.row.isEveryTime);
}

TEST_F(BackupFormTest, FolderButtonsChooseTheLocations)
{
    TempFolder one;
    openForm();
    child<QLineEdit>("path2")->setText("/kept");
    auto chosen = onNextModal<TFolderSelectForm>([&](TFolderSelectForm* chooser) {
        chooser->showFolder(one.path());
        ui::pressShortcut(chooser, QKeySequence(Qt::Key_F4));
    });
    click("pathButton");
    EXPECT_TRUE(chosen->done);
    EXPECT_EQ(child<QLineEdit>("path")->text(), QDir(one.path()).absolutePath());
    auto cancelled = onNextModal<TFolderSelectForm>(
        [](TFolderSelectForm* chooser) { ui::pressShortcut(chooser, QKeySequence(Qt::Key_Escape)); });
    click("path2Button");
    EXPECT_TRUE(cancelled->done);
    EXPECT_EQ(child<QLineEdit>("path2")->text(), "/kept");
}

TEST_F(BackupFormTest, HelpOpensTheBackupPagesThatExist)
{
    QDir(data.path()).mkpath("help");
    QDir(data.path()).mkpath("server_help");
    writeFileBytes(data.file("help/BackupForm.htm"), "<html/>");
    writeFileBytes(data.file("server_help/backup.htm"), "<html/>");
    openForm();
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F1));
    ASSERT_EQ(openedUrls.size(), 2);
    EXPECT_EQ(openedUrls[0].toLocalFile(), data.file("help/BackupForm.htm"));
    EXPECT_EQ(openedUrls[1].toLocalFile(), data.file("server_help/backup.htm"));
}

TEST_F(BackupFormTest, ManualBackupAndRestoreOfTheDatabase)
{
    addMembers(3);
    openForm();
    tick("backupPath", true);
    typeInto("path", archives.path());

    files.cancel();
    click("backup"); // cancelled: nothing happens
    files.pick(archives.file("shop"));
    dialogs.info("備份完成.");
    click("backup");
    ASSERT_EQ(files.requests().size(), 2);
    const FileDialogRequest& save = files.requests()[1];
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_EQ(save.title, "請輸入備份檔案");
    EXPECT_EQ(save.filter, "備份檔案|*.ovb");
    EXPECT_EQ(save.folder, archives.path());
    EXPECT_EQ(save.fileName, "Orvalis");
    const QString archive = archives.file("shop.ovb");
    ASSERT_TRUE(QFileInfo::exists(archive)) << "the default extension is added";
    EXPECT_FALSE(child("ProgressBar1")->isVisible());
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->value(), 100);
    EXPECT_FALSE(mainDatabase.inTransaction());

    // An existing file is replaced only when the user agrees.
    const QByteArray first = readFileBytes(archive);
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    files.pick(archive);
    dialogs.confirm(false, archive + "已存在, 取代它嗎?");
    click("backup");
    EXPECT_EQ(readFileBytes(archive), first);

    // Restore: cancelled, a missing file, the warning declined, then done.
    tick("backupPath", false);
    files.cancel().pick(archives.file("missing.ovb")).pick(archive).pick(archive);
    click("restore");
    EXPECT_EQ(files.requests().last().kind, FileDialogKind::Open);
    EXPECT_EQ(files.requests().last().folder, data.path()) << "no location ticked: the data folder";
    dialogs.info("檔案不存在.");
    click("restore");
    dialogs.warning(false, "修復會取代現有的資料庫, 確定嗎?");
    click("restore");
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(mainDatabase.isOpen());
    dialogs.warning(true);
    dialogs.info("修復完成. 請重新執行程式.");
    click("restore");
    EXPECT_EQ(exitCodes, QList<int> { 0 });
    EXPECT_FALSE(mainDatabase.isOpen());

    form.reset();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    EXPECT_EQ(memberIds(), (QStringList { "A0001", "A0002", "A0003" }));
}

TEST_F(BackupFormTest, ManualBackupAsksForTheNextDiskWhenTheDiskFills)
{
    addMembers(600, 200);
    // The chosen disk holds 40000 bytes; the "new disk" put in after the prompt has room.
    int measured = 0;
    setFreeSpaceProbeForTesting(
        [&](const std::string&) { return ++measured == 1 ? int64_t(40000) : int64_t(1) << 40; });
    openForm();
    const QString archive = archives.file("big.ovb");
    writeFileBytes(archives.file("big.002"), "a volume of an older backup");
    files.pick(archive);
    QString prompt;
    auto asked = answerDiskPrompt(true, &prompt);
    dialogs.info("備份完成.");
    click("backup");
    EXPECT_TRUE(asked->done);
    EXPECT_EQ(prompt, "請輸入磁碟片#2|確定|取消");
    EXPECT_EQ(measured, 2) << "the new disk is measured";
    EXPECT_LE(QFileInfo(archive).size(), 40000 - 1024);
    EXPECT_GT(QFileInfo(archives.file("big.002")).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(archives.file("big.003")));

    // Declining the next disk fails the backup.
    setFreeSpaceProbeForTesting([](const std::string&) { return int64_t(40000); });
    files.pick(archives.file("declined.ovb"));
    auto declined = answerDiskPrompt(false, &prompt);
    dialogs.info("備份失敗.");
    click("backup");
    EXPECT_TRUE(declined->done);

    // The restore asks for the second volume too, and reads it rather than removing it.
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    files.pick(archive);
    dialogs.warning(true);
    auto restoreAsked = answerDiskPrompt(true, &prompt);
    dialogs.info("修復完成. 請重新執行程式.");
    click("restore");
    EXPECT_TRUE(restoreAsked->done);
    EXPECT_TRUE(QFileInfo::exists(archives.file("big.002")));
    form.reset();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    EXPECT_EQ(memberIds().size(), 600);
    EXPECT_FALSE(memberIds().contains("B001"));
}

TEST_F(BackupFormTest, RestoreOfADamagedArchiveLeavesTheLiveDatabase)
{
    addMembers(300, 40);
    openForm();
    const QString good = archives.file("good.ovb");
    ASSERT_EQ(form->backupDatabaseTo(good), BackupOutcome::Written);
    const QByteArray bytes = readFileBytes(good);
    {
        Member later;
        later.id = "B001";
        insert(later);
        mainDatabase.commit();
    }
    form.reset();
    mainDatabase.close();
    const QByteArray liveBefore = readFileBytes(data.file("Orvalis.kes"));
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    const QStringList filesBefore = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);

    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    struct Case {
        const char* what;
        QByteArray archive;
        QString error; // the archive component's own error box
    } cases[] = {
        { "bit flipped", flipped, "Compression error" },
        { "cut in the header", bytes.left(10), "Cannot read archive" },
        { "cut in the database", bytes.left(bytes.size() / 3), "Cannot read file" },
        { "not a database",
            ArchiveBytes()
                .header()
                .storedEntry(QByteArray::fromStdString(mainDatabase.databaseFile()), QByteArray(3000, 'x'))
                .end()
                .bytes,
            {} },
    };
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(archives.file("damaged.ovb"), c.archive);
        files.pick(archives.file("damaged.ovb"));
        dialogs.warning(true);
        dialogs.info("修復失敗. 請重新執行程式.");
        QString errorShown;
        std::shared_ptr<ModalHandle> errorBox;
        if (!c.error.isEmpty())
            errorBox = onNextModal<QMessageBox>([&errorShown](QMessageBox* box) {
                errorShown = box->text();
                box->button(QMessageBox::Ok)->click();
            });
        exitCodes.clear();
        click("restore");
        if (errorBox) {
            EXPECT_TRUE(errorBox->done);
            EXPECT_EQ(errorShown, c.error);
        }
        EXPECT_EQ(exitCodes, QList<int> { 0 }) << "the program ends";
        EXPECT_TRUE(mainDatabase.isOpen());
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
    form.reset();
    EXPECT_EQ(memberIds().size(), 301);
    mainDatabase.close();
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), liveBefore);
}

TEST_F(BackupFormTest, DailyAndExitBackupsRotateOverTheCopiesKept)
{
    TempFolder one, two;
    const std::string pathOne = one.str(), pathTwo = two.str();
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.lastBackup = 5;
        row.totalBackup = 3;
        row.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        row.backupPath = row.backupPath2 = true;
        row.path = pathOne.c_str();
        row.path2 = pathTwo.c_str();
    });
    // The start-up's changes wait for the backup routine's commit.
    {
        Member pending;
        pending.id = "P001";
        insert(pending);
    }
    TBackupForm().runDailyBackup();
    EXPECT_FALSE(mainDatabase.inTransaction());
    mainDatabase.rollback();
    EXPECT_EQ(memberIds(), QStringList { "P001" });
    EXPECT_EQ(filesIn(one), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(filesIn(data), QStringList());
    StoredSettings settings = stored();
    EXPECT_EQ(settings.row.lastBackup, 0);
    EXPECT_FALSE(settings.row.isEveryTime);
    EXPECT_EQ(settings.row.lastBackupDate, makeDbDateTime(2024, 6, 1, 18, 45));

    // Not due again the same day: nothing written, nothing changed.
    TBackupForm().runDailyBackup();
    EXPECT_EQ(filesIn(one), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 0);

    // The on-exit backup shows the window with its notice while it writes.
    bool shownWhileWriting = false;
    {
        TBackupForm exitForm;
        TBackupFile::TProgressEvent showProgress = exitForm.BackupFile1.OnProgress;
        exitForm.BackupFile1.OnProgress
            = [&](TBackupFile& sender, const std::string& name, int percent, bool& go) {
                  shownWhileWriting = exitForm.isVisible()
                      && exitForm.findChild<QLabel*>("autoBackupPanel")->isVisible()
                      && exitForm.findChild<QProgressBar*>("ProgressBar1")->isVisible();
                  showProgress(sender, name, percent, go);
              };
        exitForm.runExitBackup();
    }
    EXPECT_TRUE(shownWhileWriting);
    EXPECT_TRUE(stored().row.isEveryTime);
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    TBackupForm().runDailyBackup();
    TBackupForm().runExitBackup();
    EXPECT_EQ(
        filesIn(one), (QStringList { "Orvalis0T.ovb", "Orvalis1.ovb", "Orvalis2T.ovb", "Orvalis5.ovb" }));
    EXPECT_EQ(filesIn(two), filesIn(one));
    EXPECT_EQ(stored().row.lastBackup, 0);
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 2, 18, 45));

    // Each copy holds the database as of its backup.
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(one.file("Orvalis2T.ovb").toStdString(), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
}

TEST_F(BackupFormTest, AutomaticCopiesFallBackToTheDataFolderAndReportFailedCopies)
{
    TempFolder one, two;
    const std::string pathOne = one.str(), pathTwo = two.str(), missing = one.str() + "/gone";
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.lastBackupDate = dbDateTime(); // no date: due
        row.backupPath = true;
        row.path = missing.c_str();
    });
    TBackupForm().runDailyBackup();
    EXPECT_EQ(filesIn(data), QStringList { "Orvalis0.ovb" });
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1));

    // A copy that cannot be written is reported, the other location still gets its copy, and the
    // data folder none.
    {
        dbCursor<BackupRecord> cursor(dbCursorForUpdate);
        cursor.select();
        cursor->path = pathOne.c_str();
        cursor->backupPath2 = true;
        cursor->path2 = pathTwo.c_str();
        cursor.update();
        mainDatabase.commit();
    }
    QDir(one.path()).mkpath("Orvalis1T.ovb/taken");
    QString errorShown;
    std::shared_ptr<ModalHandle> errorBox;
    dialogs.info("備份失敗.");
    {
        // The window is the modal one while it writes: the error box comes over it.
        TBackupForm exitForm;
        TBackupFile::TProgressEvent showProgress = exitForm.BackupFile1.OnProgress;
        exitForm.BackupFile1.OnProgress
            = [&](TBackupFile& sender, const std::string& name, int percent, bool& go) {
                  if (!errorBox)
                      errorBox = onNextModal<QMessageBox>([&errorShown](QMessageBox* box) {
                          errorShown = box->text();
                          box->button(QMessageBox::Ok)->click();
                      });
                  showProgress(sender, name, percent, go);
              };
        exitForm.runExitBackup();
    }
    ASSERT_TRUE(errorBox);
    EXPECT_TRUE(errorBox->done);
    EXPECT_EQ(errorShown, "Cannot write to archive");
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis1T.ovb" });
    EXPECT_EQ(filesIn(data), QStringList { "Orvalis0.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 2);

    // Both backups switched off: nothing written, and still a commit.
    {
        dbCursor<BackupRecord> cursor(dbCursorForUpdate);
        cursor.select();
        cursor->everytime = false;
        cursor->everyday = false;
        cursor->lastBackupDate = makeDbDateTime(2024, 1, 1);
        cursor.update();
    }
    TBackupForm off;
    off.runDailyBackup();
    off.runExitBackup();
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis1T.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 2);
}

TEST_F(BackupFormTest, ManualBackupRefusesTheDatabaseFiles)
{
    addMembers(2);
    openForm();
    QDir(data.path()).mkdir("sub");
    const QByteArray live = readFileBytes(data.file("Orvalis.kes"));
    for (const QString& target : { data.file("Orvalis.kes"), data.path() + "/sub/../Orvalis.lock" }) {
        files.pick(target);
        dialogs.info("備份檔案不能取代資料庫檔案.");
        click("backup");
        EXPECT_EQ(dialogs.said().last(), "備份檔案不能取代資料庫檔案.") << "asked nothing more";
    }
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), live);
    EXPECT_TRUE(QFileInfo::exists(data.file("Orvalis.lock")));
    EXPECT_EQ(memberIds(), (QStringList { "A0001", "A0002" }));
}

// The archive lets events through while it writes: a click or key of the user's meanwhile must not
// start another action, which could write to the database while its file is read.
TEST_F(BackupFormTest, InputDuringABackupIsHeldBack)
{
    addMembers(400, 200);
    openForm();
    bool posted = false;
    TBackupFile::TProgressEvent showProgress = form->BackupFile1.OnProgress;
    form->BackupFile1.OnProgress = [&](TBackupFile& sender, const std::string& name, int percent, bool& go) {
        if (!posted && !name.empty()) {
            posted = true;
            for (const char* button : { "backup", "restore" }) {
                QWidget* target = child<QWidget>(button);
                const QPointF centre = QRectF(target->rect()).center();
                for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
                    QCoreApplication::postEvent(target,
                        new QMouseEvent(type, centre, target->mapToGlobal(centre), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
            }
            QCoreApplication::postEvent(
                form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(form.get(), new QCloseEvent);
        }
        showProgress(sender, name, percent, go);
    };
    files.pick(archives.file("shop.ovb"));
    dialogs.info("備份完成.");
    click("backup");
    EXPECT_TRUE(posted);
    EXPECT_EQ(files.requests().size(), 1) << "no second backup or restore was started";
    EXPECT_TRUE(form->isVisible()) << "the window was not closed meanwhile";

    // Afterwards the window takes input again.
    files.cancel();
    click("backup");
    EXPECT_EQ(files.requests().size(), 2);
}

// A full disk fails the backup and keeps the copy it would have replaced; a daily backup that
// failed is made at the next start. A disk without room for any data asks for no other disk.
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
    std::vector<int> errors;
    auto recordErrors = [&errors](TBackupForm& backupForm) {
        backupForm.BackupFile1.OnError
            = [&errors](TBackupFile&, int code, const std::string&) { errors.push_back(code); };
    };
    auto runDaily = [&] {
        TBackupForm daily;
        recordErrors(daily);
        daily.runDailyBackup();
    };
    runDaily();
    openForm();
    recordErrors(*form);
    files.pick(disk.file("shop.ovb"));
    dialogs.info("備份完成.");
    click("backup");
    const QByteArray daily = readFileBytes(disk.file("Orvalis0.ovb"));
    const QByteArray manual = readFileBytes(disk.file("shop.ovb"));
    ASSERT_FALSE(daily.isEmpty());
    ASSERT_FALSE(manual.isEmpty());

    // The next day the database no longer fits: the manual backup (the free space unknown, as on a
    // network folder) and the daily one fail, and keep their copies.
    addMembers(3000, 200);
    disk.fillUntilFree(300000);
    setFreeSpaceProbeForTesting([](const std::string&) { return int64_t(-1); });
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    files.pick(disk.file("shop.ovb"));
    dialogs.confirm(true, disk.file("shop.ovb") + "已存在, 取代它嗎?");
    dialogs.info("備份失敗.");
    click("backup");
    dialogs.info("備份失敗.");
    runDaily();
    EXPECT_EQ(errors, (std::vector<int> { 4, 4 }));
    EXPECT_EQ(readFileBytes(disk.file("shop.ovb")), manual);
    EXPECT_EQ(readFileBytes(disk.file("Orvalis0.ovb")), daily);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList { "Orvalis0.ovb", "filler", "shop.ovb" }));
    TBackupFile reader;
    reader.OnError = [&errors](TBackupFile&, int code, const std::string&) { errors.push_back(code); };
    ASSERT_TRUE(reader.Restore(disk.file("Orvalis0.ovb").toStdString(), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1)) << "not counted as made";

    // With room again the next start makes it.
    disk.empty();
    runDaily();
    EXPECT_NE(readFileBytes(disk.file("Orvalis0.ovb")), daily);
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 2));

    // A disk too full for one block: a message, no disk prompt, nothing written.
    setFreeSpaceProbeForTesting({});
    disk.fillUntilFree(8192);
    const QStringList full = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    int disksAsked = 0;
    form->BackupFile1.OnNeedDisk = [&disksAsked](TBackupFile&, uint16_t, bool& go) {
        ++disksAsked;
        go = false;
    };
    errors.clear();
    files.pick(disk.file("new.ovb"));
    dialogs.info("備份失敗.");
    click("backup");
    EXPECT_EQ(disksAsked, 0);
    EXPECT_EQ(errors, std::vector<int> { 4 });
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), full);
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
// the copies it would replace stay as they were, and the automatic backups rotate nothing.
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
    const QString damaged = "資料庫已損壞, 不能備份. 現有的備份檔案保留不變.";
    openForm();
    files.pick(archives.file("shop.ovb"));
    dialogs.confirm(true, archives.file("shop.ovb") + "已存在, 取代它嗎?");
    dialogs.info(damaged);
    click("backup");
    form.reset();
    dialogs.info(damaged);
    TBackupForm().runDailyBackup();
    dialogs.info(damaged);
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
