/*
 * Takes the main window from start-up to closing on a database in the fixture's folder, and checks
 * both what it shows and what stays stored. A test that needs earlier data writes it with stored()
 * first, because start() opens the database and fills the grid. Expected message boxes are
 * registered with dialogs, and handlers for modal windows with onNextModal, before the step that
 * raises them, since that step does not return until the box or window is gone. Several tests end
 * by checking that mainDatabase has no transaction left open.
 */
#include "MainWindowTest.h"
#include "data/ColumnWidths.h"
#include "ui/ActionGuard.h"
#include "ui/TAboutForm.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

TEST_F(MainForm, FirstStartOnAnEmptyFolder)
{
    start();
    ASSERT_TRUE(mainDatabase.isOpen());
    EXPECT_EQ(form->windowTitle(), "美容管理系統 (專業版)");
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->company()->text(), "");
    // Row 0 holds the headings, so one row means an empty member list.
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(ui::gridRow(*form->grid(), 0),
        QStringList({ "ID", "編號", "英文名稱", "中文名稱", "身份證", "住宅電話", "公司電話", "手提電話",
            "VIP", "套票" }));
    EXPECT_EQ(form->statusText(0), "總數: 0");
    EXPECT_FALSE(form->previousButton()->isEnabled());
    EXPECT_FALSE(form->nextButton()->isEnabled());
    // The start-up ends committed, with the designed widths stored.
    EXPECT_FALSE(mainDatabase.inTransaction());
    std::map<int, int> widths = storedColumnWidths(TMainForm::gridType);
    EXPECT_EQ(widths,
        (std::map<int, int> { { 0, 1 }, { 1, 80 }, { 2, 200 }, { 3, 100 }, { 4, 100 }, { 5, 80 }, { 6, 80 },
            { 7, 80 }, { 8, 80 }, { 9, 50 } }));
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 35);

    for (QAction* each : form->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(each->isEnabled()) << each->objectName().toStdString();
    EXPECT_TRUE(form->action("saleAction")->isEnabled());
    EXPECT_TRUE(form->action("packageBuyAction")->isEnabled());
    EXPECT_TRUE(form->action("productAction")->isEnabled());
    EXPECT_EQ(form->action("productAction")->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(form->action("packageBuyAction")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(form->action("packageUseAction")->isEnabled());
    EXPECT_EQ(form->action("packageUseAction")->text(), "使用套票 F4");
    EXPECT_EQ(form->action("packageUseAction")->shortcut(), QKeySequence(Qt::Key_F4));

    // Hiding and showing again, as around every front-desk window, repeats nothing.
    mainDatabase.commit();
    // The commit above ends whatever transaction the reads of this test opened, so one found after
    // the wait must come from showing the window again.
    form->hide();
    ui::showWindow(form.get());
    QTest::qWait(20);
    EXPECT_FALSE(mainDatabase.inTransaction());
}

TEST_F(MainForm, ShopNameAndSavedWidthsComeBack)
{
    stored(
        [] {
            // Only column 2 gets a stored width: it must come back as 150 while column 3 keeps its
            // designed 100.
            ColWidth w;
            w.type = 0;
            w.col = 2;
            w.width = 150;
            insert(w);
        },
        "美麗坊");
    start();
    EXPECT_EQ(form->company()->text(), "美麗坊");
    EXPECT_EQ(companyName, "美麗坊");
    EXPECT_EQ(form->grid()->colWidth(2), 150);
    EXPECT_EQ(form->grid()->colWidth(3), 100);

    form->grid()->setColWidth(3, 120);
    dialogs.confirm(true, "關閉系統?");
    auto about = onNextModal<TAboutForm>([](TAboutForm* box) { box->closeActionExecute(); });
    form->action("closeAction")->trigger();
    EXPECT_TRUE(about->done);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction());
    // Closing is what stores the widths, so the 120 set by hand is read from the database after
    // the window has gone.
    EXPECT_EQ(storedColumnWidths(TMainForm::gridType)[3], 120);
}

TEST_F(MainForm, SecondCopyIsRefused)
{
    stored([] { addMembers(1); });
    KesraDatabase first;
    first.rootPath = folder.str();
    ASSERT_TRUE(first.open(programDatabaseName));

    dialogs.info("資料庫不能同時開啟.");
    start();
    EXPECT_TRUE(form->closing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.isOpen());
    // The refused start must not disturb the copy that was open first, which still finds its one
    // member.
    dbCursor<Member> members(&first);
    EXPECT_EQ(members.select(), 1);
}

TEST_F(MainForm, NewerDataIsRefused)
{
    stored([] { allRecords<AboutConfig>(); });
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    KesraCursor<AboutConfig> about(dbCursorForUpdate);
    about.select();
    // One above the 35 that a first start stores, so the smallest step that has to be refused.
    about->version = 36;
    about.update();
    mainDatabase.commit();
    mainDatabase.close();

    dialogs.info("資料庫開啟錯誤.\n資料庫由較新版本的程式寫入, 請使用新版本的程式開啟.");
    start();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.isOpen());
}

TEST_F(MainForm, StartUpMakesTheDailyBackupWhenDue)
{
    stored([] {
        addMember("A001");
        BackupRecord backup;
        backup.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        insert(backup);
    });
    start();
    ASSERT_TRUE(mainDatabase.isOpen());
    EXPECT_TRUE(QFileInfo::exists(folder.file("Orvalis0.ovb")));
    std::vector<BackupRecord> rows = allRecords<BackupRecord>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lastBackup, 1);
    // One day after the stored date, with the time of day unchanged at 18:45.
    EXPECT_EQ(rows[0].lastBackupDate, makeDbDateTime(2024, 6, 1, 18, 45));
    EXPECT_EQ(form->grid()->rowCount(), 2) << "the start-up goes on to the member search";
}

TEST_F(MainForm, ClosingAsksFirst)
{
    start();
    dialogs.confirm(false, "關閉系統?");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->action("closeAction")->isEnabled());

    dialogs.confirm(true, "關閉系統?");
    auto about = onNextModal<TAboutForm>([](TAboutForm* box) { box->closeActionExecute(); });
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(about->done);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->action("closeAction")->isEnabled());
}

TEST_F(MainForm, GuardRollsBackAFailingActionAndTheWindowStaysUsable)
{
    stored([] { addMember("A001"); });
    start();
    dialogs.warning(false, "操作失敗.\nno current record");
    bool ran = runAction(form.get(), [] {
        // This insert succeeds before the failure below, so it is the write the rollback has to
        // remove.
        addMember("HALF");
        dbCursor<Member> none;
        none->vip = true; // no current record: the layer raises dbException
    });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(mainDatabase.inTransaction());

    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(column(1), QStringList({ "A001" }));
    EXPECT_EQ(countOf<Member>(), 1);
}

TEST_F(MainForm, BackgroundPictureShowsBehindTheGrid)
{
    // One solid colour keeps the check of the centre pixel independent of how the picture is
    // scaled or tiled.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    ASSERT_TRUE(picture.save(folder.file("background.bmp"), "BMP"));
    start();
    QImage shown = form->grid()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 30, 40));
}
