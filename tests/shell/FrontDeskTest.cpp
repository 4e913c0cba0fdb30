/*
 * Drives the main window's function keys from the key press to the stored records: which modal
 * window comes up, what is committed, what the grid shows afterwards and how the program closes. A
 * test fills the shop and starts the window through startShop(), sets handlers for the windows it
 * expects, and then calls press(), which returns after those windows have closed. A handler set
 * after the press would come too late. The last part books with the four takings keys on a small
 * disk, once with room and once full, to show that receipt, change and drawer wait for the commit.
 */
#include "MainWindowTest.h"

#include "backup/SmallDisk.h"
#include "backup/TBackupForm.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/PasswordDigest.h"
#include "members/TMemberActivityForm.h"
#include "members/TMemberForm.h"
#include "packages/TBeautyListForm.h"
#include "packages/TBeautyUseForm.h"
#include "packages/TDiscountListForm.h"
#include "packages/TDiscountUseForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "sales/FrontDeskOutputs.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "shell/TSettingForm.h"
#include "staff/EmployeeRights.h"
#include "staff/TAppointMainForm.h"
#include "staff/TEmployeeLoginForm.h"
#include "ui/TAboutForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

// One row of the key table. The table is walked twice, so opens is a function that sets a fresh
// handler at each call rather than a handle made once.
struct DeskKey {
    Qt::Key key;
    bool needsRow;
    // Expects the key's window and closes it unchanged.
    std::function<std::shared_ptr<ModalHandle>()> opens;
};

// The front desk on a shop with member A001, who holds a package with money left.
class FrontDesk : public MainForm {
protected:
    // Records added by more go in after the member and her package and before the window starts,
    // so the first search already sees them. The member's e-mail address serves the F10 test as
    // the duplicate.
    void startShop(const std::function<void()>& more = [] {})
    {
        stored([&more] {
            Member m;
            m.id = "A001";
            m.email = "chan@example.com";
            m.renewDate = now; // no renewal due
            PackageBuy package;
            package.member = insert(m);
            package.id = "1";
            package.priceLeft = 500;
            package.expireDate = makeDbDateTime(2025, 1, 1);
            insert(package);
            more();
        });
        start();
    }

    // The next modal window must be a W shown in place of the main window; it is closed unchanged.
    template <class W> std::function<std::shared_ptr<ModalHandle>()> opensInstead()
    {
        // The visibility has to be read inside the handler, while the window is open; after
        // press() the main window is back and the answer is lost.
        return [this] {
            return onNextModal<W>([this](W* window) {
                mainHiddenWhileOpen = !form->isVisible();
                window->reject();
            });
        };
    }

    void press(Qt::Key key)
    {
        ui::showWindow(form.get()); // the window manager activates it again after a modal window
        ui::pressShortcut(form.get(), QKeySequence(key));
    }

    // Member numbers in the grid.
    QStringList numbers() const { return column(1); }

    // Written by the handlers of opensInstead(). Set it to false before each press, or a true left
    // by the previous key would hide a window that never came up.
    bool mainHiddenWhileOpen = false;
};

} // namespace

// Walks the key table first with an empty grid, then with the member selected, and ends with the
// double click, F1 and F12, which don't fit the table.
TEST_F(FrontDesk, EachKeyOpensItsWindowInPlaceOfTheMainWindow)
{
    startShop();
    // F1 is expected to open this page at the end of the test; an empty file is enough for that.
    QDir(folder.path()).mkpath("help");
    QFile page(folder.file("help/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    const DeskKey keys[] = {
        { Qt::Key_F2, true, opensInstead<TMemberActivityForm>() },
        { Qt::Key_F3, true, opensInstead<TPackageBuyForm>() },
        { Qt::Key_F4, true, opensInstead<TPackageUseForm>() },
        { Qt::Key_F5, true, opensInstead<TSaleForm>() },
        { Qt::Key_F6, true, opensInstead<TProductSaleForm>() },
        { Qt::Key_F7, false, opensInstead<TAppointMainForm>() },
        { Qt::Key_F8, true, opensInstead<TDiscountUseForm>() },
        { Qt::Key_F9, true, opensInstead<TBeautyUseForm>() },
        { Qt::Key_F10, false, opensInstead<TMemberForm>() },
        { Qt::Key_F11, false, opensInstead<TSettingForm>() },
    };
    // Without a member row the keys that need one do nothing; the others open their windows.
    search(form->id(), "NOBODY");
    // One row is the header alone, so no member matches the search.
    ASSERT_EQ(form->grid()->rowCount(), 1);
    for (const DeskKey& each : keys) {
        if (each.needsRow) {
            // Lives for this one key: it goes out of scope at the continue, before the next key
            // sets a handler of its own.
            NoOtherModal none;
            press(each.key);
            continue;
        }
        mainHiddenWhileOpen = false;
        auto shown = each.opens();
        press(each.key);
        EXPECT_TRUE(shown->done) << each.key;
        EXPECT_TRUE(mainHiddenWhileOpen) << each.key;
        EXPECT_TRUE(form->isVisible()) << each.key;
    }

    QTest::mouseClick(form->clearButton(), Qt::LeftButton);
    ASSERT_EQ(numbers(), QStringList({ "A001" }));
    for (const DeskKey& each : keys) {
        // Selected anew for each key, since a search that runs again after a window, as after F11,
        // fills the grid afresh.
        form->grid()->selectRow(1);
        mainHiddenWhileOpen = false;
        auto shown = each.opens();
        press(each.key);
        EXPECT_TRUE(shown->done) << each.key;
        EXPECT_TRUE(mainHiddenWhileOpen) << each.key;
        EXPECT_TRUE(form->isVisible()) << each.key;
    }
    // A double click on a member's data cell is F2; on the hidden column 0 it does nothing.
    {
        NoOtherModal none;
        ui::doubleClickCell(*form->grid(), 0, 1);
    }
    auto activity = opensInstead<TMemberActivityForm>()();
    ui::doubleClickCell(*form->grid(), 2, 1);
    EXPECT_TRUE(activity->done);

    // Ends any transaction left open, so the counts below show what was committed and not what a
    // cancelled window merely wrote.
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Member>(), 1) << "a cancelled window stores nothing";
    EXPECT_EQ(countOf<DiscountUse>() + countOf<BeautyUse>() + countOf<Sale>() + countOf<ProductSale>(), 0);
    // The one package is the one startShop() stored.
    EXPECT_EQ(countOf<PackageBuy>(), 1);
    EXPECT_EQ(countOf<PackageUse>(), 0);

    {
        NoOtherModal none;
        press(Qt::Key_F1);
    }
    EXPECT_EQ(openedUrls, QList<QUrl> { QUrl::fromLocalFile(folder.file("help/index.htm")) });

    // The question is answered with no, so the window must stay.
    dialogs.confirm(false, "關閉系統?");
    press(Qt::Key_F12);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FrontDesk, F8StoresTheDiscountUseOfTheSelectedMember)
{
    dbReference<Discount> discount;
    startShop([&discount] {
        Discount offer;
        offer.name = "生日優惠";
        discount = insert(offer);
    });
    // The hidden column 0 holds the member's object id as text; row 1 is the first row below the
    // header.
    const dbReference<Member> member(form->grid()->cells(0, 1).toLongLong());
    auto use = onNextModal<TDiscountUseForm>([](TDiscountUseForm* dialog) {
        // The list opens from within the use window, so its handler is set here, just before the
        // click. The click returns after the list has closed, which is why pick->done can be
        // checked at once.
        auto pick = onNextModal<TDiscountListForm>(
            [](TDiscountListForm* list) { ui::clickCell(*list->grid, 1, 1); });
        dialog->selectServiceButtonClick();
        EXPECT_TRUE(pick->done);
        dialog->saveActionExecute();
    });
    press(Qt::Key_F8);
    ASSERT_TRUE(use->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    const std::vector<DiscountUse> uses = allRecords<DiscountUse>();
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].member, member);
    EXPECT_EQ(uses[0].discount, discount);
    EXPECT_EQ(uses[0].transDate, now);
}

// Takes the same route as F8, with a list opened from within the window. The stored record must
// belong to the selected member and have complete unset.
TEST_F(FrontDesk, F9StoresBeautyGoodsNotYetHandedOver)
{
    dbReference<Beauty> good;
    startShop([&good] {
        Beauty mask;
        mask.name = "面膜";
        good = insert(mask);
    });
    const dbReference<Member> member(form->grid()->cells(0, 1).toLongLong());
    auto use = onNextModal<TBeautyUseForm>([](TBeautyUseForm* dialog) {
        auto pick
            = onNextModal<TBeautyListForm>([](TBeautyListForm* list) { ui::clickCell(*list->grid, 1, 1); });
        dialog->selectBeautyButtonClick();
        EXPECT_TRUE(pick->done);
        dialog->saveActionExecute();
    });
    press(Qt::Key_F9);
    ASSERT_TRUE(use->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    const std::vector<BeautyUse> uses = allRecords<BeautyUse>();
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].member, member);
    EXPECT_EQ(uses[0].beauty, good);
    EXPECT_FALSE(uses[0].complete);
}

TEST_F(FrontDesk, F10ShowsTheCardAgainUntilTheMemberCanBeStored)
{
    startShop();
    // The answers are used up in this order. Card 1 has the taken number A001 and is refused. Card
    // 2 has B002, but the e-mail address is taken and the answer is no. Card 3 first has "abc" as
    // points, which gives the number error, then 10, and this time the e-mail question is answered
    // with yes.
    dialogs.info("會員編號已存在");
    dialogs.confirm(false, "會員電郵已存在, 加入嗎?");
    dialogs.info("數值錯誤.");
    dialogs.confirm(true, "會員電郵已存在, 加入嗎?");
    int shown = 0;
    // Held in a std::function so that it can pass itself on as the handler of the next card. It
    // captures shown and itself by reference, so both must outlive the key press.
    std::function<void(TMemberForm*)> fill = [&](TMemberForm* card) {
        ++shown;
        switch (shown) {
        case 1:
            card->id()->setText("A001");
            card->email()->setText("chan@example.com");
            card->findChild<TALEdit*>("english")->setText("LEE");
            break;
        case 2:
            EXPECT_EQ(card->findChild<TALEdit*>("english")->text(), "LEE") << "what was typed comes back";
            card->id()->setText("B002");
            break;
        case 3:
            // Points that are no number keep the card open.
            card->findChild<TALEdit*>("mark")->setText("abc");
            // This save is refused and leaves the same card open, so the points can be corrected
            // and the common save below the switch stores the member.
            card->saveActionExecute();
            card->findChild<TALEdit*>("mark")->setText("10");
            break;
        }
        card->saveActionExecute();
        // Cards 1 and 2 are followed by another one, so the handler is set again for it. After
        // card 3 none follows, and a handler set then would wait for a window that never comes.
        if (shown < 3)
            onNextModal<TMemberForm>(fill);
    };
    onNextModal<TMemberForm>(fill);
    press(Qt::Key_F10);
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed by the search";
    EXPECT_EQ(numbers(), QStringList({ "A001", "B002" })) << "the search ran again";
    const std::vector<Member> members = allRecords<Member>();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].mark, 10);
}

TEST_F(FrontDesk, F11OpensTheHubWithTheRightsOfTheLoginAndSearchesAgain)
{
    startShop([] {
        Employee clerk;
        clerk.id = "7";
        const std::string digest = passwordDigest("1234");
        clerk.password = digest.c_str();
        // One right and no more, so that the hub can be seen to enable the member button and leave
        // the employee button disabled.
        clerk.permission = permissionBits[0];
        insert(clerk);
    });
    auto login = [](const char* password) {
        return onNextModal<TEmployeeLoginForm>([password](TEmployeeLoginForm* dialog) {
            ui::typeText(dialog->id(), "7");
            ui::typeText(dialog->password(), password);
            QTest::mouseClick(dialog->login(), Qt::LeftButton);
        });
    };

    // A wrong password opens no hub.
    bool hubOpened = false;
    // A hub that wrongly opened would keep press() from returning, as nothing else would close it.
    // The timer runs inside the modal loop too: it notes the hub and closes it, so the test fails
    // instead of hanging.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&hubOpened] {
        if (auto* hub = qobject_cast<TSettingForm*>(QApplication::activeModalWidget())) {
            hubOpened = true;
            hub->reject();
        }
    });
    watch.start(20);
    dialogs.info("沒有使用這功能的權限.");
    auto refused = login("9999");
    press(Qt::Key_F11);
    EXPECT_TRUE(refused->done);
    // Stopped before the second login, or it would reject the hub that is expected there.
    watch.stop();
    EXPECT_FALSE(hubOpened);
    EXPECT_TRUE(form->isVisible());

    // A member added meanwhile shows once the hub closes: the search runs again.
    Member added;
    added.id = "A002";
    insert(added);
    mainDatabase.commit();
    // The login comes first and the hub follows from it within the same key press, so both
    // handlers are in place before F11.
    auto accepted = login("1234");
    bool mainHidden = false;
    auto hub = onNextModal<TSettingForm>([&](TSettingForm* shown) {
        mainHidden = !form->isVisible();
        EXPECT_TRUE(shown->button("memberButton")->isEnabled());
        EXPECT_FALSE(shown->button("employeeButton")->isEnabled());
        ui::pressShortcut(shown, QKeySequence(Qt::Key_Escape));
    });
    press(Qt::Key_F11);
    EXPECT_TRUE(accepted->done);
    EXPECT_TRUE(hub->done);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(numbers(), QStringList({ "A001", "A002" }));
    EXPECT_FALSE(mainDatabase.inTransaction());
}

TEST_F(FrontDesk, YesToTheClosingQuestionBacksUpAndShowsTheAboutBox)
{
    startShop([] {
        // With the daily backup off and the one at every exit on, the archive found later can come
        // from the exit alone; the check for an empty folder below confirms that start-up made
        // none.
        BackupRecord settings;
        settings.everyday = false;
        settings.everytime = true;
        settings.totalBackup = 3;
        insert(settings);
    });
    // Widths go only where type-0 rows are: without them F12 writes none.
    {
        dbCursor<ColWidth> widths(dbCursorForUpdate);
        dbQuery mainGrid;
        mainGrid = "type=", TMainForm::gridType;
        if (widths.select(mainGrid) > 0)
            widths.removeAllSelected();
        // Committed at once, so the removal is not left in an open transaction when F12 closes the
        // program.
        mainDatabase.commit();
    }
    const QStringList archives = { "*.ovb" };
    ASSERT_TRUE(QDir(folder.path()).entryList(archives).isEmpty());

    dialogs.confirm(true, "關閉系統?");
    bool mainHidden = false;
    // Starts true and is lowered by any action found enabled. It would also stay true if the box
    // never came, which is why aboutShown is asserted first.
    bool actionsDisabled = true;
    QStringList archivesBefore;
    // The backup window shows itself while it writes: the About box is waited for by its type.
    bool aboutShown = false;
    // The next modal window may be the backup's, so a handler for the next one would meet the
    // wrong type. The timer looks at whichever window is active until it is the About box.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        // The last condition keeps later ticks from recording again once the box has been dealt
        // with, when the main window may be in another state.
        if (!box || !box->isVisible() || aboutShown)
            return;
        aboutShown = true;
        mainHidden = !form->isVisible();
        for (QAction* each : form->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            actionsDisabled = actionsDisabled && !each->isEnabled();
        // Listed while the box is open: an archive found now was written before the box appeared,
        // which a listing after F12 could not tell.
        archivesBefore = QDir(folder.path()).entryList(archives);
        EXPECT_EQ(box->title()->text(), "美容管理系統 (專業版)");
        box->closeActionExecute();
    });
    watch.start(10);
    press(Qt::Key_F12);
    ASSERT_TRUE(aboutShown);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(actionsDisabled) << "no key starts an action while the program ends";
    EXPECT_EQ(archivesBefore, QStringList({ "Orvalis0T.ovb" })) << "the on-exit backup comes first";
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(storedColumnWidths(TMainForm::gridType).empty());
}

TEST_F(FrontDesk, FailedStartUpClosesWithoutQuestionOrAboutBox)
{
    stored([] {});
    // Holds the database open for the rest of the test, so the main window's own attempt to open
    // it must fail.
    KesraDatabase first;
    first.rootPath = folder.str();
    ASSERT_TRUE(first.open(programDatabaseName));
    dialogs.info("資料庫不能同時開啟.");
    NoOtherModal none;
    start();
    // Gives a late question or About box time to appear while none is watching.
    QTest::qWait(50);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs.said(), QStringList({ "資料庫不能同時開啟." }));
}

namespace {

// A takings window of the front desk: its key, how a cashier fills it and saves it (confirming the
// amount received where money is taken), and whether a stored booking of it prints a receipt and
// opens the cash drawer.
struct TakingsWindow {
    const char* name;
    Qt::Key key;
    // Sets a handler that fills and saves the window, and returns its handle. It is called once
    // for each booking, the one that succeeds and the one that fails.
    std::function<std::shared_ptr<ModalHandle>()> saves;
    bool takesMoney;
    // The number of bookings of this kind made by the test. Package purchases are counted less
    // one, for the package that startShop() stores.
    std::function<int()> booked;
};

// GoogleTest finds this by its name and argument types and uses it in failure messages; a struct
// without it would be shown as raw bytes.
void PrintTo(const TakingsWindow& window, std::ostream* out)
{
    *out << window.name;
}

// Types into the named box of a window, then Enter.
void enter(QWidget* window, const char* box, const QString& text)
{
    auto* field = child<TALEdit>(window, box);
    field->setText(text);
    ui::pressKey(field, Qt::Key_Return);
}

// Both lambdas copy fill, because the table below keeps the result long after the argument is
// gone. The save goes through the window's QAction, found by its object name.
template <class W> std::function<std::shared_ptr<ModalHandle>()> savedBy(std::function<void(W*)> fill)
{
    return [fill] {
        return onNextModal<W>([fill](W* window) {
            fill(window);
            child<QAction>(window, "saveAction")->trigger();
        });
    };
}

// Where money is taken, the amount received is above the price so that there is change to show:
// 1500 for 1000, 1000 for the service at 600, 200 for the product at 150. The ids FA01 and C1 must
// match the records the test stores.
const TakingsWindow takingsWindows[] = {
    { "PackageBuy", Qt::Key_F3, savedBy<TPackageBuyForm>([](TPackageBuyForm* window) {
         enter(window, "price", "1000");
         enter(window, "receive", "1500");
     }),
        true, [] { return countOf<PackageBuy>() - 1; } },
    { "PackageUse", Qt::Key_F4, savedBy<TPackageUseForm>([](TPackageUseForm* window) {
         // The two attempts use 100 each, well within the 500 left on the package, so the second
         // can fail for want of disk space but not of money.
         child<TALEdit>(window, "description")->setText("現金套票");
         child<TALEdit>(window, "price")->setText("100");
     }),
        false, [] { return countOf<PackageUse>(); } },
    { "Sale", Qt::Key_F5, savedBy<TSaleForm>([](TSaleForm* window) {
         enter(window, "serviceId", "FA01");
         enter(window, "receive", "1000");
     }),
        true, [] { return countOf<Sale>(); } },
    { "ProductSale", Qt::Key_F6, savedBy<TProductSaleForm>([](TProductSaleForm* window) {
         enter(window, "id", "C1");
         enter(window, "receive", "200");
     }),
        true, [] { return countOf<ProductSale>(); } },
};

class FrontDeskTakings : public FrontDesk, public ::testing::WithParamInterface<TakingsWindow> {
protected:
    void TearDown() override
    {
        // The test's reporter turns each device message into a failure, so it must not stay set
        // for the tests that follow.
        setDeviceMessageReporter({});
        FrontDesk::TearDown();
    }
};

} // namespace

// Receipts, the change on the pole display and the cash drawer follow the booking's commit: a
// booking that the full disk refuses sends nothing out and is told in Chinese.
TEST_P(FrontDeskTakings, NothingLeavesBeforeTheBookingIsCommitted)
{
    const TakingsWindow& window = GetParam();
    SmallDisk disk(8 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot();
    // Set before startShop(), which creates the database under this path; later the data would
    // already be on the ordinary disk and filling the small one would have no effect.
    mainDatabase.rootPath = disk.str();
    startShop([] {
        Payment cash;
        cash.method = "現金";
        insert(cash);
        ServiceCategory category;
        category.name = "面部";
        Service facial;
        facial.category = insert(category);
        facial.id = "FA01";
        facial.minute = 60;
        facial.price = 600;
        insert(facial);
        Product cream;
        cream.id = "C1";
        cream.salePrice = 150;
        cream.quantity = 10;
        insert(cream);
    });
    ASSERT_TRUE(mainDatabase.isOpen());
    FrontDeskOutputs outputs(1);
    ASSERT_TRUE(outputs.running()) << outputs.failure().toStdString();
    // With the outputs running, no device should have anything to report; a message would mean
    // that a receipt, display or drawer output went wrong.
    setDeviceMessageReporter([](const QString& message) { ADD_FAILURE() << message.toStdString(); });

    // Stored: the receipt, the change and the drawer.
    form->grid()->selectRow(1);
    auto saved = window.saves();
    press(window.key);
    ASSERT_TRUE(saved->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    EXPECT_EQ(window.booked(), 1);
    EXPECT_EQ(outputs.receipts(), window.takesMoney ? 1 : 0);
    EXPECT_EQ(outputs.drawerKicks(), window.takesMoney ? QByteArray("\x07") : QByteArray());
    EXPECT_EQ(outputs.displayed().contains("\x1Bs4"), window.takesMoney) << "the change shown";

    // The disk full: the booking fails at the latest on its commit, and nothing goes out.
    disk.fillUntilFree(0);
    // Expects a warning without naming its text, which is compared further down by its first line
    // alone.
    dialogs.warning(false);
    saved = window.saves();
    press(window.key);
    ASSERT_TRUE(saved->done);
    // Must be an ASSERT, because last() may not be called on an empty list.
    ASSERT_FALSE(dialogs.said().isEmpty());
    EXPECT_EQ(dialogs.said().last().section('\n', 0, 0), "資料庫寫入失敗: 磁碟已滿.")
        << dialogs.said().last().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(window.booked(), 1) << "nothing of it stored";
    // The receipts are a running total, so the count stays at that of the first booking. The
    // drawer and display calls give what arrived since they were last read, so here they must hold
    // nothing of the second.
    EXPECT_EQ(outputs.receipts(), window.takesMoney ? 1 : 0) << "no receipt";
    EXPECT_EQ(outputs.drawerKicks(), QByteArray()) << "no drawer";
    EXPECT_FALSE(outputs.displayed().contains("\x1Bs4")) << "no change shown";

    // The disk is a local object and goes before TearDown() runs, so the window and the database
    // are closed here, while their files can be reached. Emptying it first leaves room for
    // anything written on closing.
    disk.empty();
    form.reset();
    mainDatabase.close();
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores and wants each to be unique.
INSTANTIATE_TEST_SUITE_P(Windows, FrontDeskTakings, ::testing::ValuesIn(takingsWindows),
    [](const auto& info) { return std::string(info.param.name); });
