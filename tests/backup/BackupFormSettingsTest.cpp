#include "BackupFormTest.h"
#include "controls/XiButton.h"
#include "support/FileContents.h"
#include "ui/TFolderSelectForm.h"

#include <QApplication>
#include <QSpinBox>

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
        { "hour below the field", [this] { child<QLineEdit>("hour")->setText("-129"); }, "數值錯誤.",
            nullptr },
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

// The hourly interval sits on a panel the user never sees: what is stored there never keeps the
// window from closing, and is kept as it was.
TEST_F(BackupFormTest, AStoredIntervalBelow0ClosesAndIsKept)
{
    storeSettings([](BackupRecord& row) { row.hour = -1; });
    openForm();
    EXPECT_EQ(child<QLineEdit>("hour")->text(), "-1");
    tick("everytime", true);
    pressEsc();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(stored().row.everytime);
    EXPECT_EQ(stored().row.hour, -1);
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
