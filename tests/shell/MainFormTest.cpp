/*
 * Works the main window with clicks, key presses and actions, covering start-up and closing, the
 * member search with its pages, and the front-desk windows opened by F3 to F7. Records are written
 * with stored() before start() opens the database and runs the first search. The front-desk
 * windows are modal, so a test registers its handler with onNextModal, then triggers the action,
 * and afterwards uses the `done` flag to prove that the handler really ran. The booking tests then
 * read the tables back, because a correct window alone does not show that the data was committed.
 */
#include "MainWindowTest.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "platform/StringGrid.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"
#include "staff/TAppointMainForm.h"
#include "support/WindowTest.h"
#include "ui/ActionGuard.h"
#include "ui/TAboutForm.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <functional>

TEST_F(MainForm, FirstStartOnAnEmptyFolder)
{
    start();
    // The checks below read the database, so a failed open ends the test here.
    ASSERT_TRUE(mainDatabase.isOpen());
    EXPECT_EQ(form->windowTitle(), "美容管理系統 (專業版)");
    // The window state is a set of flags; masking out one bit lets the check pass when others,
    // such as active, are set too.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->company()->text(), "");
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
    // at(0) throws on an empty list, so this also proves that the start-up left a version record
    // behind.
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 35);

    // The search is limited to direct children, which leaves out actions owned by nested widgets
    // such as the edit fields.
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
    form->hide();
    ui::showWindow(form.get());
    // The wait runs the event loop, so work that showing the window had queued would be done
    // before the transaction check.
    QTest::qWait(20);
    EXPECT_FALSE(mainDatabase.inTransaction());
}

TEST_F(MainForm, ShopNameAndSavedWidthsComeBack)
{
    stored(
        [] {
            // The grid must combine stored and designed widths: column 2 takes this 150, while
            // column 3 has no record and stays at 100.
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
    // The confirmation and the about box both appear inside the single trigger() call below, so
    // the answer and the handler have to be in place beforehand.
    dialogs.confirm(true, "關閉系統?");
    auto about = onNextModal<TAboutForm>([](TAboutForm* box) { box->closeActionExecute(); });
    form->action("closeAction")->trigger();
    EXPECT_TRUE(about->done);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction());
    // Read back after closing: the 120 was set on the grid only, so it can be in the database only
    // because closing stored it.
    EXPECT_EQ(storedColumnWidths(TMainForm::gridType)[3], 120);
}

// One member count with the status texts it must give. secondRange is read only when `next` is
// true, so a case with a single page may leave it empty.
struct PagingCase {
    int members;
    const char* firstRange;
    bool next;
    const char* secondRange;
};

// How a failure names the case.
void PrintTo(const PagingCase& c, std::ostream* out)
{
    *out << c.members << " members";
}

// Adds a parameter to the fixture, so the paging test runs once for each value listed below, each
// time with a fresh fixture object.
class MainFormPaging : public MainForm, public ::testing::WithParamInterface<PagingCase> { };

TEST_P(MainFormPaging, PagesOfAHundred)
{
    const PagingCase c = GetParam();
    stored([&c] { addMembers(c.members); });
    start();
    EXPECT_EQ(form->statusText(0), "總數: " + QString::number(c.members));
    EXPECT_EQ(form->statusText(1), c.firstRange);
    // A full page is 100 members plus the heading row, whether 100, 101 or 150 members are stored.
    EXPECT_EQ(form->grid()->rowCount(), 101);
    EXPECT_EQ(form->grid()->cells(1, 1), "M0001");
    EXPECT_EQ(form->grid()->selectedRows(), QList<int>({ 1 }));
    EXPECT_EQ(form->nextButton()->isEnabled(), c.next);
    EXPECT_FALSE(form->previousButton()->isEnabled());
    // With a single page there is nothing to turn to, and the remaining checks would click a
    // disabled button.
    if (!c.next)
        return;
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    EXPECT_EQ(form->pageOffset, 100);
    EXPECT_EQ(form->statusText(1), c.secondRange);
    // What is left after the first 100, plus the heading: 101 members give 2 rows and 150 give 51.
    EXPECT_EQ(form->grid()->rowCount(), c.members - 100 + 1);
    EXPECT_EQ(form->grid()->cells(1, 1), "M0101");
    EXPECT_FALSE(form->nextButton()->isEnabled());
    EXPECT_TRUE(form->previousButton()->isEnabled());
    QTest::mouseClick(form->previousButton(), Qt::LeftButton);
    EXPECT_EQ(form->statusText(1), "顯示: 1-100");
    EXPECT_FALSE(form->previousButton()->isEnabled());
}

// 100 and 101 lie on either side of the page limit, and 150 gives a partly filled second page. The
// last argument builds names such as 101Members, because a test name may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Matches, MainFormPaging,
    ::testing::Values(PagingCase { 100, "顯示: 1-100", false, "" },
        PagingCase { 101, "顯示: 1-100", true, "顯示: 101-101" },
        PagingCase { 150, "顯示: 1-100", true, "顯示: 101-150" }),
    [](const auto& info) { return std::to_string(info.param.members) + "Members"; });

TEST_F(MainForm, GridRowShowsTheMember)
{
    // The ID column shows the object id, which exists only after the insert, so the reference is
    // carried out of the lambda to build the expected cell.
    dbReference<Member> ref;
    stored([&ref] {
        Member m;
        m.id = "A001";
        m.english = "CHAN TAI MAN";
        m.chinese = "陳大文";
        m.hkid = "A123456(7)";
        m.homeTel = "21234567";
        m.officeTel = "31234567";
        m.mobile = "91234567";
        m.vip = true;
        ref = insert(m);
    });
    start();
    EXPECT_EQ(ui::gridRow(*form->grid(), 1),
        QStringList({ QString::number(ref.getOid()), "A001", "CHAN TAI MAN", "陳大文", "A123456(7)",
            "21234567", "31234567", "91234567", "是", "無" }));
}

TEST_F(MainForm, PackageColumnMarksUsablePackages)
{
    stored([] {
        // A and B show that either money or minutes is enough. C has both but is past its date, so
        // expiry wins over any balance. D is in date but empty, and member E, added later, has no
        // purchase at all.
        struct Package {
            const char* member;
            double priceLeft;
            int minuteLeft;
            dbDateTime expires;
        } packages[] = {
            { "A", 100, 0, makeDbDateTime(2025, 1, 1) }, // money left
            { "B", 0, 30, makeDbDateTime(2025, 1, 1) }, // minutes left
            { "C", 100, 30, makeDbDateTime(2024, 5, 31) }, // expired
            { "D", 0, 0, makeDbDateTime(2025, 1, 1) }, // used up
        };
        for (const Package& p : packages) {
            PackageBuy buy;
            buy.member = addMember(p.member);
            buy.priceLeft = p.priceLeft;
            buy.minuteLeft = int2(p.minuteLeft);
            buy.expireDate = p.expires;
            insert(buy);
        }
        addMember("E");
    });
    start();
    EXPECT_EQ(column(1), QStringList({ "A", "B", "C", "D", "E" }));
    EXPECT_EQ(column(9), QStringList({ "有", "有", "無", "無", "無" }));
}

TEST_F(MainForm, SearchFieldsNarrowTheMembers)
{
    stored([] {
        // The same number sits in a different telephone position for H001, O001 and M001, so the
        // one search field has to look at all three. X001 has another number and must stay out.
        addMember("H001", "22223333");
        addMember("O001", "", "22223333");
        addMember("M001", "", "", "22223333");
        addMember("X001", "99998888");
        addMember("M100%", "", "", "22223333");
        // Numbers whose Big5 order (一 乙 丁) differs from their code points' (一 丁 乙).
        addMember("丁01", "55556666");
        addMember("乙01", "55556666");
        addMember("一01", "55556666");
        Member named;
        named.id = "N001";
        named.english = "WONG SIU MING";
        named.chinese = "黃小明";
        named.hkid = "Z7654321";
        insert(named);
    });
    start();

    search(form->tel(), "2222");
    EXPECT_EQ(column(1), QStringList({ "H001", "M001", "M100%", "O001" }));
    search(form->tel(), "2222");
    // Typed in lower case but expected as M below, so the field itself changes the case. O001 and
    // H001 drop out of the result.
    ui::typeText(form->id(), "m");
    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(column(1), QStringList({ "M001", "M100%" }));
    EXPECT_EQ(form->id()->text(), "M") << "the search button keeps the fields";
    // The percent sign must be taken literally. Read as a wildcard, 0% would also match numbers
    // such as H001.
    search(form->id(), "0%");
    EXPECT_EQ(column(1), QStringList({ "M100%" }));
    search(form->english(), "siu");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    search(form->chinese(), "小明");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    // A lower-case z has to find the stored Z7654321.
    search(form->hkid(), "z765");
    EXPECT_EQ(column(1), QStringList({ "N001" }));
    search(form->tel(), "5555");
    EXPECT_EQ(column(1), QStringList({ "一01", "乙01", "丁01" }));
}

TEST_F(MainForm, EnterSearchesThenEmptiesTheFields)
{
    stored([] {
        addMember("A001", "", "", "91234567");
        addMember("B001");
    });
    start();
    ui::typeText(form->tel(), "9123");
    // Two fields are filled before Enter is pressed in only one of them, so the search has to use
    // and then empty fields without the focus as well.
    ui::typeText(form->id(), "a0");
    ui::pressKey(form->id(), Qt::Key_Return);
    EXPECT_EQ(column(1), QStringList({ "A001" }));
    for (TALEdit* field : { form->id(), form->hkid(), form->english(), form->chinese(), form->tel() })
        EXPECT_TRUE(field->text().isEmpty());

    // The x is never searched for; clearing empties the field and lists both members again.
    ui::typeText(form->chinese(), "x");
    QTest::mouseClick(form->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(form->chinese()->text().isEmpty());
    EXPECT_EQ(column(1), QStringList({ "A001", "B001" }));
}

TEST_F(MainForm, NothingFoundShowsNoneAndStillCommits)
{
    stored([] { addMembers(150); });
    start();
    // Moving to the second page first enables the previous button, so finding it disabled later
    // shows that the empty result really reset it.
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    // This insert is left uncommitted on purpose: the search that follows has to commit it even
    // though it finds nobody.
    Member pending;
    pending.id = "NEW";
    insert(pending);
    ui::typeText(form->id(), "NOBODY");
    ui::pressKey(form->id(), Qt::Key_Return);
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->statusText(0), "總數: 0");
    EXPECT_FALSE(form->previousButton()->isEnabled());
    EXPECT_FALSE(form->nextButton()->isEnabled());
    EXPECT_FALSE(mainDatabase.inTransaction());
    // A rollback discards anything still pending, so a count of 151, the 150 stored members plus
    // this one, proves that the search committed the insert.
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Member>(), 151);
}

TEST_F(MainForm, PageBeyondTheMatchesShowsTheLastPage)
{
    stored([] { addMembers(250); });
    start();
    // Set directly, because the buttons stop at the last page. For 250 members an offset of 300
    // lies past the end and has to fall back to 200, where the last page begins.
    form->pageOffset = 300;
    form->searchMembers();
    EXPECT_EQ(form->pageOffset, 200);
    EXPECT_EQ(form->statusText(1), "顯示: 201-250");
    EXPECT_EQ(form->grid()->cells(1, 1), "M0201");
}

TEST_F(MainForm, SecondCopyIsRefused)
{
    stored([] { addMembers(1); });
    // A separate database object keeps the same files open, which is what makes the window's own
    // open fail.
    KesraDatabase first;
    first.rootPath = folder.str();
    ASSERT_TRUE(first.open(programDatabaseName));

    dialogs.info("資料庫不能同時開啟.");
    start();
    EXPECT_TRUE(form->closing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(mainDatabase.isOpen());
    // The copy that was open first has to stay usable after the refusal, so its member is read
    // through its own cursor.
    dbCursor<Member> members(&first);
    EXPECT_EQ(members.select(), 1);
}

TEST_F(MainForm, NewerDataIsRefused)
{
    stored([] { allRecords<AboutConfig>(); });
    ASSERT_TRUE(mainDatabase.open(programDatabaseName));
    // The cursor is opened for update because the selected record is changed and written back.
    KesraCursor<AboutConfig> about(dbCursorForUpdate);
    about.select();
    // The current version is 35, so 36 is the nearest one that counts as newer.
    about->version = 36;
    about.update();
    mainDatabase.commit();
    // start() opens the same database itself, so the changed version has to be committed and the
    // database closed before that.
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
        // The last backup lies on the day before the date expected below, so one is due at
        // start-up.
        backup.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        insert(backup);
    });
    start();
    ASSERT_TRUE(mainDatabase.isOpen());
    EXPECT_TRUE(QFileInfo::exists(folder.file("Orvalis0.ovb")));
    std::vector<BackupRecord> rows = allRecords<BackupRecord>();
    ASSERT_EQ(rows.size(), 1u);
    // The counter already stands at 1 although the file just written carries the number 0.
    EXPECT_EQ(rows[0].lastBackup, 1);
    EXPECT_EQ(rows[0].lastBackupDate, makeDbDateTime(2024, 6, 1, 18, 45));
    EXPECT_EQ(form->grid()->rowCount(), 2) << "the start-up goes on to the member search";
}

TEST_F(MainForm, ClosingAsksFirst)
{
    start();
    dialogs.confirm(false, "關閉系統?");
    // close() returns false when the window turns the close event down, which here follows from
    // the answer no.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->action("closeAction")->isEnabled());

    dialogs.confirm(true, "關閉系統?");
    auto about = onNextModal<TAboutForm>([](TAboutForm* box) { box->closeActionExecute(); });
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(about->done);
    EXPECT_FALSE(form->isVisible());
    // Once the window has closed, its close action is disabled; after the refusal above it had to
    // stay enabled.
    EXPECT_FALSE(form->action("closeAction")->isEnabled());
}

TEST_F(MainForm, GuardRollsBackAFailingActionAndTheWindowStaysUsable)
{
    stored([] { addMember("A001"); });
    start();
    dialogs.warning(false, "操作失敗.\nno current record");
    bool ran = runAction(form.get(), [] {
        // This write succeeds before the exception, so there is something for the guard to undo.
        // Without it the final count of 1 would prove nothing about the rollback.
        addMember("HALF");
        dbCursor<Member> none;
        none->vip = true; // no current record: the layer raises dbException
    });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(mainDatabase.inTransaction());

    // A search after the failure shows that the window and the database still work, and that HALF
    // is gone.
    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(column(1), QStringList({ "A001" }));
    EXPECT_EQ(countOf<Member>(), 1);
}

TEST_F(MainForm, BackgroundPictureShowsBehindTheGrid)
{
    // With a single colour it does not matter which part of the picture lands on the tested pixel.
    // BMP stores the colour exactly, so the comparison needs no tolerance.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    ASSERT_TRUE(picture.save(folder.file("background.bmp"), "BMP"));
    start();
    // No members are stored, so only the heading row exists and the middle of the grid shows what
    // lies behind it.
    QImage shown = form->grid()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 30, 40));
}

TEST_F(MainForm, F3BooksAPackagePurchaseForTheSelectedMember)
{
    dbReference<Member> member;
    stored([&member] {
        member = addMember("A001");
        // An empty number marks somebody who is not a member. It sorts first, so this record is
        // row 1 and A001 is row 2.
        addMember("");
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "", "A001" }));

    form->grid()->selectRow(1);
    dialogs.info("非會員不能使用這功能.");
    {
        // The block limits this guard to the refused action, so it has ended before the purchase
        // window is expected to open.
        NoOtherModal none;
        form->action("packageBuyAction")->trigger();
    }

    form->grid()->selectRow(2);
    // Set inside the handler, because the main window is visible again by the time the shortcut
    // call returns.
    bool mainWindowHidden = false;
    auto purchase = onNextModal<TPackageBuyForm>([this, &mainWindowHidden](TPackageBuyForm* window) {
        mainWindowHidden = !form->isVisible();
        EXPECT_TRUE(window->printButton()->isVisibleTo(window)) << "no receipts printed by the save";
        auto* price = window->findChild<TALEdit*>("price");
        price->setText("1000");
        ui::pressKey(price, Qt::Key_Return);
        ui::pressKey(window->findChild<TALEdit*>("receive"), Qt::Key_Return);
        window->findChild<QAction*>("saveAction")->trigger();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F3));
    ASSERT_TRUE(purchase->done);
    EXPECT_TRUE(mainWindowHidden);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";

    const std::vector<PackageBuy> purchases = allRecords<PackageBuy>();
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].member, member);
    EXPECT_EQ(purchases[0].priceLeft, 1000);
    EXPECT_EQ(purchases[0].priceValue, 1000);
    // Records are read here in the order they were stored, so the first is A001, although the grid
    // lists it second.
    const Member buyer = allRecords<Member>().at(0);
    // The purchase of 1000 adds the same amount to the member's mark.
    EXPECT_EQ(buyer.mark, 1000);
    EXPECT_EQ(buyer.visitDate, now);
}

TEST_F(MainForm, F6BooksAProductSaleAtThePricesOfTheSelectedCustomer)
{
    dbReference<Product> cream;
    stored([&cream] {
        addMember("A001");
        addMember("Z900");
        Product product;
        product.id = "C1";
        product.salePrice = 100;
        product.memberPrice = 80;
        product.quantity = 10;
        product.averagePrice = 30;
        cream = insert(product);
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "A001", "Z900" }));

    // A number beginning with Z buys at shop prices; a member at member prices.
    for (const auto& [row, price] : { std::pair { 2, 100.0 }, std::pair { 1, 80.0 } }) {
        // Z900 in row 2 goes first and pays 100, then A001 in row 1 pays 80, so the price must
        // follow the selected row and not the previous sale.
        form->grid()->selectRow(row);
        bool mainWindowHidden = false;
        auto sale = onNextModal<TProductSaleForm>([this, &mainWindowHidden](TProductSaleForm* window) {
            mainWindowHidden = !form->isVisible();
            auto* id = window->findChild<TALEdit*>("id");
            ui::typeText(id, "C1");
            ui::pressKey(id, Qt::Key_Return);
            ui::pressKey(window->findChild<TALEdit*>("receive"), Qt::Key_Return);
            window->findChild<QAction*>("saveAction")->trigger();
        });
        // One round uses the shortcut and the other the action, which covers both ways into the
        // sale window.
        if (row == 2)
            ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F6));
        else
            form->action("productAction")->trigger();
        ASSERT_TRUE(sale->done) << row;
        EXPECT_TRUE(mainWindowHidden);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";
        const ProductSale booked = allRecords<ProductSale>().back();
        EXPECT_EQ(booked.price, price);
        EXPECT_EQ(booked.quantity, 1);
    }
    // Each of the two sales takes one piece from the stock of 10, which leaves 8.
    EXPECT_EQ(allRecords<Product>().at(0).quantity, 8);
    EXPECT_EQ(allRecords<ProductSaleItem>().size(), 2u);
    // A001 is credited with its own purchase of 80 only; the 100 paid by Z900 must not reach it.
    EXPECT_EQ(allRecords<Member>().at(0).mark, 80);
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, now);
}

TEST_F(MainForm, F5BooksASingleSaleForTheSelectedMemberOnlyWhenSaved)
{
    dbReference<Service> facial;
    stored([&facial] {
        Member member;
        member.id = "A001";
        member.chinese = "陳大文";
        member.mark = 10;
        insert(member);
        ServiceCategory category;
        category.name = "面部";
        ServicePeriod period;
        period.name = "日間";
        Service service;
        service.category = insert(category);
        service.period = insert(period);
        service.id = "FA01";
        service.minute = 60;
        service.price = 600;
        facial = insert(service);
        Discount discount;
        discount.name = "九折";
        // The ratio is the percentage taken off, so a price of 600 becomes 540.
        discount.ratio = 10;
        insert(discount);
    });
    start();
    // The member's reference was not kept at the insert, so it is rebuilt from the object id in
    // column 0 of the grid.
    const dbReference<Member> chan(form->grid()->cells(0, 1).toLongLong());

    // A discount chosen, then the window cancelled: nothing is written.
    auto sale = onNextModal<TSaleForm>([this, facial](TSaleForm* window) {
        EXPECT_FALSE(form->isVisible()) << "the main window hides";
        EXPECT_EQ(window->findChild<TALEdit*>("member")->text(), "A001");
        EXPECT_FALSE(window->printButton()->isHidden()) << "no automatic copies";
        window->applyService(facial);
        // The discount list opens from within the sale window, so its handler has to be registered
        // inside the handler of that window, just before the click.
        auto pick = onNextModal<TDiscountListForm>(
            [](TDiscountListForm* list) { ui::clickCell(*list->grid, 1, 1); });
        window->discountButtonClick();
        EXPECT_TRUE(pick->done);
        EXPECT_EQ(window->findChild<TALEdit*>("price")->text(), formatDecimals(540));
        ui::pressShortcut(window, QKeySequence(Qt::Key_Escape));
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_EQ(countOf<Sale>(), 0);

    ui::showWindow(form.get()); // the window manager activates it again
    sale = onNextModal<TSaleForm>([facial](TSaleForm* window) {
        window->applyService(facial);
        ui::pressShortcut(window, QKeySequence(Qt::Key_F4));
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);
    // Drops anything uncommitted, so the sale read next must have been committed by the window.
    mainDatabase.rollback();
    const std::vector<Sale> sales = allRecords<Sale>();
    ASSERT_EQ(sales.size(), 1u) << "committed";
    EXPECT_EQ(sales[0].member, chan);
    // The full price shows that the discount picked in the cancelled window did not carry over to
    // this one.
    EXPECT_DOUBLE_EQ(sales[0].price, 600);
    EXPECT_EQ(sales[0].invoiceNo, 1);
    const Member member = allRecords<Member>().at(0);
    // The mark grows from the stored 10 by the price of 600, while the half-year mark starts at
    // zero and becomes 600.
    EXPECT_DOUBLE_EQ(member.mark, 610);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 600);
    EXPECT_EQ(member.visitDate, now);

    // With automatic copies the print button hides; the next invoice number follows.
    POSReceiptSetup setup;
    setup.autoPrintCount = 2;
    insert(setup);
    mainDatabase.commit();
    // A shortcut reaches only the active window, so the main window is activated again before the
    // next key press.
    ui::showWindow(form.get());
    sale = onNextModal<TSaleForm>([](TSaleForm* window) {
        EXPECT_TRUE(window->printButton()->isHidden());
        EXPECT_EQ(window->findChild<TALEdit*>("invoiceNo")->text(), "2");
        window->cancelActionExecute();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);

    // Without a member row nothing opens.
    search(form->id(), "Z");
    ASSERT_EQ(form->grid()->rowCount(), 1);
    ui::showWindow(form.get());
    // Stays in force to the end of the test, so a sale window opened by the key press below would
    // be noticed.
    NoOtherModal none;
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(countOf<Sale>(), 1);
}

TEST_F(MainForm, F7OpensTheAppointmentBookInPlaceOfTheMainWindow)
{
    start();
    ASSERT_TRUE(form->action("appAction")->isEnabled());
    bool mainHidden = false;
    auto book = onNextModal<TAppointMainForm>([&](TAppointMainForm* shown) {
        mainHidden = !form->isVisible();
        EXPECT_EQ(shown->windowTitle(), "預約");
        // Ends the modal window, without which the shortcut call below would never return.
        shown->reject();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F7));
    ASSERT_TRUE(book->done);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(form->isVisible());
    // The setting row still has to be there after a rollback; one that was merely pending would be
    // gone and the count would be 0.
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Setting>(), 1) << "the book's setting row is committed";
}

namespace {

// A cash package of the member with 1000 left, shared with `shareUser` when given.
dbReference<PackageBuy> addCashPackage(dbReference<Member> owner, const char* id, const char* shareUser = "")
{
    PackageBuy purchase;
    purchase.member = owner;
    purchase.id = id;
    purchase.description = "現金套票";
    purchase.price = 1000;
    purchase.priceLeft = 1000;
    purchase.priceValue = 1000;
    // Far enough ahead that the package is still in date at the test's times in June 2024.
    purchase.expireDate = makeDbDateTime(2025, 1, 1);
    // Looks at the first character only: the default empty text gives an unshared package, while
    // A001 gives a shared one. The pointer must not be null.
    purchase.isShare = *shareUser != 0;
    purchase.shareUser1 = shareUser;
    return insert(purchase);
}

} // namespace

TEST_F(MainForm, F4BooksAPackageUseAndRunsTheDailyBackup)
{
    dbReference<PackageBuy> purchase;
    dbReference<Member> member;
    stored([&] {
        member = addMember("A001");
        addMember("A002");
        purchase = addCashPackage(member, "5");
        BackupRecord backup;
        backup.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        insert(backup);
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "A001", "A002" }));

    form->grid()->selectRow(2);
    // A002 is in row 2 and owns no package, so the action ends with this message and opens no
    // window.
    dialogs.info("這會員沒有可用的套票.");
    {
        NoOtherModal none;
        form->action("packageUseAction")->trigger();
    }
    EXPECT_TRUE(form->isVisible());

    // The start-up has already made the backup for 1 June. Moving the clock to the next day makes
    // another one due, which the booking then has to trigger.
    const dbDateTime nextDay = makeDbDateTime(2024, 6, 2, 9);
    setCurrentTimeForTesting(nextDay.stamp);
    form->grid()->selectRow(1);
    bool mainWindowHidden = false;
    auto use = onNextModal<TPackageUseForm>([this, &mainWindowHidden](TPackageUseForm* window) {
        mainWindowHidden = !form->isVisible();
        auto* price = window->findChild<TALEdit*>("price");
        price->setText("250");
        window->findChild<QAction*>("saveAction")->trigger();
    });
    ui::showWindow(form.get());
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F4));
    ASSERT_TRUE(use->done);
    EXPECT_TRUE(mainWindowHidden);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";

    const std::vector<PackageUse> uses = allRecords<PackageUse>();
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].price, 250);
    EXPECT_EQ(uses[0].priceValue, 250);
    EXPECT_EQ(uses[0].member, member);
    // 250 of the 1000 are used, which leaves 750.
    EXPECT_EQ(allRecords<PackageBuy>().at(0).priceLeft, 750);
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, nextDay);
    const BackupRecord backup = allRecords<BackupRecord>().at(0);
    // The start-up raised the counter to 1 and the booking raises it to 2.
    EXPECT_EQ(backup.lastBackup, 2) << "the day's backup after the booking";
    EXPECT_EQ(backup.lastBackupDate, makeDbDateTime(2024, 6, 2, 18, 45));
}

TEST_F(MainForm, F4WithSharedPackagesOnlyFindsTheOwner)
{
    stored([] {
        // The owner is stored first, so record 0 below is B777 and record 1 is A001, whatever
        // order the grid shows.
        const dbReference<Member> owner = addMember("B777");
        addMember("A001", "2345 6789");
        addCashPackage(owner, "1", "A001");
    });
    start();
    search(form->tel(), "2345 6789");
    ASSERT_EQ(column(1), QStringList({ "A001" }));
    // Keeps the visitor's cells as text, so that the same row can be recognised after it has moved
    // from row 1 to row 2.
    const QStringList visitor = ui::gridRow(*form->grid(), 1);

    auto shared = onNextModal<TPackageUseForm>([](TPackageUseForm* window) {
        EXPECT_FALSE(window->findChild<TALEdit*>("member")->isVisible());
        // Double-clicking the first shared package closes the window and leads back to the search
        // result with its owner, without booking a use here.
        ui::doubleClickCell(*window->shareGrid(), 1, 1);
    });
    form->action("packageUseAction")->trigger();
    ASSERT_TRUE(shared->done);
    EXPECT_EQ(column(1), QStringList({ "B777", "A001" })) << "the owner, then the member who came";
    EXPECT_EQ(ui::gridRow(*form->grid(), 2), visitor);
    EXPECT_EQ(form->id()->text(), "");
    EXPECT_FALSE(mainDatabase.inTransaction()) << "the owner's visit is committed";
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, now);
    // The visit is recorded for the owner alone; the date of the member who came stays unset.
    EXPECT_FALSE(allRecords<Member>().at(1).visitDate.isValid());
}
