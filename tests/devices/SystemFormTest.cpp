/*
 * Drives the device settings window with mouse clicks and shortcuts, and checks what reaches the
 * ports, the SystemConfig table and the drawerPort and displayPort globals. Some tests build the
 * form directly and use its test buttons, which act on the choice on the screen and store nothing.
 * Others call editSystemConfig, which blocks while the window is open, so the code that operates
 * the window is registered beforehand with onNextModal. The position of a choice in its radio
 * group is also the device code that is sent to and stored, so the two must stay in step.
 */
#include "devices/TSystemForm.h"

#include "AttachedTerminals.h"
#include "IsolatedDevicePorts.h"
#include "controls/ModalResult.h"
#include "controls/RadioGroup.h"
#include "controls/XiButton.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "devices/PosDevices.h"
#include "platform/DevicePorts.h"
#include "platform/Printers.h"
#include "support/PrivateCupsServer.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Mode 2 (ESC s 2), then ESC Q A and a space, the test amount and a carriage return. The letters
// after \x1B are no hex digits, so they end the escape.
const QByteArray displayTest("\x1Bs2\x1BQA 123456.78\r");

// A device settings window on a fresh database whose ports all point into an empty folder, so
// that no test reaches a real device; the helpers' messages are collected.
class SystemFormTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The path has to be set before opening, so that the database is created in this test's
        // own temporary folder.
        mainDatabase.rootPath = data.str();
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
    void TearDown() override
    {
        setCurrentPrinterName("");
        // The two ports are globals that outlive the fixture; without the reset the next test
        // would start with the choices of this one.
        drawerPort = 0;
        displayPort = 0;
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
    }

    static void storeConfig(int drawer, int display)
    {
        SystemConfig row;
        row.drawer = int1(drawer);
        row.display = int1(display);
        insert(row);
        // Committed, so that a later rollback in the code under test goes back to this row and
        // does not remove it.
        mainDatabase.commit();
    }
    // Every SystemConfig row as {drawer, display}.
    static QList<QPair<int, int>> storedRows()
    {
        QList<QPair<int, int>> rows;
        dbCursor<SystemConfig> config;
        // select() already stands on the first row, hence the do-while: calling next() first would
        // skip that row. An empty table gives an empty list.
        if (config.select() > 0) {
            do
                rows << qMakePair(int(config->drawer), int(config->display));
            while (config.next());
        }
        return rows;
    }

    // Finds a widget by its object name, so a control renamed in the form has to be renamed in
    // these tests too.
    template <class W> static W* child(QWidget* form, const char* name)
    {
        auto* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void showPage(QWidget* form, int page)
    {
        // Clicks the middle of the tab as a user would, instead of setting the page index.
        QTabBar* tabs = child<QTabWidget>(form, "PageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    static void choose(TRadioGroup* group, int index)
    {
        // The choices of a page that is not in front are hidden and cannot be clicked, so showPage
        // has to come first for the display choices.
        ASSERT_TRUE(group->button(index)->isVisible()) << "the item's page is not shown";
        QTest::mouseClick(group->button(index), Qt::LeftButton);
    }
    static void click(QWidget* form, const char* button)
    {
        QTest::mouseClick(child<TXiButton>(form, button), Qt::LeftButton);
    }

    // Declared before ports, which takes its folder from it when constructed.
    TempFolder data;
    IsolatedDevicePorts ports { data.path() };
    QStringList& messages = ports.messages;
    AttachedTerminals terminals;
};

TEST_F(SystemFormTest, TwoPagesWithTheirChoicesAndTheActionKeys)
{
    TSystemForm form;
    EXPECT_EQ(form.windowTitle(), "系統設定");
    auto* pages = child<QTabWidget>(&form, "PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0), "收銀機");
    EXPECT_EQ(pages->tabText(1), "顯示器");

    EXPECT_EQ(form.drawer()->title(), "收銀機 Com Port 設定");
    EXPECT_EQ(form.drawer()->columns(), 3);
    // The order is the device code: 0 is none, 1 to 8 are the COM ports, 9 and 10 the LPT ports
    // and 11 the printer. An item put in between would change the meaning of stored rows.
    EXPECT_EQ(form.drawer()->items(),
        QStringList({ "沒有", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "LPT1", "LPT2",
            "USB Default" }));
    EXPECT_EQ(form.display_port()->title(), "Com Port");
    EXPECT_EQ(form.display_port()->columns(), 2);
    // The same codes, but ending at 8: the display is offered on serial ports only.
    EXPECT_EQ(form.display_port()->items(),
        QStringList({ "沒有", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8" }));

    // The two test buttons have no action and so no shortcut; the null pointer makes the loop skip
    // that check.
    const QList<std::tuple<const char*, const char*, QString, QKeySequence>> buttons = {
        { "YesButton", "YesAction", "確定", QKeySequence(Qt::Key_F10) },
        { "NoButton", "NoAction", "取消 Esc", QKeySequence(Qt::Key_Escape) },
        { "LMDShapeButton1", "helpAction", "說明", QKeySequence(Qt::Key_F1) },
        { "openButton", nullptr, "測試", QKeySequence() },
        { "displayButton", nullptr, "測試", QKeySequence() },
    };
    for (const auto& [button, action, caption, key] : buttons) {
        EXPECT_EQ(child<TXiButton>(&form, button)->text(), caption) << button;
        if (action) {
            EXPECT_EQ(child<QAction>(&form, action)->shortcut(), key) << action;
        }
    }
}

TEST_F(SystemFormTest, DrawerTestKicksTheChoiceOnTheScreenWithoutSavingIt)
{
    PseudoTerminal& com3 = terminals.attach("COM3");
    const QString lpt1 = data.file("lpt1");
    // The temporary QFile creates the file empty and closes it at the end of the statement.
    QFile(lpt1).open(QIODevice::WriteOnly);
    setDevicePath("LPT1", lpt1);

    TSystemForm form;
    ui::showWindow(&form);
    // Item 3 is COM3, which has a terminal attached.
    choose(form.drawer(), 3);
    click(&form, "openButton");
    EXPECT_EQ(com3.readAll(), QByteArray("\x07"));

    choose(form.drawer(), 9);
    click(&form, "openButton");
    QFile written(lpt1);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The length of 8 is given because the bytes contain zeros, at which a plain string would end.
    EXPECT_EQ(written.readAll(), QByteArray("\x1Bp\x00\x3C\xFF\x1B!\x00", 8));

    // "None" is a valid choice to test: nothing is sent and nothing is reported.
    choose(form.drawer(), 0);
    click(&form, "openButton");
    EXPECT_EQ(com3.readAll(300), QByteArray());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();

    // No terminal is attached to COM5, so its path leads to a missing file and opening fails.
    choose(form.drawer(), 5);
    click(&form, "openButton");
    EXPECT_EQ(messages, QStringList { "不能開啟 COM5.\nUnable to open COM5" });

    // Four choices were tried by now, yet the port used for payments is still the one from before.
    EXPECT_EQ(drawerPort, 0) << "a test changes no setting";
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SystemFormTest, DisplayTestShowsTheTestAmountInModeTwo)
{
    PseudoTerminal& com2 = terminals.attach("COM2");

    TSystemForm form;
    ui::showWindow(&form);
    showPage(&form, 1);
    choose(form.display_port(), 2);
    click(&form, "displayButton");
    EXPECT_EQ(com2.readAll(), displayTest);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();

    choose(form.display_port(), 6);
    click(&form, "displayButton");
    EXPECT_EQ(messages, QStringList { "不能開啟 COM6.\nUnable to open COM6" });

    choose(form.display_port(), 0);
    // The message about COM6 is still in the list and would hide whether "none" stays silent.
    messages.clear();
    click(&form, "displayButton");
    EXPECT_EQ(com2.readAll(300), QByteArray());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(displayPort, 0);
}

TEST_F(SystemFormTest, AFailedTestIsShownInAMessageBoxThatWaitsForOk)
{
    // Takes away the collector that the fixture installed; without a reporter, the message goes to
    // a message box.
    setDeviceMessageReporter({});
    TSystemForm form;
    ui::showWindow(&form);
    choose(form.drawer(), 7);

    QString shown;
    // Registered before the click, because the click does not return until the box is closed. The
    // handler presses the only button, as otherwise the test would wait for good.
    auto box = onNextModal<QMessageBox>([&](QMessageBox* message) {
        shown = message->text();
        EXPECT_EQ(message->buttons().size(), 1);
        QTest::mouseClick(message->buttons().first(), Qt::LeftButton);
    });
    click(&form, "openButton");
    EXPECT_TRUE(box->waitDone());
    EXPECT_EQ(shown, "不能開啟 COM7.\nUnable to open COM7");
}

TEST_F(SystemFormTest, OkStoresBothChoicesAndCommits)
{
    storeConfig(3, 5);
    // The window first shows the stored row 3 and 5, then both choices are changed before F10
    // accepts them.
    auto shown = onNextModal<TSystemForm>([&](TSystemForm* form) {
        EXPECT_EQ(form->drawer()->itemIndex(), 3);
        EXPECT_EQ(form->display_port()->itemIndex(), 5);
        choose(form->drawer(), 10);
        showPage(form, 1);
        choose(form->display_port(), 8);
        ui::pressShortcut(form, QKeySequence(Qt::Key_F10));
    });
    EXPECT_TRUE(editSystemConfig(nullptr));
    EXPECT_TRUE(shown->done);
    // The globals follow the accepted choices at once, with no restart needed.
    EXPECT_EQ(drawerPort, 10);
    EXPECT_EQ(displayPort, 8);

    // A rollback drops whatever was not committed, so the new values below prove the commit. The
    // single row shows that the old one was updated and no second one inserted.
    mainDatabase.rollback();
    EXPECT_EQ(storedRows(), (QList<QPair<int, int>> { { 10, 8 } }));
}

TEST_F(SystemFormTest, OkOnAnEmptyTableStoresTheOneRow)
{
    auto shown = onNextModal<TSystemForm>([&](TSystemForm* form) {
        // Without a stored row both groups start at "none".
        EXPECT_EQ(form->drawer()->itemIndex(), 0);
        EXPECT_EQ(form->display_port()->itemIndex(), 0);
        choose(form->drawer(), 11);
        click(form, "YesButton");
    });
    EXPECT_TRUE(editSystemConfig(nullptr));
    mainDatabase.rollback();
    // The display was left untouched and is stored as 0 beside the chosen drawer.
    EXPECT_EQ(storedRows(), (QList<QPair<int, int>> { { 11, 0 } }));
    EXPECT_EQ(drawerPort, 11);
}

TEST_F(SystemFormTest, CancelKeepsTheStoredRowAndThePortsAndRollsBack)
{
    // Three ways to leave the window without accepting; each has to end in the same state.
    const QList<std::pair<const char*, std::function<void(TSystemForm*)>>> cancels = {
        { "Esc", [](TSystemForm* form) { ui::pressShortcut(form, QKeySequence(Qt::Key_Escape)); } },
        { "cancel button", [](TSystemForm* form) { click(form, "NoButton"); } },
        { "window closed", [](TSystemForm* form) { form->close(); } },
    };
    storeConfig(3, 5);
    // storeConfig writes only the table, so the globals are set by hand to match it.
    drawerPort = 3;
    displayPort = 5;
    for (const auto& [how, cancel] : cancels) {
        // Work of the same transaction that was not committed goes with the rollback.
        dbCursor<SystemConfig> config(dbCursorForUpdate);
        ASSERT_EQ(config.select(), 1);
        // This change is left uncommitted on purpose. After the cancel the row must read 3 again:
        // neither this 1 nor the 9 chosen in the window.
        config->drawer = 1;
        config.update();

        auto shown = onNextModal<TSystemForm>([&](TSystemForm* form) {
            choose(form->drawer(), 9);
            cancel(form);
        });
        EXPECT_FALSE(editSystemConfig(nullptr)) << how;
        EXPECT_TRUE(shown->done) << how;
        EXPECT_EQ(storedRows(), (QList<QPair<int, int>> { { 3, 5 } })) << how;
        EXPECT_EQ(drawerPort, 3) << how;
        EXPECT_EQ(displayPort, 5) << how;
    }
}

TEST_F(SystemFormTest, CancelOnAnEmptyTableLeavesItEmpty)
{
    auto shown = onNextModal<TSystemForm>([](TSystemForm* form) { click(form, "NoButton"); });
    EXPECT_FALSE(editSystemConfig(nullptr));
    // Cancelling must not leave behind a row of defaults either.
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(SystemFormTest, HelpOpensTheManagementPageWhenItExists)
{
    TSystemForm form;
    ui::showWindow(&form);
    ui::pressShortcut(&form, QKeySequence(Qt::Key_F1));
    // The help page does not exist yet, so the key does nothing and opens no broken address.
    EXPECT_TRUE(openedUrls.isEmpty());

    // The page appears while the form is already open, so the form has to look for it at each
    // request and not just once when it is built.
    QDir(data.path()).mkpath("help");
    QFile page(data.file("help/management.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    ui::pressShortcut(&form, QKeySequence(Qt::Key_F1));
    click(&form, "LMDShapeButton1");
    // Two entries, one from F1 and one from the button.
    EXPECT_EQ(openedUrls,
        (QList<QUrl> { QUrl::fromLocalFile(page.fileName()), QUrl::fromLocalFile(page.fileName()) }));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SystemFormTest, PicturesOfBothPages)
{
    TSystemForm form;
    // Set directly instead of by clicks, as the form is not shown yet and only the picture matters
    // here.
    form.drawer()->setItemIndex(11);
    form.display_port()->setItemIndex(4);
    ui::showWindow(&form);
    for (auto [page, note, file] : { std::tuple { 0, "Label1", "TSystemForm-drawer.png" },
             std::tuple { 1, "Label3", "TSystemForm-display.png" } }) {
        showPage(&form, page);
        const QImage picture = ui::grabToPng(&form, data.file(file));
        // The note under the choices is drawn in a CJK face, not left blank.
        const QLabel* label = child<QLabel>(&form, note);
        // Measures a strip of 300 by 20 pixels from the label's corner, in form coordinates. More
        // than 2 percent of it must be inked, which a note without glyphs would not reach.
        EXPECT_GT(ui::inkCoverage(picture, QRect(label->mapTo(&form, QPoint(0, 0)), QSize(300, 20))), 0.02)
            << note;
    }
}

// A private CUPS server with one raw queue whose device is a socket that the test reads.
class SystemFormPrinterTest : public SystemFormTest {
protected:
    void SetUp() override
    {
        SystemFormTest::SetUp();
        // No default queue is named, which the last click of the test relies on.
        server = std::make_unique<PrivateCupsServer>(
            QList<PrivateCupsServer::Queue> { { "Receipt", printer.deviceUri() } });
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
    }
    // Stops the server before the base fixture clears the printer name and closes the database.
    void TearDown() override
    {
        server.reset();
        SystemFormTest::TearDown();
    }

    SocketPrinter printer;
    std::unique_ptr<PrivateCupsServer> server;
};

TEST_F(SystemFormPrinterTest, PrinterDrawerTestSendsTheJobAndSaysWhenItFails)
{
    TSystemForm form;
    ui::showWindow(&form);
    choose(form.drawer(), 11);

    // The name is set while the form is open, so the test button has to use the printer current at
    // the click.
    setCurrentPrinterName("Receipt");
    click(&form, "openButton");
    EXPECT_EQ(printer.receiveJob(), QByteArray("\x1Bp\x00\x19\xFA\x00", 6));
    const QList<PrivateCupsServer::Job> jobs = server->jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, "My Document");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();

    setCurrentPrinterName("Gone");
    click(&form, "openButton");
    setCurrentPrinterName("");
    click(&form, "openButton");
    // Called directly, openCashDrawer(11) fails without a message; the form's test button does
    // tell the user. A chosen printer that is unknown is named in the message, while no choice and
    // no default gives the other text.
    EXPECT_EQ(messages,
        (QStringList {
            "不能寫入 Gone.\nUnable to write Gone", "沒有預設的列印機.\nUSB Default is not available." }));
    // Still the job of the first click, so the two failed ones sent nothing.
    EXPECT_EQ(server->jobs().size(), 1);
}

} // namespace
