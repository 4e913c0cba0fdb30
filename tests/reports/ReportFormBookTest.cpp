#include "BookReportTest.h"
#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "platform/StringGrid.h"
#include "reports/PurchaseReports.h"
#include "reports/TDateBookForm.h"
#include "reports/TReportForm.h"
#include "reports/TTimeBookForm.h"
#include "support/PdfText.h"
#include "ui/TPrintPreviewForm.h"
#include "ui/TYesNoForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

namespace {

// The reports window's time usage and takings book launchers and its purchase reports.
class ReportFormBook : public BookReportTest {
protected:
    void SetUp() override
    {
        BookReportTest::SetUp();
        form = std::make_unique<TReportForm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        BookReportTest::TearDown();
    }

    StringGrid* grid() const { return child<StringGrid>(form.get(), "grid"); }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(form.get(), name); }
    QString title() const { return child<QLabel>(form.get(), "title")->text(); }
    void setRange(dbDateTime from, dbDateTime to)
    {
        child<TDatePicker>(form.get(), "fromDate")->setDateTime(toDateTime(from));
        child<TDatePicker>(form.get(), "toDate")->setDateTime(toDateTime(to));
    }
    static QString rangeText(dbDateTime from, dbDateTime to)
    {
        const QString fromText = toDateText(from);
        return "日期由 " + fromText + " 至 " + toDateText(to);
    }

    // The order dialog of the purchase detail, answered by a key, with what it asked.
    QString detailAnsweredBy(Qt::Key key)
    {
        QString asked;
        auto dialog = onNextModal<TYesNoForm>([&asked, key](TYesNoForm* ask) {
            asked = ask->msg()->text() + "|" + ask->YesButton()->text() + "|" + ask->NoButton()->text();
            ui::pressKey(ask, key);
        });
        button("poDetailButton")->click();
        EXPECT_TRUE(dialog->done);
        return asked;
    }

    std::unique_ptr<TReportForm> form;
};

TEST_F(ReportFormBook, F7OpensTheTimeUsageOnTheWindowsRange)
{
    records::packageUse({ .transDate = at(4, 10), .minute = 120 });
    const dbDateTime from = at(4, 0, 0), to = makeDbDateTime(2025, 3, 20, 23, 59, 59);
    setRange(from, to);
    ui::showWindow(form.get());
    QStringList shown;
    auto book = onNextModal<TTimeBookForm>([&](TTimeBookForm* window) {
        EXPECT_EQ(toDbDateTime(window->reportFrom), from);
        EXPECT_EQ(toDbDateTime(window->reportTo), to);
        shown = ui::gridRow(*window->grid(), 4);
        window->closeButton()->click();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F7));
    ASSERT_TRUE(book->done);
    EXPECT_EQ(shown.mid(0, 3), QStringList({ "4", "1.00", "1.00" }));
}

TEST_F(ReportFormBook, TheTakingsBookOpensOnTheWholeMonthOfTheToDate)
{
    const dbReference<Payment> cash = records::payment("現金");
    records::sale({ .transDate = at(1, 0, 0), .price = 10, .payment = cash });
    records::sale({ .transDate = makeDbDateTime(2025, 3, 31, 23, 59, 59), .price = 20, .payment = cash });
    records::sale({ .transDate = at(1, 0, 0, 4), .price = 40, .payment = cash });
    setRange(at(15), at(15, 23, 59));
    QStringList first, last;
    auto book = onNextModal<TDateBookForm>([&](TDateBookForm* window) {
        EXPECT_EQ(toDbDateTime(window->fromDate()->dateTime()), at(1, 0, 0));
        EXPECT_EQ(toDbDateTime(window->toDate()->dateTime()), makeDbDateTime(2025, 3, 31, 23, 59, 59));
        first = ui::gridRow(*window->grid(), 1);
        last = ui::gridRow(*window->grid(), 31);
        window->closeButton()->click();
    });
    button("dateBookButton")->click();
    ASSERT_TRUE(book->done);
    EXPECT_EQ(first, QStringList({ "1", "10.00", "10.00" })) << "April's 1st lies outside";
    EXPECT_EQ(last, QStringList({ "31", "20.00", "20.00" }));
}

TEST_F(ReportFormBook, PurchasePaymentsFillTheGridAndPrintUnderTheRange)
{
    companyName = "美麗坊";
    const dbReference<PurchaseOrderCategory> a = records::orderCategory("A", "月結", false);
    records::purchaseOrder({ .id = 1, .transDate = at(2), .lines = { { {}, 3, 0, 10 } }, .category = a });
    setRange(at(1, 0, 0), at(31, 23, 59));
    button("XiButton1")->click();

    EXPECT_EQ(form->windowTitle(), "採購付款報表");
    EXPECT_EQ(form->kind, 9);
    EXPECT_EQ(form->lastCol(), 3);
    EXPECT_EQ(title(), rangeText(at(1), at(31)));
    EXPECT_EQ(ui::gridRow(*grid(), 0),
        QStringList({ "ID", "採購類別", "付款方式", "現金", "採購數量", "採購金額" }));
    EXPECT_EQ(ui::gridRows(*grid()), purchasePaymentRows(at(1, 0, 0), at(31, 23, 59)));
    EXPECT_EQ(grid()->colWidth(0), 1);
    EXPECT_TRUE(button("printButton")->isEnabled());

    const QString pdf = folder.file("payments.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* p) {
        p->setPrintOutputFile(pdf);
        p->printButtonClick();
        p->reject();
    });
    button("printButton")->click();
    ASSERT_TRUE(preview->done);
    companyName.clear();
    const QString text = PdfText::pageText(pdf, 1);
    for (const QString& word : { QString("採購付款報表"), rangeText(at(1), at(31)), QString("30.00") })
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
}

TEST_F(ReportFormBook, TheDetailAsksItsOrderAndEscapeOrdersBySupplier)
{
    const dbReference<Supplier> early = records::named<Supplier>("早");
    const dbReference<Supplier> late = records::named<Supplier>("晚");
    records::purchaseOrder({ .id = 1, .transDate = at(2), .lines = { { {}, 1, 0, 1 } }, .supplier = late });
    records::purchaseOrder({ .id = 2, .transDate = at(3), .lines = { { {}, 1, 0, 1 } }, .supplier = early });
    setRange(at(1, 0, 0), at(31, 23, 59));
    auto numbers = [this] {
        QStringList listed;
        for (const QStringList& row : ui::gridRows(*grid()))
            if (!row[0].isEmpty())
                listed << row[2];
        return listed;
    };

    EXPECT_EQ(detailAnsweredBy(Qt::Key_Escape), "請選擇排序資料:|日期|供應商");
    EXPECT_EQ(numbers(), QStringList({ "2", "1" }));
    EXPECT_EQ(form->windowTitle(), "採購詳表");
    EXPECT_EQ(form->kind, 18);
    EXPECT_EQ(form->lastCol(), 5);
    EXPECT_EQ(grid()->colCount(), 10);
    EXPECT_EQ(title(), rangeText(at(1), at(31)));

    detailAnsweredBy(Qt::Key_F4);
    EXPECT_EQ(numbers(), QStringList({ "1", "2" })) << "by date";
}

TEST_F(ReportFormBook, NotReceivedClearsTheTitleAndNoOrderSaysSoWithTheHeaderOnly)
{
    records::purchaseOrder({ .id = 5, .transDate = at(2, 12, 0, 1), .lines = { { {}, 4, 1, 1 } } });
    setRange(at(1, 0, 0), at(31, 23, 59));
    button("po_no_inButton")->click();
    EXPECT_EQ(form->windowTitle(), "採購未存");
    EXPECT_EQ(form->kind, 16);
    EXPECT_EQ(form->lastCol(), 4);
    EXPECT_EQ(title(), "");
    EXPECT_EQ(ui::gridRows(*grid()), unreceivedPurchaseRows());

    const dbDateTime none = at(1, 0, 0, 2);
    setRange(none, none);
    for (const auto& [report, lastCol] : { std::pair("XiButton1", 3), std::pair("poDetailButton", 5) }) {
        std::shared_ptr<ModalHandle> dialog;
        if (std::string(report) == "poDetailButton")
            dialog = onNextModal<TYesNoForm>([](TYesNoForm* ask) { ask->YesActionExecute(); });
        dialogs.info("沒有資料.");
        button(report)->click();
        EXPECT_TRUE(!dialog || dialog->done);
        EXPECT_EQ(grid()->rowCount(), 1) << report;
        EXPECT_EQ(form->lastCol(), lastCol);
        EXPECT_FALSE(button("printButton")->isEnabled());
        EXPECT_FALSE(button("exportButton")->isEnabled());
    }
}

} // namespace
