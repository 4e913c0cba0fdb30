#include "sales/TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "sales/ReceiptLayout.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/HostileNumbers.h"
#include "support/LayoutWindowTest.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/QtPrinters.h"
#include "support/StoredRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class POSReceiptFormTest : public LayoutWindowTest<TPOSReceiptForm> {
protected:
    TPOSReceiptForm* open() override
    {
        form = std::make_unique<TPOSReceiptForm>();
        ui::showWindow(form.get());
        return form.get();
    }
    QLineEdit* field(const char* name) const
    {
        auto* found = form->findChild<QLineEdit*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The one stored layout row, read after the open transaction is rolled back: what was committed.
    template <class Check> void committedRow(Check check) const
    {
        mainDatabase.rollback();
        ASSERT_EQ(countOf<POSReceiptSetup>(), 1);
        forEachRecord<POSReceiptSetup>(check);
    }
    static void storeRow(const std::function<void(POSReceiptSetup&)>& change)
    {
        KesraBuffer texts;
        POSReceiptSetup row = designedReceiptSetup(texts);
        change(row);
        insert(row);
        mainDatabase.commit();
    }
};

} // namespace

TEST_F(POSReceiptFormTest, ConstructionInsertsTheDesignedRowOnceWithoutCommitting)
{
    open();
    EXPECT_EQ(form->windowTitle(), "零售列印機收據設定");
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    TPOSReceiptForm second;
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    const QList<std::pair<const char*, QString>> shown
        = { { "chineseTop", "1" }, { "englishTop", "7" }, { "titleTop", "13" }, { "tableTop", "33" },
              { "tableLeft", "2" }, { "tableHeight", "15" }, { "idWidth", "50" }, { "productWidth", "100" },
              { "quantityWidth", "40" }, { "priceWidth", "60" }, { "charCount", "16" }, { "footLeft", "13" },
              { "pageWidth", "70" }, { "title", "收據" }, { "autoPrintCount", "0" } };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(field(name)->text(), text) << name;
    EXPECT_EQ(form->findChild<QPlainTextEdit*>("foot")->toPlainText(),
        "       歡迎再次光臨\n** THANK YOU - COME AGAIN **");
    EXPECT_EQ(form->dec_len()->currentIndex(), 1);
    EXPECT_FALSE(form->findChild<QCheckBox*>("a4")->isChecked());
    mainDatabase.rollback();
    EXPECT_EQ(countOf<POSReceiptSetup>(), 0);
}

TEST_F(POSReceiptFormTest, ClosingRewritesTheRowAndCommits)
{
    storeRow([](POSReceiptSetup& row) {
        row.title = "發票";
        row.tableTop = 40;
        row.charCount = 20;
        row.dec_len = 2;
        row.autoPrintCount = 3;
        row.autoPrint = true;
        row.a4 = true;
        row.printer = "Vanished";
    });
    open();
    EXPECT_EQ(field("title")->text(), "發票");
    EXPECT_EQ(field("charCount")->text(), "20");
    EXPECT_EQ(form->dec_len()->currentIndex(), 2);
    EXPECT_EQ(form->findChild<QComboBox*>("printer")->currentIndex(), -1) << "a printer the system lost";

    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    committedRow([](const POSReceiptSetup& row) {
        EXPECT_STREQ(row.title, "發票");
        EXPECT_EQ(row.tableTop, 40);
        EXPECT_EQ(row.charCount, 20);
        EXPECT_EQ(row.dec_len, 2);
        EXPECT_EQ(row.autoPrintCount, 3);
        EXPECT_TRUE(row.autoPrint) << "left as it was";
        EXPECT_TRUE(row.a4);
        EXPECT_STREQ(row.printer, "") << "no printer chosen: the default";
        EXPECT_STREQ(row.foot, "       歡迎再次光臨\r\n** THANK YOU - COME AGAIN **");
        EXPECT_EQ(layoutFont(row.titleFont).pixelSize(), 24);
    });
}

TEST_F(POSReceiptFormTest, NumberFieldsThatDoNotFitKeepTheWindowOpen)
{
    // Each number field holds what its column can: a number outside it is refused, never wrapped.
    const TypedText refused[] = {
        { "tableTop", "abc" },
        { "pageWidth", "7O" },
        { "pageWidth", "0" },
        { "idWidth", "40000" },
        { "charCount", "300" },
        { "charCount", "128" },
        { "autoPrintCount", "200" },
        { "autoPrintCount", "-129" },
        // What a receipt printer takes: a roll from 25 mm up to 1,000 mm wide (a narrower one
        // prints every receipt as a blank strip), positions on it, rows and columns no wider
        // than it.
        { "pageWidth", "0.001" },
        { "pageWidth", "0.5" },
        { "pageWidth", "24.99" },
        { "pageWidth", "1000.01" },
        { "chineseLeft", "1001" },
        { "titleTop", "-1001" },
        { "tableHeight", "0" },
        { "idWidth", "3780" },
    };
    for (const TypedText& text : refused) {
        SCOPED_TRACE(std::string(text.box) + " = " + text.typed.toStdString());
        expectCloseRefused(text);
        form.reset();
        mainDatabase.rollback();
        EXPECT_EQ(countOf<POSReceiptSetup>(), 0) << "nothing committed";
    }
}

// A page stored narrower than the box takes (by an earlier version) is kept while its box is
// unchanged: the window draws it, prints it and closes with it. The bound is for what is typed.
TEST_F(POSReceiptFormTest, AStoredPageBelowTheNarrowestOpensAndClosesUnchanged)
{
    storeRow([](POSReceiptSetup&) {});
    for (double stored : { 24.5, 10.0 }) {
        SCOPED_TRACE(stored);
        dbCursor<POSReceiptSetup> row(dbCursorForUpdate);
        ASSERT_EQ(row.select(), 1);
        row->pageWidth = stored;
        row.update();
        mainDatabase.commit();

        open();
        EXPECT_EQ(field("pageWidth")->text(), QString::number(stored));
        press(Qt::Key_F5);
        EXPECT_NEAR(PdfText::pageSizeMm(printedSamplePdf()).width(), stored, 0.5)
            << "drawn on the stored page";
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        committedRow([stored](const POSReceiptSetup& saved) { EXPECT_EQ(saved.pageWidth, stored); });
    }
    expectCloseRefused({ "pageWidth", "24.5" });
}

// A stored page width shows as the shortest decimal that reads back as it, never an exponent, and an
// unchanged close stores it whole.
TEST_F(POSReceiptFormTest, AStoredPageWidthShowsAsItsShortestExactDecimal)
{
    storeRow([](POSReceiptSetup&) {});
    struct Case {
        double stored;
        const char* shown;
    };
    const Case cases[] = { { 1e-05, "0.00001" }, { 1234567, "1234567" }, { 57.5, "57.5" }, { 70, "70" },
        { 0.1 + 0.2, "0.30000000000000004" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        dbCursor<POSReceiptSetup> row(dbCursorForUpdate);
        ASSERT_EQ(row.select(), 1);
        row->pageWidth = c.stored;
        row.update();
        mainDatabase.commit();

        open();
        EXPECT_EQ(field("pageWidth")->text().toStdString(), c.shown);
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        committedRow([&c](const POSReceiptSetup& saved) { EXPECT_EQ(saved.pageWidth, c.stored); });
    }
}

TEST_F(POSReceiptFormTest, OfTwoWrongFieldsTheFirstReadIsRefused)
{
    open();
    // tableTop is read before idWidth: one message, and tableTop is selected to be typed again.
    QLineEdit* later = field("idWidth");
    expectTextRefused(dialogs, field("tableTop"), "x", "數值錯誤.", [this, later] {
        later->setText("y");
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(later->text(), "y") << "left as typed";
}

TEST_F(POSReceiptFormTest, NumberFieldsStoredOnClosing)
{
    struct Case {
        const char* field;
        QString typed;
        int stored;
        int1 POSReceiptSetup::*column;
    };
    const Case cases[] = {
        { "charCount", "9", 10, &POSReceiptSetup::charCount },
        { "charCount", "-5", 10, &POSReceiptSetup::charCount },
        { "charCount", "127", 127, &POSReceiptSetup::charCount },
        { "autoPrintCount", "-1", -1, &POSReceiptSetup::autoPrintCount },
        { "autoPrintCount", "127", 127, &POSReceiptSetup::autoPrintCount },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed.toStdString());
        open();
        type(c.field, c.typed);
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        committedRow([&c](const POSReceiptSetup& row) { EXPECT_EQ(row.*c.column, c.stored); });
    }
    open();
    type("tableTop", " 45 ");
    type("pageWidth", "25");
    form->dec_len()->setCurrentIndex(0);
    press(Qt::Key_Escape);
    EXPECT_EQ(form->dec_len()->currentIndex(), 0) << "read by the opener after the close";
    committedRow([](const POSReceiptSetup& row) {
        EXPECT_EQ(row.tableTop, 45);
        EXPECT_EQ(row.pageWidth, 25) << "the narrowest roll taken";
        EXPECT_EQ(row.dec_len, 0);
    });
}

TEST_F(POSReceiptFormTest, NoNumberFieldTakesATextThatIsNoSaneNumber)
{
    storeRow([](POSReceiptSetup&) {});
    auto numbers = [] {
        QList<double> all;
        forEachRecord<POSReceiptSetup>([&all](const POSReceiptSetup& row) {
            all << row.pageWidth << row.chineseLeft << row.chineseTop << row.englishLeft << row.englishTop
                << row.titleLeft << row.titleTop << row.footLeft << row.tableLeft << row.tableTop
                << row.tableHeight << row.idWidth << row.productWidth << row.quantityWidth << row.priceWidth
                << row.charCount << row.autoPrintCount;
        });
        return all;
    };
    const QList<double> stored = numbers();
    open();
    auto kept = [this, &numbers, &stored] {
        EXPECT_TRUE(form->isVisible()) << "closed";
        EXPECT_EQ(numbers(), stored);
    };
    // A top of -1 prints no name, a foot left of -1 no foot; a line length of -1 is raised to 10
    // and -1 receipts on saving print none.
    const QStringList minusOne = { "-1" };
    const NumberBox boxes[] = {
        { "pageWidth", "數值錯誤." },
        { "chineseLeft", "數值錯誤.", true },
        { "chineseTop", "數值錯誤.", true, minusOne },
        { "englishLeft", "數值錯誤.", true },
        { "englishTop", "數值錯誤.", true, minusOne },
        { "titleLeft", "數值錯誤.", true },
        { "titleTop", "數值錯誤.", true, minusOne },
        { "footLeft", "數值錯誤.", true, minusOne },
        { "tableLeft", "數值錯誤.", true },
        { "tableTop", "數值錯誤.", true },
        { "tableHeight", "數值錯誤.", true },
        { "idWidth", "數值錯誤.", true },
        { "productWidth", "數值錯誤.", true },
        { "quantityWidth", "數值錯誤.", true },
        { "priceWidth", "數值錯誤.", true },
        { "charCount", "數值錯誤.", true, minusOne },
        { "autoPrintCount", "數值錯誤.", true, minusOne },
    };
    for (const NumberBox& box : boxes)
        expectHostileTextsRefused(dialogs, box,
            { .window = [this] { return form.get(); },
                .save = [this] { press(Qt::Key_Escape); },
                .nothingDone = kept });

    // The sample is not drawn either, so nothing prints from it.
    press(Qt::Key_F5);
    const QImage sample = shownPage();
    expectHostileTextsRefused(dialogs, { "pageWidth", "數值錯誤." },
        { .window = [this] { return form.get(); },
            .save = [this] { press(Qt::Key_F11); },
            .nothingDone = [this, sample] { EXPECT_EQ(shownPage(), sample); } });

    type("pageWidth", "1000");
    type("idWidth", "3779");
    type("footLeft", "-5");
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    committedRow([](const POSReceiptSetup& row) {
        EXPECT_EQ(row.pageWidth, 1000);
        EXPECT_EQ(row.idWidth, 3779);
        EXPECT_EQ(row.footLeft, -5);
    });
}

TEST_F(POSReceiptFormTest, SampleShowsTheFieldsAsTyped)
{
    storeRow([](POSReceiptSetup&) {});
    open();
    type("charCount", "9");
    type("title", "發票");
    press(Qt::Key_F5);
    EXPECT_EQ(field("charCount")->text(), "10") << "the sample raises the line length";

    const QString pdf = printedSamplePdf();
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* expected : { "發票", "日期: 20/12/2002 13:59", "銷售編號: 123456", "1234567890",
             "應收:", "4000.00", "收取:", "5000.00", "找贖:", "1000.00" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("收據"));
    EXPECT_NEAR(PdfText::pageSizeMm(pdf).width(), 70, 0.5);

    // Not stored until the window closes.
    committedRow([](const POSReceiptSetup& row) { EXPECT_STREQ(row.title, "收據"); });

    const QImage before = shownPage();
    type("title", "收據存根");
    type("tableHeight", "x");
    dialogs.info("數值錯誤.");
    press(Qt::Key_F5);
    EXPECT_EQ(shownPage(), before) << "the sample stays as it was";
    type("tableHeight", "15");
}

TEST_F(POSReceiptFormTest, FontButtonsChangeTheSampleAndTheStoredFont)
{
    open();
    press(Qt::Key_F5);
    const QImage first = shownPage();

    fontAnswer = ChosenFont { italicSerif(30), QColor(Qt::red) };
    click("titleFont");
    ASSERT_EQ(fontsAsked.size(), 1);
    EXPECT_EQ(fontsAsked[0].font.pixelSize(), 24) << "starts from the title's font";
    ASSERT_TRUE(fontsAsked[0].colour.has_value());
    EXPECT_NE(shownPage(), first) << "redrawn after the choice";
    EXPECT_TRUE(field("title")->font().italic()) << "the field shows its font";

    // The foot moves on the sample only when it is drawn again.
    type("footLeft", "20");
    const QImage second = shownPage();
    fontAnswer = std::nullopt;
    click("footFont");
    ASSERT_EQ(fontsAsked.size(), 2);
    EXPECT_NE(shownPage(), second) << "redrawn after a cancel too";

    press(Qt::Key_Escape);
    committedRow([](const POSReceiptSetup& row) {
        QFont title;
        ASSERT_TRUE(title.fromString(fontDescription(row.titleFont)));
        EXPECT_EQ(title.family(), "Noto Serif CJK HK");
        EXPECT_EQ(title.pointSize(), 30);
        EXPECT_TRUE(title.italic());
        EXPECT_EQ(QColor::fromRgb(QRgb(row.titleColor)), QColor(Qt::red));
        QFont foot;
        ASSERT_TRUE(foot.fromString(fontDescription(row.footFont)));
        EXPECT_EQ(foot.pixelSize(), 11) << "kept after the cancel";
    });
}

TEST_F(POSReceiptFormTest, ZoomAndHelp)
{
    open();
    expectHelpPage("help/pos.htm");
    expectZoomSteps(
        100, [this] { form->zoomInActionExecute(); }, [this] { form->zoomOutActionExecute(); });
}

TEST_F(POSReceiptFormTest, PrintingTheSampleReachesTheChosenPrinter)
{
    SocketPrinter printer;
    PrivateCupsServer server(
        { { "Office", printer.deviceUri() }, { "Receipt", printer.deviceUri() } }, "Office");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    struct Case {
        bool a4;
        double width;
        double height;
    };
    // The sample: table at 33 mm with three rows, its lines from 49 mm, foot to 77 mm, 5 mm below.
    for (const Case& c : { Case { false, 70, 82 }, Case { true, 210, 297 } }) {
        open();
        auto* printers = form->findChild<QComboBox*>("printer");
        EXPECT_EQ(printers->currentText(), "Office") << "the current printer is proposed";
        printers->setCurrentIndex(printers->findText("Receipt"));
        form->findChild<QCheckBox*>("a4")->setChecked(c.a4);
        press(Qt::Key_F11);

        const QByteArray job = printer.receiveJob();
        ASSERT_TRUE(job.startsWith("%PDF"));
        const QString pdf = data.file("job.pdf");
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(job);
        file.close();
        const QSizeF paper = PdfText::pageSizeMm(pdf);
        EXPECT_NEAR(paper.width(), c.width, 0.5);
        EXPECT_NEAR(paper.height(), c.height, 0.5);
        EXPECT_TRUE(PdfText::pageText(pdf, 1).contains("找贖:"));
        const QList<PrivateCupsServer::Job> jobs = server.jobs();
        ASSERT_FALSE(jobs.isEmpty());
        EXPECT_EQ(jobs.last().printer, "Receipt");
        form.reset();
        mainDatabase.rollback();
    }
}
