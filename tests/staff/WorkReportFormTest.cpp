#include "WorkReportFixture.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "platform/StringGrid.h"
#include "staff/TWorkReportForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "support/UiActions.h"
#include "ui/TPrintPreviewForm.h"

#include <QTest>

namespace {

class WorkReportForm : public WorkReportFixture {
protected:
    void SetUp() override
    {
        WorkReportFixture::SetUp();
        form = std::make_unique<TWorkReportForm>();
        form->fromDate()->setDateTime(toDateTime(from));
        form->toDate()->setDateTime(toDateTime(to));
        ui::showWindow(form.get());
    }

    void click(const char* button)
    {
        QTest::mouseClick(child<TXiButton>(form.get(), button), Qt::LeftButton);
    }
    bool enabled(const char* button) { return child<TXiButton>(form.get(), button)->isEnabled(); }
    QString range() const
    {
        return QString::fromUtf8(toDateText(from)) + " 至 " + QString::fromUtf8(toDateText(to));
    }

    // The first page the print button's preview prints, as a PDF file.
    QString printed()
    {
        const QString pdf = folder.file("work.pdf");
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* f) {
            f->setPrintOutputFile(pdf);
            f->printButtonClick();
            f->reject();
        });
        click("printButton");
        EXPECT_TRUE(preview->done);
        return pdf;
    }

    std::unique_ptr<TWorkReportForm> form;
};

TEST_F(WorkReportForm, EachButtonRebuildsTheGridUnderItsCaption)
{
    const auto face = addCategory("Face");
    const auto facial = addService(face, 60);
    const auto amy = addNamed("1", "Amy", 0.1, 0.1);
    addCommission(amy, face, 0.5);
    addUse(amy, facial, 90, 300);
    records::productSale({ .employee = amy, .transDate = march(10), .price = 100, .invoiceNo = 1 });
    records::packageBuy({ .transDate = march(10), .price = 1000, .employee = amy, .invoiceNo = 1 });

    struct Case {
        const char* button;
        const char* title;
        int lastCol;
        int fixedCols;
    };
    const Case cases[] = {
        { "queryButton", "工作記錄時間日期由 ", 1, 2 },
        { "priceButton", "工作記錄金額日期由 ", 1, 2 },
        { "comissionButton", "工作服務佣金日期由 ", 1, 2 },
        { "productSaleButton", "銷售佣金日期由 ", 1, 0 },
        { "productButton", "貨品銷售日期由 ", 4, 0 },
        { "packageButton", "套票銷售日期由 ", 4, 0 },
    };
    for (const Case& c : cases) {
        click(c.button);
        EXPECT_EQ(form->windowTitle(), c.title + range()) << c.button;
        EXPECT_EQ(form->lastCol(), c.lastCol) << c.button;
        EXPECT_EQ(form->grid()->fixedCols(), c.fixedCols) << c.button;
        EXPECT_TRUE(form->grid()->hasFocus() || form->grid()->isAncestorOf(QApplication::focusWidget()))
            << c.button;
        EXPECT_FALSE(mainDatabase.inTransaction()) << c.button << " commits";
    }
    EXPECT_EQ(ui::gridRows(*form->grid()),
        QList<QStringList>(
            { { "員工: ", "1", "Amy", "", "", "", "" }, { "10/03", "1", "", "現金", "", "1000.00", "100.00" },
                { "總數", "", "", "", "", "1000.00", "100.00" }, { "", "", "", "", "", "", "" } }));
    click("queryButton");
    EXPECT_EQ(ui::gridRows(*form->grid()),
        QList<QStringList>(
            { { "1", "Amy", "1小時30分", "1小時30分" }, { "總數:", "", "1小時30分", "1小時30分" } }));
    EXPECT_EQ(form->grid()->colWidth(1), 150);
    EXPECT_EQ(form->grid()->colWidth(2), 100);
}

TEST_F(WorkReportForm, PrintAndExportFollowTheReportsThatSetThem)
{
    // An empty range: the service commission has only its header and disables both buttons.
    click("comissionButton");
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_FALSE(enabled("printButton"));
    EXPECT_FALSE(enabled("exportButton"));
    // The sales reports leave them as they are, whatever they show.
    for (const char* button : { "productSaleButton", "productButton", "packageButton" }) {
        click(button);
        EXPECT_FALSE(enabled("printButton")) << button;
    }
    // A category report always ends with its total row.
    click("priceButton");
    EXPECT_EQ(ui::gridRows(*form->grid()), QList<QStringList>({ { "總數:", "", "" } }));
    EXPECT_TRUE(enabled("printButton"));
    EXPECT_TRUE(enabled("exportButton"));
    click("packageButton");
    EXPECT_TRUE(enabled("printButton"));
}

TEST_F(WorkReportForm, MissingRateStopsTheServiceCommission)
{
    const auto face = addCategory("Face");
    const auto amy = addNamed("A1", "Amy");
    addUse(amy, addService(face), 60);
    click("queryButton");
    ASSERT_TRUE(enabled("printButton"));
    dialogs.info("找不到服務類別 'Face' 員工 'A1 Amy' 的佣金設定.");
    click("comissionButton");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(ui::gridRow(*form->grid(), 0), QStringList({ "員工編號", "員工名稱" }));
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->grid()->fixedCols(), 0);
    EXPECT_FALSE(enabled("printButton"));
    EXPECT_FALSE(enabled("exportButton"));
    EXPECT_EQ(form->windowTitle(), "工作服務佣金日期由 " + range());
}

TEST_F(WorkReportForm, PrintsTheShopAndCaptionAsItsHeading)
{
    companyName = QStringLiteral("美容中心");
    const auto amy = addNamed("1", "Amy");
    for (const char* name : { "A", "B", "C" })
        addUse(amy, addService(addCategory(name)), 60, 0, march(10));
    addUse(amy, addService(addCategory("D")), 60, 0, march(20));
    // Four category columns make 750 pixels, landscape; three make 650.
    for (const int last : { 31, 15 }) {
        form->toDate()->setDateTime(toDateTime(march(last, 23, 59)));
        click("queryButton");
        const QString pdf = printed();
        const auto words = PdfText::words(pdf, 1);
        const PdfText::Word* shop = PdfText::findWord(words, "美容中心");
        const PdfText::Word* name = PdfText::findWord(words, "員工名稱");
        ASSERT_TRUE(shop && name) << PdfText::pageText(pdf, 1).toStdString();
        EXPECT_LT(shop->yMax, name->yMin) << "the heading line above the grid";
        EXPECT_TRUE(PdfText::pageText(pdf, 1).contains("工作記錄時間日期由"));
        const QSizeF paper = PdfText::pageSizeMm(pdf);
        EXPECT_EQ(paper.width() > paper.height(), last == 31) << last;
    }
    companyName.clear();
}

TEST_F(WorkReportForm, ExportAsksWithTheRowCount)
{
    const auto amy = addNamed("1", "Amy");
    addUse(amy, addService(addCategory("Face")), 60, 100);
    click("priceButton");
    const QString path = folder.file("work.xls");
    ScriptedFileDialogs files;
    files.pick(path);
    dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
    click("exportButton");
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
