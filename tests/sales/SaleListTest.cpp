#include "SaleTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "sales/TSaleForm.h"
#include "sales/TSaleListForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QComboBox>
#include <sqlite3.h>

namespace {

class SaleList : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        chan = addMember("A012", "陳大文", 1000);
        lee = addMember("B120", "李小明");
        ho = addMember("C001", "何美");
        cash = addPayment("現金");
        may = addEmployee("E1", "陳美");
        tenOff = addPriceDiscount("減十再八折", 10, 20);
    }

    // Many sales of today at once, in one commit.
    void addTodaysSales(int count)
    {
        for (int i = 0; i < count; ++i) {
            Sale sale;
            sale.member = ho;
            sale.transDate = dbDateTime(now.stamp - i % 3600);
            sale.price = 100;
            insert(sale);
        }
        mainDatabase.commit();
    }

    dbReference<Member> chan, lee, ho;
    dbReference<Payment> cash;
    dbReference<Employee> may;
    dbReference<Discount> tenOff;
};

TEST_F(SaleList, TodaysSalesAreListedNewestFirstWithEveryColumn)
{
    addSale({ .member = chan, .transDate = makeDbDateTime(2024, 5, 14, 23, 59, 59), .invoiceNo = 1 });
    const dbReference<Sale> morning = addSale({ .member = chan,
        .transDate = makeDbDateTime(2024, 5, 15, 0, 0),
        .price = 472,
        .minute = 45,
        .invoiceNo = 2,
        .payment = cash,
        .employee = may,
        .discount = tenOff });
    const dbReference<Sale> walkIn = addSale({ .member = {},
        .transDate = makeDbDateTime(2024, 5, 15, 23, 59, 59),
        .price = 80.5,
        .description = "剪髮",
        .invoiceNo = 3 });
    addSale({ .member = chan, .transDate = makeDbDateTime(2024, 5, 16, 0, 0), .invoiceNo = 4 });

    TSaleListForm list;
    EXPECT_EQ(list.windowTitle(), "單次消費列表");
    EXPECT_FALSE(list.insertAction->isEnabled());
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        (QStringList { "ID", "日期", "會員編號", "會員名稱", "消費類型", "優惠", "分鐘/次", "發票編號",
            "付款方式", "經手人", "金額" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 90, 60, 100, 200, 150, 70, 100, 80, 80, 80 }));
    EXPECT_EQ(list.grid->columnAlignment(10), Qt::AlignRight);
    EXPECT_EQ(list.grid->columnAlignment(9), Qt::AlignLeft);
    const QString today = QString::fromUtf8(toDateText(now));
    EXPECT_EQ(ui::gridRows(*list.grid),
        (QList<QStringList> {
            { QString::number(walkIn.getOid()), today, "非會員", "", "剪髮", "", "60", "3", "", "", "80.50" },
            { QString::number(morning.getOid()), today, "A012", "陳大文", "面部 日間", "減十再八折", "45",
                "2", "現金", "陳美", "472.00" },
        }));
    EXPECT_EQ(storedColumnWidths(TSaleListForm::widthType),
        (std::map<int, int> { { 0, 1 }, { 1, 90 }, { 2, 60 }, { 3, 100 }, { 4, 200 }, { 5, 150 }, { 6, 70 },
            { 7, 100 }, { 8, 80 }, { 9, 80 }, { 10, 80 } }))
        << "the designed widths, stored under type 13";
}

TEST_F(SaleList, AMemberNumberListsTheSalesOfEveryMemberHoldingItFromAllDates)
{
    addSale({ .member = chan, .transDate = makeDbDateTime(2015, 1, 1), .invoiceNo = 1 });
    addSale({ .member = ho, .transDate = makeDbDateTime(2016, 1, 1), .invoiceNo = 2 });
    addSale({ .member = lee, .transDate = makeDbDateTime(2019, 1, 1), .invoiceNo = 3 });
    addSale({ .member = {}, .transDate = makeDbDateTime(2020, 1, 1), .invoiceNo = 4 });
    addSale({ .member = chan, .transDate = now, .invoiceNo = 5 });

    TSaleListForm list;
    EXPECT_EQ(ui::gridColumn(*list.grid, 7), (QStringList { "5" }));
    ui::showWindow(&list);
    list.member()->setText("12");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(ui::gridColumn(*list.grid, 7), (QStringList { "1", "3", "5" }))
        << "A012 and B120, whatever the dates";

    ui::typeText(list.member(), "b");
    EXPECT_EQ(list.member()->text(), "B");
    list.searchButton()->click();
    EXPECT_EQ(ui::gridColumn(*list.grid, 2), (QStringList { "B120" }));

    list.member()->setText("非會員");
    list.searchButton()->click();
    EXPECT_EQ(list.grid->rowCount(), 1) << "a sale without a member matches no number";
}

TEST_F(SaleList, MoreThanFiveThousandSalesAreListedOnlyWhenTheUserSaysSo)
{
    addTodaysSales(5000);
    {
        TSaleListForm list;
        EXPECT_EQ(list.grid->rowCount(), 5001) << "asked nothing";
    }
    addTodaysSales(1);
    dialogs.confirm(false, "超過5000個資料, 列出嗎?");
    TSaleListForm list;
    EXPECT_EQ(list.grid->rowCount(), 1);
    dialogs.confirm(true, "超過5000個資料, 列出嗎?");
    list.searchButton()->click();
    EXPECT_EQ(list.grid->rowCount(), 5002);
}

// Under a member number as in a range: 5,000 sales are listed unasked; with one more the user is
// asked first, and No lists none, Yes every one, in stored order.
TEST_F(SaleList, UnderAMemberNumberFiveThousandSalesAreListedAndOneMoreAsksFirst)
{
    addTodaysSales(5000);
    TSaleListForm list;
    auto inStoredOrder = [&list] {
        for (int row = 2; row < list.grid->rowCount(); ++row)
            if (list.objectId(row) <= list.objectId(row - 1))
                return false;
        return true;
    };
    list.member()->setText("C0");
    list.searchButton()->click();
    ASSERT_EQ(list.grid->rowCount(), 5001) << "asked nothing";
    EXPECT_TRUE(inStoredOrder());
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1, 3),
        (QStringList { QString::fromUtf8(toDateText(now)), "C001", "何美" }));

    addTodaysSales(1);
    dialogs.confirm(false, "超過5000個資料, 列出嗎?");
    list.searchButton()->click();
    EXPECT_EQ(list.grid->rowCount(), 1);
    dialogs.confirm(true, "超過5000個資料, 列出嗎?");
    list.searchButton()->click();
    EXPECT_EQ(list.grid->rowCount(), 5002);
    EXPECT_TRUE(inStoredOrder());
}

// Sales of one moment: in a range the last stored first, as the date's index holds them; under a
// member number in stored order.
TEST_F(SaleList, SalesOfOneMomentKeepTheirOrder)
{
    const dbDateTime moment(now.stamp - 600);
    addSale({ .member = chan, .transDate = dbDateTime(now.stamp - 1200), .invoiceNo = 1 });
    for (int invoice : { 2, 3, 4 })
        addSale({ .member = chan, .transDate = moment, .invoiceNo = invoice });
    addSale({ .member = chan, .transDate = now, .invoiceNo = 5 });
    TSaleListForm list;
    EXPECT_EQ(ui::gridColumn(*list.grid, 7), (QStringList { "5", "4", "3", "2", "1" }));
    list.member()->setText("A012");
    list.searchButton()->click();
    EXPECT_EQ(ui::gridColumn(*list.grid, 7), (QStringList { "1", "2", "3", "4", "5" }));
}

// Under a member filter the question comes before any sale is read: answering No reads no more
// than the count (rows yielded by any statement of the connection are counted).
TEST_F(SaleList, NoUnderAMemberFilterCostsTheCountAlone)
{
    addTodaysSales(5001);
    dialogs.confirm(false, "超過5000個資料, 列出嗎?");
    TSaleListForm list;
    ui::showWindow(&list);
    list.member()->setText("C0");
    int rowsYielded = 0;
    sqlite3_trace_v2(
        mainDatabase.handle(), SQLITE_TRACE_ROW,
        [](unsigned, void* counter, void*, void*) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &rowsYielded);
    dialogs.confirm(false, "超過5000個資料, 列出嗎?");
    ui::pressKey(list.member(), Qt::Key_Return);
    sqlite3_trace_v2(mainDatabase.handle(), 0, nullptr, nullptr);
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_LT(rowsYielded, 20) << "the count and a query plan, none of the 5001 sales";
}

TEST_F(SaleList, AChangeRebooksThePointsAndRewritesColumnsFourToTen)
{
    addService("FA01", 60, 600);
    const dbReference<Sale> sale = addSale({ .member = chan,
        .transDate = makeDbDateTime(2024, 5, 15, 9, 0),
        .price = 300,
        .markRate = 2,
        .invoiceNo = 8,
        .payment = cash,
        .discount = tenOff,
        .receive = 300 });
    dbCursor<Member> member(dbCursorForUpdate);
    member.at(chan);
    member->mark = 1600;
    member->halfYearMark = 600;
    member->visitDate = makeDbDateTime(2024, 5, 15, 9, 0);
    member.update();
    mainDatabase.commit();

    TSaleListForm list;
    ASSERT_EQ(list.grid->rowCount(), 2);
    const QStringList before = ui::gridRow(*list.grid, 1);
    list.grid->selectRow(1);
    auto edit = onNextModal<TSaleForm>([](TSaleForm* form) {
        EXPECT_FALSE(child<TXiButton>(form, "printButton")->isHidden()) << "no automatic copies";
        auto field = [form](const char* name) { return child<TALEdit>(form, name); };
        EXPECT_EQ(field("price")->text(), "300.00");
        field("serviceId")->setText("FA01");
        ui::pressKey(field("serviceId"), Qt::Key_Return);
        field("minute")->setText("20");
        ui::pressKey(field("minute"), Qt::Key_Return);
        field("markRate")->setText("1");
        child<TDatePicker>(form, "transDate")->setDate(QDate(2024, 4, 1));
        child<QAction>(form, "saveAction")->trigger();
    });
    list.updateAction->trigger();
    EXPECT_TRUE(edit->done);
    mainDatabase.rollback();

    // 600 x 20 / 60 = 200, with the discount kept: (200 - 10) x 80 % = 152.
    EXPECT_EQ(ui::gridRow(*list.grid, 1),
        (QStringList { before[0], before[1], "A012", "陳大文", "面部 日間", "減十再八折", "20", "8", "現金",
            "", "152.00" }))
        << "the date stays until the list is filled again";
    const Member after = storedRecord(chan);
    EXPECT_DOUBLE_EQ(after.mark, 1600 - 600 + 152);
    EXPECT_DOUBLE_EQ(after.halfYearMark, 600 - 600 + 152);
    EXPECT_EQ(after.visitDate, makeDbDateTime(2024, 5, 15, 9, 0)) << "an edit leaves the last visit";
    const Sale stored = storedRecord(sale);
    EXPECT_DOUBLE_EQ(stored.price, 152);
    EXPECT_EQ(stored.transDate, makeDbDateTime(2024, 4, 1, 10, 10))
        << "started 20 minutes before now; committed";
    EXPECT_EQ(countOf<DiscountUse>(), 1);

    list.grid->selectRow(1);
    edit = onNextModal<TSaleForm>([](TSaleForm* form) {
        child<TALEdit>(form, "markRate")->setText("3");
        child<QAction>(form, "cancelAction")->trigger();
    });
    list.updateAction->trigger();
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, 1152) << "a cancelled change writes nothing";
}

TEST_F(SaleList, AChangeThatFailsRollsBackWholeAndLeavesTheRow)
{
    const dbReference<Sale> sale = addSale({ .member = chan,
        .transDate = now,
        .price = 300,
        .markRate = 2,
        .payment = cash,
        .discount = tenOff,
        .receive = 300 });
    TSaleListForm list;
    const QStringList before = ui::gridRow(*list.grid, 1);
    list.grid->selectRow(1);
    // The sale goes while the window is open (as another window could remove it), so that the
    // rebooking fails after the discount use was replaced.
    dialogs.warning(false);
    onNextModal<TSaleForm>([sale](TSaleForm* form) {
        child<TALEdit>(form, "description")->setText("改");
        dbCursor<Sale> stored(dbCursorForUpdate);
        stored.at(sale);
        stored.remove();
        child<QAction>(form, "saveAction")->trigger();
    });
    list.updateAction->trigger();
    EXPECT_EQ(ui::gridRow(*list.grid, 1), before);
    EXPECT_TRUE(isStored(sale)) << "rolled back";
    EXPECT_EQ(countOf<DiscountUse>(), 1);
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, 1000);
}

TEST_F(SaleList, DeleteAsksByTheMembersNameThenReversesAndRefills)
{
    const dbReference<Discount> once = addPriceDiscount("一次優惠", 0, 50, 0, true);
    addSale({ .member = chan, .transDate = now, .price = 300, .markRate = 2, .discount = once });
    TSaleListForm list;
    list.grid->selectRow(1);
    dialogs.confirm(false, "刪除單次銷售 '陳大文' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(list.grid->rowCount(), 2);

    dialogs.confirm(true, "刪除單次銷售 '陳大文' 嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_EQ(countOf<Sale>(), 0) << "committed";
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, 400);

    dialogs.info("沒有選擇資料.");
    list.deleteAction->trigger();
}

TEST_F(SaleList, PrintIsLandscapeWithTheAmountRightAlignedAndExportSkipsTheIdentifier)
{
    addSale({ .member = chan, .transDate = now, .price = 300, .invoiceNo = 8 });
    addSale({ .member = lee, .transDate = dbDateTime(now.stamp - 60), .price = 80, .invoiceNo = 9 });
    TSaleListForm list;
    const QString pdf = folder.file("list.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    ASSERT_TRUE(preview->done);
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_GT(paper.width(), paper.height()) << "landscape";
    const std::vector<PdfText::Word> words = PdfText::words(pdf, 1);
    EXPECT_NE(PdfText::findWord(words, "單次消費列表"), nullptr);
    const PdfText::Word* large = PdfText::findWord(words, "300.00");
    const PdfText::Word* small = PdfText::findWord(words, "80.00");
    ASSERT_TRUE(large && small);
    EXPECT_NEAR(large->xMax, small->xMax, 1) << "the amount column is right-aligned";
    EXPECT_GT(small->xMin, large->xMin + 1);

    const QString path = folder.file("sales.xls");
    ScriptedFileDialogs files;
    files.pick(path);
    dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
    list.exportAction->trigger();
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("日期"));
    EXPECT_EQ(sheet.getCellText(10, 1), QString("金額"));
    EXPECT_EQ(sheet.getCellText(7, 2), QString("8"));
}

} // namespace
