#include "stock/TPOReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "support/HostileNumbers.h"
#include "support/LayoutWindowTest.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class POReceiptFormTest : public LayoutWindowTest<TPOReceiptForm> {
protected:
    // The designing window as the purchase-order list opens it.
    TPOReceiptForm* open() override
    {
        form = std::make_unique<TPOReceiptForm>();
        form->loadPOLayout(0);
        form->refreshClick();
        ui::showWindow(form.get());
        return form.get();
    }
    // Closes the window as the user does; the list commits after it.
    void closeAndCommit()
    {
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        form.reset();
        mainDatabase.commit();
    }
    static POReceiptSetup storedLayout()
    {
        const std::vector<POReceiptSetup> rows = allRecords<POReceiptSetup>();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? POReceiptSetup() : rows[0];
    }
};

} // namespace

TEST_F(POReceiptFormTest, ClosingStoresTheLayoutWithoutCommitting)
{
    open();
    EXPECT_EQ(form->windowTitle(), "採購訂單設定");
    EXPECT_EQ(countOf<ColWidth>(), 6) << "the table's widths are stored from the first load";
    EXPECT_EQ(countOf<POReceiptSetup>(), 0);
    const QList<std::pair<const char*, QString>> designed
        = { { "chineseTop", "10" }, { "chineseLeft", "85" }, { "titleTop", "35" }, { "title", "採購訂單" },
              { "signTop", "130" }, { "tableTop", "60" }, { "row", "5" }, { "tableHeight", "20" },
              { "pageHeight", "145" }, { "pageWidth", "210" }, { "imageTop", "5" } };
    for (const auto& [name, text] : designed)
        EXPECT_EQ(child<QLineEdit>(form.get(), name)->text(), text) << name;

    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(countOf<POReceiptSetup>(), 1) << "closing unchanged inserts the row";
    mainDatabase.rollback();
    EXPECT_EQ(countOf<POReceiptSetup>(), 0) << "the window commits nothing";

    open();
    closeAndCommit();
    open();
    type("titleTop", "40");
    child<QPlainTextEdit>(form.get(), "address")->setPlainText("Line 1\nLine 2");
    form->table()->setColWidth(1, 300);
    closeAndCommit();
    const POReceiptSetup row = storedLayout();
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.titleTop, 40) << "the second close updates the one row";
    EXPECT_EQ(row.row, 5);
    dbCursor<POReceiptSetup> texts;
    texts.select();
    EXPECT_STREQ(texts->address, "Line 1\r\nLine 2");
    dbCursor<ColWidth> width;
    ASSERT_EQ(width.select("type=18 and col=1"), 1);
    EXPECT_EQ(width->width, 300);
}

TEST_F(POReceiptFormTest, FieldsThatAreNoNumberInRangeKeepTheWindowOpen)
{
    const TypedText refused[]
        = { { "chineseTop", "abc" }, { "pageHeight", "x" }, { "pageWidth", "0" }, { "row", "0" },
              { "row", "128" }, { "tableHeight", "1.5" }, { "imageLeft", "" }, { "signLeft", "40000" } };
    for (const TypedText& text : refused) {
        SCOPED_TRACE(std::string(text.box) + " = " + text.typed.toStdString());
        expectCloseRefused(text);
        EXPECT_EQ(countOf<POReceiptSetup>(), 0) << "nothing stored";
        dialogs.info("數值錯誤.");
        press(Qt::Key_F5);
        form.reset();
        mainDatabase.rollback();
    }
    open();
    type("row", "127");
    type("pageWidth", "25");
    closeAndCommit();
    EXPECT_EQ(storedLayout().row, 127);
    EXPECT_EQ(storedLayout().pageWidth, 25) << "the narrowest page a layout takes";
}

TEST_F(POReceiptFormTest, SizesPositionsAndRowsOutsideWhatAPrinterTakesAreRefused)
{
    const RefusalRun closing { .window =
                                   [this] {
                                       open();
                                       return form.get();
                                   },
        .save = [this] { press(Qt::Key_Escape); },
        .nothingDone =
            [this] {
                EXPECT_TRUE(form->isVisible()) << "stays open";
                EXPECT_EQ(countOf<POReceiptSetup>(), 0);
            } };
    for (const char* size : { "pageWidth", "pageHeight" })
        expectHostileTextsRefused(dialogs,
            { .name = size,
                .message = "數值錯誤.",
                .texts = hostileNumberTexts + QStringList { "1001", "0.5", "24.99" } },
            closing);
    // A top at or below 0 hides its element.
    expectHostileTextsRefused(dialogs,
        { .name = "chineseTop",
            .message = "數值錯誤.",
            .whole = true,
            .takes = { "-1" },
            .texts = hostileNumberTexts + QStringList { "1001" } },
        closing);
    expectHostileTextsRefused(dialogs, { "tableHeight", "數值錯誤.", true }, closing);
    expectHostileTextsRefused(dialogs, { "row", "數值錯誤.", true }, closing);
}

// Page sides stored below what the boxes take (by an earlier version) are kept while their boxes
// are unchanged: the window draws them and closes with them. The bound is for what is typed.
TEST_F(POReceiptFormTest, StoredPageSidesBelowTheNarrowestOpenAndCloseUnchanged)
{
    KesraBuffer texts;
    POReceiptSetup designed = designedPOSetup(texts);
    insert(designed);
    mainDatabase.commit();
    for (const auto& [width, height] : { std::pair { 24.5, 10.0 }, { 10.0, 24.5 } }) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(width).arg(height).toStdString());
        dbCursor<POReceiptSetup> row(dbCursorForUpdate);
        ASSERT_EQ(row.select(), 1);
        row->pageWidth = width;
        row->pageHeight = height;
        row.update();
        mainDatabase.commit();

        open();
        EXPECT_EQ(child<QLineEdit>(form.get(), "pageWidth")->text(), QString::number(width));
        ASSERT_NE(form->shownSample(), nullptr);
        const QSizeF page = form->shownSample()->page.pageSize().size(QPageSize::Millimeter);
        EXPECT_NEAR(page.width(), width, 0.5) << "drawn on the stored page";
        EXPECT_NEAR(page.height(), height, 0.5);
        closeAndCommit();
        EXPECT_EQ(storedLayout().pageWidth, width);
        EXPECT_EQ(storedLayout().pageHeight, height);
    }
    expectCloseRefused({ "pageWidth", "24.5" });
}

// Stored page sides show as the shortest decimals that read back as them, never an exponent, and an
// unchanged close stores them whole.
TEST_F(POReceiptFormTest, StoredPageSidesShowAsTheirShortestExactDecimals)
{
    KesraBuffer texts;
    POReceiptSetup designed = designedPOSetup(texts);
    insert(designed);
    mainDatabase.commit();
    struct Side {
        double stored;
        const char* shown;
    };
    struct Case {
        Side width, height;
    };
    const Case cases[] = { { { 1e-05, "0.00001" }, { 1234567, "1234567" } },
        { { 1234567, "1234567" }, { 1e-05, "0.00001" } }, { { 210, "210" }, { 148.5, "148.5" } },
        { { 0.1 + 0.2, "0.30000000000000004" }, { 297, "297" } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width.shown) + " x " + c.height.shown);
        dbCursor<POReceiptSetup> row(dbCursorForUpdate);
        ASSERT_EQ(row.select(), 1);
        row->pageWidth = c.width.stored;
        row->pageHeight = c.height.stored;
        row.update();
        mainDatabase.commit();

        open();
        EXPECT_EQ(child<QLineEdit>(form.get(), "pageWidth")->text().toStdString(), c.width.shown);
        EXPECT_EQ(child<QLineEdit>(form.get(), "pageHeight")->text().toStdString(), c.height.shown);
        closeAndCommit();
        EXPECT_EQ(storedLayout().pageWidth, c.width.stored);
        EXPECT_EQ(storedLayout().pageHeight, c.height.stored);
    }
}

TEST_F(POReceiptFormTest, SampleFollowsTheRowsPerPage)
{
    open();
    EXPECT_TRUE(PdfText::pageText(printedSamplePdf(), 1).contains("2000")) << "two sample items with 5 rows";
    EXPECT_EQ(form->table()->rowCount(), 6);
    type("row", "2");
    press(Qt::Key_F5);
    EXPECT_FALSE(PdfText::pageText(printedSamplePdf(), 1).contains("2000")) << "none with 2 rows";
    EXPECT_EQ(form->table()->rowCount(), 3);
}

TEST_F(POReceiptFormTest, PictureIsStoredAsJpegAndShownAgain)
{
    QImage black(96, 48, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(data.file("logo.bmp"), "BMP"));
    ASSERT_TRUE(black.save(data.file("logo.jpeg"), "JPG"));
    ScriptedFileDialogs files;
    open();
    files.pick(data.file("logo.jpeg"));
    click("imageButton");
    EXPECT_TRUE(form->picture().isNull()) << "only .jpg and .bmp are loaded";

    files.pick(data.file("logo.bmp"));
    click("imageButton");
    ASSERT_FALSE(form->picture().isNull());
    // The picture at (10, 5) mm, one pixel to a page pixel: 96 x 48 pixels are 25.4 x 12.7 mm.
    const QImage page = PdfText::pageImage(printedSamplePdf(), 1, 254);
    EXPECT_LT(qGray(page.pixel(100 + 120, 50 + 60)), 64);
    EXPECT_GT(qGray(page.pixel(100 + 260, 50 + 60)), 200);
    closeAndCommit();

    const POReceiptSetup row = storedLayout();
    ASSERT_GT(row.image.length(), 2u);
    EXPECT_EQ(uint8_t(row.image[0]), 0xFF) << "JPEG bytes";
    EXPECT_EQ(uint8_t(row.image[1]), 0xD8);
    open();
    EXPECT_EQ(form->picture().size(), QSize(96, 48));
    click("deleteImageButton");
    closeAndCommit();
    EXPECT_EQ(storedLayout().image.length(), 0u);
}

TEST_F(POReceiptFormTest, FontButtonsAndPrinterAreStored)
{
    fontAnswer = ChosenFont { italicSerif(18), QColor(Qt::blue) };
    open();
    const QImage before = shownPage();
    click("signFont");
    ASSERT_EQ(fontsAsked.size(), 1);
    EXPECT_EQ(fontsAsked[0].font.pixelSize(), 16) << "starts from the sign-off's font";
    EXPECT_NE(shownPage(), before) << "the sample is drawn again";
    EXPECT_TRUE(child<QLineEdit>(form.get(), "sign")->font().italic());
    child<QComboBox>(form.get(), "printer")->setCurrentIndex(-1);
    closeAndCommit();

    const POReceiptSetup row = storedLayout();
    const QFont sign = layoutFont(row.signFont);
    EXPECT_EQ(sign.family(), "Noto Serif CJK HK");
    EXPECT_TRUE(sign.italic());
    EXPECT_EQ(QColor::fromRgb(QRgb(row.signColor)), QColor(Qt::blue));
    EXPECT_EQ(layoutFont(row.titleFont).pixelSize(), 32) << "the others keep theirs";
}

TEST_F(POReceiptFormTest, ZoomAndHelp)
{
    open();
    expectHelpPage("help/a4.htm");
    expectZoomSteps(
        60, [this] { press(Qt::Key_F8); }, [this] { press(Qt::Key_F9); });
}
