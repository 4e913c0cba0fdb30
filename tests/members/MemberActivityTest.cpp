#include "members/ActivityTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "platform/StringGrid.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "support/PdfText.h"
#include "ui/TPrintPreviewForm.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using MemberActivity = ActivityTest;

TEST_F(MemberActivity, OpeningListsTheHistoryAndCommitsTheHalfYearPoints)
{
    const dbReference<Service> facial = addService("F1", 60, 300, "面部");
    const dbReference<Employee> amy = addEmployee("E1", "Amy");
    const dbReference<Discount> tenOff = addPriceDiscount("九折", 0, 10);
    {
        dbCursor<Member> members(dbCursorForUpdate);
        Member* m = members.at(member);
        m->mark = 1000;
        m->halfYearMark = 999;
        m->renewDate = makeDbDateTime(2024, 2, 29, 15);
        m->visitDate = daysAgo(3);
        m->remark = "熟客";
        members.update();
        mainDatabase.commit();
    }
    const dbReference<PackageBuy> minutes = addPurchase({ .id = "P1",
        .transDate = daysAgo(5),
        .service = facial,
        .description = "十次面部",
        .minute = 600,
        .minuteLeft = 540,
        .price = 2000,
        .priceLeft = 1800 });
    addPurchase({ .id = "P2", .transDate = daysAgo(2), .isShare = true, .price = 400 });
    addPackageUse(
        { .purchase = minutes, .transDate = daysAgo(4), .price = 200, .minute = 60, .employee = amy });
    addProductSale({ .transDate = daysAgo(1), .price = 50, .paidFrom = minutes, .invoiceNo = 7 });
    addProductSale({ .transDate = daysAgo(1, 30), .price = 30, .invoiceNo = 8 });
    addSale({ .member = member,
        .transDate = daysAgo(3),
        .price = 100,
        .invoiceNo = 21,
        .employee = amy,
        .discount = tenOff });
    addUse(member, {}, daysAgo(6), "生日優惠");
    addBeautyUse("面膜", true);

    open();
    EXPECT_FALSE(mainDatabase.inTransaction()) << "the recomputed points are committed";
    EXPECT_EQ(storedRecord(member).halfYearMark, 2000 + 100 + 30) << "no shared purchase, no paid sale";
    EXPECT_EQ(child<TALEdit>(form.get(), "halfYearMark")->text(), "2130");
    EXPECT_EQ(child<TALEdit>(form.get(), "mark")->text(), "1000");
    EXPECT_EQ(child<TALEdit>(form.get(), "markLeft")->text(), "1000")
        << "a use without a discount costs nothing";
    EXPECT_EQ(child<TALEdit>(form.get(), "chinese")->text(), "陳大文");
    EXPECT_EQ(child<QPlainTextEdit>(form.get(), "remark")->toPlainText(), "熟客");
    EXPECT_EQ(
        toDbDateTime(child<TDatePicker>(form.get(), "renewDate")->dateTime()), makeDbDateTime(2025, 3, 1));
    EXPECT_EQ(toDbDateTime(child<TDatePicker>(form.get(), "visitDate")->dateTime()), daysAgo(3));
    EXPECT_TRUE(child<QWidget>(form.get(), "halfYearPanel")->isVisible());
    EXPECT_FALSE(child<QWidget>(form.get(), "Label1")->isVisible());

    auto date = [this](int days) { return QString::fromUtf8(toDateText(daysAgo(days))); };
    auto rows = [](const StringGrid* grid) {
        QList<QStringList> texts = ui::gridRows(*grid);
        for (QStringList& row : texts)
            row.removeFirst();
        return texts;
    };
    EXPECT_EQ(rows(form->packageBuyGrid()),
        (QList<QStringList> { { date(2), "P2", "任何服務", "現金套票", "是", "0", "400", "0", "500" },
            { date(5), "P1", "面部", "十次面部", "否", "600", "2000", "540", "1800" } }));
    EXPECT_EQ(form->saleGrid()->cells(2, 1), "21");
    EXPECT_EQ(rows(form->saleGrid()).at(0).mid(3), (QStringList { "九折", "Amy", "60", "100" }));
    EXPECT_EQ(rows(form->productSaleGrid()),
        (QList<QStringList> { { date(1), "8", "", "", "30" }, { date(1), "7", "", "", "50" } }));
    EXPECT_EQ(rows(form->discountUseGrid()),
        (QList<QStringList> { { date(3), "九折", "單次銷售編號: 21" }, { date(6), "生日優惠", "" } }));
    EXPECT_EQ(rows(form->beautyUseGrid()), (QList<QStringList> { { date(1), "面膜", "是" } }));

    // The newest purchase is selected: a shared cash package without uses. The other lists its
    // use and the product sale paid from it.
    EXPECT_EQ(form->packageUseGrid()->rowCount(), 1);
    ui::clickCell(*form->packageBuyGrid(), 1, 2);
    EXPECT_EQ(rows(form->packageUseGrid()),
        (QList<QStringList> {
            { date(1), "貨品銷售", "銷售編號: 7", "", "A001", "1", "50", QString::number(daysAgo(1).stamp) },
            { date(4), "服務套票", "面部", "Amy", "A001", "60", "200",
                QString::number(daysAgo(4).stamp) } }));
    EXPECT_LE(form->packageUseGrid()->colWidth(8), 1) << "the time column is hidden";
}

TEST_F(MemberActivity, UsesAndPaidSalesMergeByTimeWithTheUseFirstOnATie)
{
    const dbReference<PackageBuy> cash = addPurchase({ .id = "C1", .transDate = daysAgo(30) });
    addPackageUse({ .purchase = cash, .transDate = daysAgo(3), .price = 1 });
    addPackageUse({ .purchase = cash, .transDate = daysAgo(10), .price = 2 });
    addProductSale({ .transDate = daysAgo(3), .price = 11, .paidFrom = cash });
    addProductSale({ .transDate = daysAgo(5), .price = 12, .paidFrom = cash });
    addProductSale({ .transDate = daysAgo(20), .price = 13, .paidFrom = cash });
    addProductSale({ .transDate = daysAgo(1), .price = 14, .paidFrom = cash });
    open();
    QStringList amounts;
    for (const QStringList& row : ui::gridRows(*form->packageUseGrid()))
        amounts << row[7];
    EXPECT_EQ(amounts, (QStringList { "14", "1", "11", "12", "2", "13" }));
}

TEST_F(MemberActivity, VipMemberWithoutRecordsStillGetsItsHalfYearPointsWritten)
{
    {
        dbCursor<Member> members(dbCursorForUpdate);
        Member* m = members.at(member);
        m->vip = true;
        m->halfYearMark = 55;
        m->mark = 70;
        members.update();
        mainDatabase.commit();
    }
    open();
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(storedRecord(member).halfYearMark, 0);
    EXPECT_FALSE(child<QWidget>(form.get(), "halfYearPanel")->isVisible());
    EXPECT_TRUE(child<QWidget>(form.get(), "Label1")->isVisible());
    EXPECT_EQ(child<TALEdit>(form.get(), "markLeft")->text(), "70");
    for (const StringGrid* grid : { form->packageBuyGrid(), form->packageUseGrid(), form->saleGrid(),
             form->productSaleGrid(), form->discountUseGrid(), form->beautyUseGrid() })
        EXPECT_EQ(grid->rowCount(), 1);

    form.reset();
    open();
    EXPECT_FALSE(mainDatabase.inTransaction()) << "an opening on unchanged data commits too";
}

TEST_F(MemberActivity, DoubleClickOpensTheRecordReadOnly)
{
    const dbReference<PackageBuy> cash = addPurchase({ .id = "C1", .transDate = daysAgo(30) });
    addPackageUse({ .purchase = cash, .transDate = daysAgo(3) });
    addProductSale({ .transDate = daysAgo(1), .price = 40, .paidFrom = cash, .invoiceNo = 5 });
    addSale({ .member = member,
        .transDate = daysAgo(2),
        .price = 80,
        .invoiceNo = 9,
        .discount = addPriceDiscount("會員價", 10, 0) });
    addUse(member, {}, daysAgo(6), "無記錄");
    open();

    auto expectView = [](auto* window) {
        EXPECT_FALSE(child<TXiButton>(window, "saveButton")->isVisibleTo(window));
        EXPECT_FALSE(child<TXiButton>(window, "printButton")->isVisibleTo(window));
        window->reject();
    };
    auto purchase = onNextModal<TPackageBuyForm>(expectView);
    ui::doubleClickCell(*form->packageBuyGrid(), 1, 1);
    EXPECT_TRUE(purchase->done);

    auto paidSale = onNextModal<TProductSaleForm>(expectView);
    ui::doubleClickCell(*form->packageUseGrid(), 1, 1);
    EXPECT_TRUE(paidSale->done);

    auto use = onNextModal<TPackageUseForm>([](TPackageUseForm* window) {
        EXPECT_FALSE(window->saveButton()->isVisibleTo(window));
        EXPECT_TRUE(window->printButton()->isVisibleTo(window))
            << "a use receipt can be printed from the view";
        window->reject();
    });
    ui::doubleClickCell(*form->packageUseGrid(), 1, 2);
    EXPECT_TRUE(use->done);

    child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(3);
    auto sale = onNextModal<TSaleForm>(expectView);
    ui::doubleClickCell(*form->discountUseGrid(), 1, 1);
    EXPECT_TRUE(sale->done) << "the sale the discount was given on";
    {
        NoOtherModal none;
        ui::doubleClickCell(*form->discountUseGrid(), 1, 2);
        QTest::qWait(100);
    }
}

TEST_F(MemberActivity, CloseStoresTheTrimmedRemarkButTheFrameDoesNot)
{
    open();
    auto* remark = child<QPlainTextEdit>(form.get(), "remark");
    remark->setPlainText("  過敏  \n");
    form->reject(); // the window's frame
    mainDatabase.commit();
    {
        dbCursor<Member> members;
        EXPECT_STREQ(members.at(member)->remark, "");
    }
    open();
    child<QPlainTextEdit>(form.get(), "remark")->setPlainText("  過敏  \n");
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(form->isVisible());
    mainDatabase.commit();
    dbCursor<Member> members;
    EXPECT_STREQ(members.at(member)->remark, "過敏");
}

TEST_F(MemberActivity, ListPrintHasTheGroupTitleAndTheMember)
{
    addSale({ .member = member,
        .transDate = daysAgo(2),
        .price = 80,
        .description = "深層清潔",
        .invoiceNo = 9 });
    open();
    const QString pdf = folder.file("list.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* window) {
        window->setPrintOutputFile(pdf);
        window->printButtonClick();
        window->reject();
    });
    // A right-button press on a sale row: the row is selected and the popup menu opens on the grid.
    child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
    auto* view = form->saleGrid()->findChild<QTableView*>();
    const QPoint cell = view->visualRect(view->model()->index(0, 2)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
    QContextMenuEvent press(QContextMenuEvent::Mouse, cell, view->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(view->viewport(), &press);
    EXPECT_EQ(form->targetGrid, form->saleGrid());
    ASSERT_TRUE(form->PopupMenu1()->isVisible());
    form->PopupMenu1()->hide();
    form->printButton()->trigger();
    ASSERT_TRUE(preview->done);
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* shown : { "單次消費", "會員編號: A001", "會員名稱: 陳大文", "深層清潔", "80" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
}

} // namespace
