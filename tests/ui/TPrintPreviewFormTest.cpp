#include "ui/TPrintPreviewForm.h"

#include "SheetFiles.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/CjkFonts.h"
#include "platform/CsvText.h"
#include "platform/OfficeConverter.h"
#include "platform/StringGrid.h"
#include "support/FileContents.h"
#include "support/HostileNumbers.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"
#include "support/UiActions.h"
#include "support/WindowTest.h"
#include "ui/TKesExcel.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A list grid: hidden identifier column, code, name, amount; `rows` data rows.
void fillList(StringGrid& grid, int rows)
{
    grid.setColCount(4);
    grid.setRowCount(rows + 1);
    grid.setColWidth(0, 1);
    grid.setColWidth(1, 100);
    grid.setColWidth(2, 160);
    grid.setColWidth(3, 120);
    const QStringList caption { "ID", "編號", "姓名", "金額" };
    for (int col = 0; col < 4; ++col)
        grid.setCell(col, 0, caption[col]);
    for (int row = 1; row <= rows; ++row) {
        grid.setCell(0, row, QString::number(1000 + row));
        grid.setCell(1, row, QStringLiteral("%1").arg(row, 5, 10, QLatin1Char('0')));
        grid.setCell(2, row, QStringLiteral("客%1").arg(row));
        grid.setCell(3, row, QStringLiteral("1,2%1.50").arg(row % 10, 2, 10, QLatin1Char('0')));
    }
}

// The rows of the page image (at x) that hold ink between y from and to.
QList<int> inkedRows(const PrintDocument& doc, int x, int from, int to)
{
    QImage image(doc.pagePixels().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.render(painter, 0, 1.0);
    painter.end();
    QList<int> rows;
    for (int y = from; y <= to; ++y)
        if (qGray(image.pixel(x, y)) < 128)
            rows << y;
    return rows;
}

// The height in millimetres of the ink between two heights of a page image rendered at 10 dots
// per millimetre.
double inkHeightMm(const QImage& page, double fromMm, double toMm)
{
    int top = -1;
    int bottom = -1;
    for (int y = qRound(fromMm * 10); y < qRound(toMm * 10) && y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : (bottom - top + 1) / 10.0;
}

template <class T> T* part(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString statusPanel(TPrintPreviewForm& form, int panel)
{
    return part<QStatusBar>(form, "StatusBar1")->findChildren<QLabel*>().value(panel)->text();
}

} // namespace

TEST(TPrintPreviewForm, HeadingLinesAndRulesFollowTheSubtitles)
{
    TempFolder folder;
    struct Case {
        QString title, subtitle1, subtitle2;
        int ruleY;
    };
    for (const Case& c : { Case { "TITLE", "SUBONE", "SUBTWO", 120 }, Case { "TITLE", "SUBONE", "  ", 100 },
             Case { "", "  ", "", 80 } }) {
        TPrintPreviewForm form(nullptr);
        form.printReportHeading(c.title, c.subtitle1, c.subtitle2);
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(inkedRows(form.document(), 300, c.ruleY - 12, c.ruleY + 12),
            (QList<int> { c.ruleY, c.ruleY + 5 }));

        const QString pdf = folder.file("heading.pdf");
        ASSERT_TRUE(form.document().writePdf(pdf, 1, 1));
        const auto words = PdfText::words(pdf, 1);
        const double centre = form.document().pagePixels().width() / 2;
        for (auto [text, y] :
            { std::pair { QString("TITLE"), 50 }, { QString("SUBONE"), 75 }, { QString("SUBTWO"), 100 } }) {
            const PdfText::Word* word = PdfText::findWord(words, text);
            const bool drawn = (text == "TITLE" && !c.title.isEmpty())
                || (text == "SUBONE" && c.subtitle1 == "SUBONE")
                || (text == "SUBTWO" && c.subtitle2 == "SUBTWO");
            ASSERT_EQ(word != nullptr, drawn) << text.toStdString();
            if (word) {
                EXPECT_NEAR(word->yMin, y, 6) << text.toStdString();
                EXPECT_NEAR((word->xMin + word->xMax) / 2, centre, 3) << text.toStdString();
            }
        }
    }
}

using PrintPreviewWindow = WindowTest;

TEST_F(PrintPreviewWindow, PagingThroughALongList)
{
    StringGrid grid;
    fillList(grid, 250);
    TPrintPreviewForm form(nullptr);
    form.printReportHeading("", "會員列表", "");
    form.printGridToPreview(50, 130, grid, 2);
    EXPECT_EQ(grid.colWidth(0), 1) << "the hidden column keeps its width";
    ui::showWindow(&form);

    const int pages = form.document().pageCount();
    EXPECT_GT(pages, 5);
    EXPECT_EQ(statusPanel(form, 0), QStringLiteral("總 %1 頁").arg(pages));
    EXPECT_EQ(statusPanel(form, 1), QStringLiteral("第 1 頁"));
    EXPECT_EQ(part<QLineEdit>(form, "toPage")->text(), QString::number(pages));
    EXPECT_TRUE(part<QPushButton>(form, "exportButton")->isVisible());
    auto enabled = [&form] {
        return QList<bool> { part<QPushButton>(form, "uFirst")->isEnabled(),
            part<QPushButton>(form, "uPrevious")->isEnabled(), part<QPushButton>(form, "uNext")->isEnabled(),
            part<QPushButton>(form, "uLast")->isEnabled() };
    };
    EXPECT_EQ(enabled(), (QList<bool> { false, false, true, true }));
    part<QPushButton>(form, "uNext")->click();
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_EQ(enabled(), (QList<bool> { true, true, true, true }));
    part<QPushButton>(form, "uLast")->click();
    EXPECT_EQ(statusPanel(form, 1), QStringLiteral("第 %1 頁").arg(pages));
    EXPECT_EQ(enabled(), (QList<bool> { true, true, false, false }));
    part<QPushButton>(form, "uPrevious")->click();
    EXPECT_EQ(form.currentPage(), pages - 1);

    part<QPushButton>(form, "zoomIn")->click();
    EXPECT_EQ(form.zoom(), 90);
    for (int i = 0; i < 12; ++i)
        part<QPushButton>(form, "zoomOut")->click();
    EXPECT_EQ(form.zoom(), 10);
    for (int i = 0; i < 40; ++i)
        part<QPushButton>(form, "zoomIn")->click();
    EXPECT_EQ(form.zoom(), 400) << "zoom in stops at 400%";
    const auto* pageView = qobject_cast<QLabel*>(part<QScrollArea>(form, "GmPreview1")->widget());
    ASSERT_NE(pageView, nullptr);
    EXPECT_NEAR(pageView->pixmap().width(), form.document().pagePixels().width() * 4, 2);

    dialogs.info("頁數不能少過零.");
    dialogs.info("頁數不能太過總頁數.");
    for (const QString& typed : { QString("0"), QString::number(pages + 1), QString("3"), QString("x") }) {
        part<QLineEdit>(form, "fromPage")->setText({});
        ui::typeText(part<QLineEdit>(form, "fromPage"), typed);
        ui::pressKey(part<QLineEdit>(form, "fromPage"), Qt::Key_Return);
    }
    EXPECT_EQ(form.currentPage(), 3);
    EXPECT_TRUE(form.isVisible()) << "Enter does not close the window";
}

TEST_F(PrintPreviewWindow, PrintsThePageRangeAndTheCurrentPage)
{
    TempFolder folder;
    StringGrid grid;
    fillList(grid, 250);
    TPrintPreviewForm form(nullptr);
    form.printGridToPreview(50, 130, grid, 2);
    form.setPrintOutputFile(folder.file("job.pdf"));
    ui::showWindow(&form);
    const int pages = form.document().pageCount();

    part<QLineEdit>(form, "fromPage")->setText(QString::number(pages - 1));
    part<QLineEdit>(form, "toPage")->setText("99");
    part<QPushButton>(form, "printButton")->click();
    EXPECT_EQ(PdfText::pageCount(folder.file("job.pdf")), 2);
    EXPECT_TRUE(PdfText::pageText(folder.file("job.pdf"), 2).contains("客250"));

    part<QPushButton>(form, "uNext")->click();
    part<QPushButton>(form, "printCurrentButton")->click();
    EXPECT_EQ(PdfText::pageCount(folder.file("job.pdf")), 1);
    const QString text = PdfText::pageText(folder.file("job.pdf"), 1);
    EXPECT_TRUE(text.contains("姓名")) << "caption row repeated";
    EXPECT_FALSE(text.contains("客1 ")) << "page 2 only";

    dialogs.info("頁數不能少過零.");
    dialogs.info("頁數不能太過總頁數.");
    dialogs.warning(false, "頁數不正確.");
    for (const QString& from : { QString("0"), QString::number(pages + 1), QString("x") }) {
        part<QLineEdit>(form, "fromPage")->setText(from);
        part<QPushButton>(form, "printButton")->click();
    }
}

TEST(TPrintPreviewForm, GridTextPrintsAtItsScreenSize)
{
    TempFolder folder;
    QFont pointSized(QString::fromUtf8(chineseSansFace));
    pointSized.setPointSize(12);
    QFont pixelSized(QString::fromUtf8(chineseSansFace));
    pixelSized.setPixelSize(16);
    // 12 points and 16 pixels are both 1/6 inch: an ideograph's ink is most of that height.
    const double emMm = 25.4 / 6;
    for (const QFont& font : { pointSized, pixelSized }) {
        StringGrid grid;
        grid.setColCount(2);
        grid.setRowCount(2);
        grid.setColWidth(0, 1);
        grid.setColWidth(1, 300);
        grid.setRowHeight(60);
        grid.setFont(font);
        grid.setCell(1, 0, "國國國");
        grid.setCell(1, 1, "國國國");
        TPrintPreviewForm form(nullptr);
        form.printGridToPreview(50, 130, grid, -1);
        const QString pdf = folder.file("rows.pdf");
        form.setPrintOutputFile(pdf);
        form.printCurrentButtonClick();

        // The data row spans page pixels 190 to 250.
        const double pxToMm = 25.4 / 96;
        const double ink = inkHeightMm(PdfText::pageImage(pdf, 1, 254), 190 * pxToMm, 250 * pxToMm);
        const std::string kind = font.pixelSize() > 0 ? "pixel-sized" : "point-sized";
        EXPECT_GT(ink, 0.75 * emMm) << kind;
        EXPECT_LT(ink, 1.0 * emMm) << kind;
    }
}

TEST_F(PrintPreviewWindow, PaperChoices)
{
    StringGrid grid;
    fillList(grid, 100);
    TPrintPreviewForm form(nullptr);
    form.printGridToPreview(50, 130, grid, 2);
    ui::showWindow(&form);
    EXPECT_EQ(part<QComboBox>(form, "pageSize")->currentText(), "A4");
    const int a4Pages = form.document().pageCount();

    struct Case {
        QString entry, height, width;
    };
    for (const Case& c : { Case { "Letter", "279.4", "215.9" }, Case { "Legal", "355.6", "215.9" },
             Case { "A3", "420", "297" }, Case { "A5", "210", "148" } }) {
        part<QComboBox>(form, "pageSize")->setCurrentText(c.entry);
        EXPECT_EQ(part<QLineEdit>(form, "pageHeight")->text(), c.height) << c.entry.toStdString();
        EXPECT_EQ(part<QLineEdit>(form, "pageWidth")->text(), c.width) << c.entry.toStdString();
        EXPECT_TRUE(part<QLineEdit>(form, "pageHeight")->isReadOnly());
        EXPECT_NEAR(
            form.document().pagePixels().height(), c.height.toDouble() * PrintDocument::pixelsPerMm, 0.5);
    }
    part<QComboBox>(form, "pageSize")->setCurrentText("自定");
    EXPECT_FALSE(part<QLineEdit>(form, "pageHeight")->isReadOnly());
    EXPECT_FALSE(part<QLineEdit>(form, "pageWidth")->isReadOnly());
    part<QLineEdit>(form, "pageHeight")->setText("150");
    part<QLineEdit>(form, "pageWidth")->setText("100");
    ui::pressKey(part<QLineEdit>(form, "pageWidth"), Qt::Key_Return);
    EXPECT_NEAR(form.document().pagePixels().width(), 100 * PrintDocument::pixelsPerMm, 0.5);
    EXPECT_NEAR(form.document().pagePixels().height(), 150 * PrintDocument::pixelsPerMm, 0.5);
    EXPECT_GT(form.document().pageCount(), a4Pages) << "the grid is laid out again on the smaller paper";
    EXPECT_EQ(statusPanel(form, 0), QStringLiteral("總 %1 頁").arg(form.document().pageCount()));

    part<QLineEdit>(form, "pageHeight")->setText("abc");
    dialogs.warning(false, "數值錯誤.");
    ui::pressKey(part<QLineEdit>(form, "pageHeight"), Qt::Key_Return);
    EXPECT_NEAR(form.document().pagePixels().height(), 150 * PrintDocument::pixelsPerMm, 0.5)
        << "not a number";

    form.setLandscape(true);
    EXPECT_NEAR(form.document().pagePixels().width(), 150 * PrintDocument::pixelsPerMm, 0.5);
}

TEST_F(PrintPreviewWindow, SizeThatIsNoPaperIsRefusedAndClosesCleanly)
{
    TempFolder folder;
    mainDatabase.rootPath = folder.str();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    // Sizes of 20 to 600 mm written as plain decimals; "1e2" is no paper either.
    const QStringList noPaper = hostileNumberTexts + QStringList { "21O", "0", "5", "1e2", "2.1e2" };
    for (const QString& typed : noPaper) {
        TPrintPreviewForm form(nullptr);
        part<QComboBox>(form, "pageSize")->setCurrentText("自定");
        SCOPED_TRACE(typed.toStdString());
        for (const char* edit : { "pageHeight", "pageWidth" }) {
            part<QLineEdit>(form, edit)->setText(typed);
            dialogs.warning(false, "數值錯誤.");
            ui::pressKey(part<QLineEdit>(form, edit), Qt::Key_Return);
        }
        EXPECT_NEAR(form.document().pagePixels().height(), 297 * PrintDocument::pixelsPerMm, 0.5);
        EXPECT_NEAR(form.document().pagePixels().width(), 210 * PrintDocument::pixelsPerMm, 0.5);
        EXPECT_NO_THROW(form.reject());
        const PrintPreviewSetup stored = allRecords<PrintPreviewSetup>().at(0);
        EXPECT_EQ(stored.pageSize, 8);
        EXPECT_NEAR(stored.pageHeight, 297, 0.01) << "the paper in use is stored";
        EXPECT_NEAR(stored.pageWidth, 210, 0.01);
    }
    mainDatabase.close();
}

class PreviewExport : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        fillList(grid, 3);
        form.printReportHeading("公司", "會員列表", "");
        form.printGridToPreview(50, 130, grid, 2);
        ui::showWindow(&form);
    }

    // Exports through the dialogs; the success question is answered No.
    void exportTo(const QString& path)
    {
        dialogs.confirm(false, "3 個資料已成功輸出到" + path + ", 開啟嗎?");
        ScriptedFileDialogs files;
        files.pick(path);
        part<QPushButton>(form, "exportButton")->click();
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests()[0].kind, FileDialogKind::Save);
        EXPECT_EQ(files.requests()[0].filter,
            "Excel File (*.xls);;Comma 分隔檔案 (*.csv);;HTML (*.htm);;DOC (*.doc)");
    }

    TempFolder folder;
    StringGrid grid;
    TPrintPreviewForm form { nullptr };
};

TEST_F(PreviewExport, CsvAndHtmlCarryTheHeadingRowsAndLeaveOutTheHiddenColumn)
{
    const QString csv = folder.file("list.csv");
    exportTo(csv);
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(readFileBytes(csv)));
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], (QStringList { "公司", "", "" }));
    EXPECT_EQ(rows[1], (QStringList { "會員列表", "", "" }));
    EXPECT_EQ(rows[2], (QStringList { "", "", "" }));
    EXPECT_EQ(rows[3], (QStringList { "", "", "" }));
    EXPECT_EQ(rows[4], (QStringList { "編號", "姓名", "金額" }));
    EXPECT_EQ(rows[5], (QStringList { "00001", "客1", "1,201.50" }));

    const QString htm = folder.file("list.htm");
    exportTo(htm);
    const QString html = QString::fromUtf8(readFileBytes(htm));
    EXPECT_TRUE(html.contains("公司"));
    EXPECT_TRUE(html.contains("<td>00003</td>"));
    EXPECT_TRUE(html.contains("align=\"right\">1,203.50"));
    EXPECT_FALSE(html.contains("1001"));
}

TEST_F(PreviewExport, CsvAndHtmlKeepTextThatLooksLikeAFormulaAsText)
{
    const QStringList cells { "=HYPERLINK(\"http://x\";\"y\")", "@SUM(1)", "-1,234.50", "+1+2", "\t=1+1",
        "-3", "-1+2", "-", "+5" };
    for (int i = 0; i < cells.size(); ++i)
        grid.setCell(1 + i % 3, 1 + i / 3, cells[i]);
    // As a spreadsheet opens them: UTF-8 comma-separated text with formulas evaluated, and HTML.
    for (const auto& [name, filter] : { std::pair { QString("list.csv"), QString("CSV:44,34,76,1") },
             std::pair { QString("list.htm"), QString("HTML (StarCalc)") } }) {
        exportTo(folder.file(name));
        const QString xml = flatXmlOf(folder.file(name), filter);
        ASSERT_TRUE(xml.contains("HYPERLINK")) << name.toStdString();
        EXPECT_FALSE(xml.contains("table:formula")) << name.toStdString();
        for (const char* number : { "-1234.5", "-3", "5" })
            EXPECT_TRUE(xml.contains(QString("office:value-type=\"float\" office:value=\"%1\"").arg(number)))
                << name.toStdString() << " " << number;
    }
}

TEST_F(PreviewExport, YesOpensTheExportedFile)
{
    const QString csv = folder.file("open.csv");
    dialogs.confirm(true);
    ScriptedFileDialogs files;
    files.pick(csv);
    part<QPushButton>(form, "exportButton")->click();
    EXPECT_EQ(openedUrls, QList<QUrl> { QUrl::fromLocalFile(csv) });
}

TEST_F(PreviewExport, XlsKeepsTextColumnsAsTextAndWritesNumbers)
{
    const QString xls = folder.file("LIST.XLS");
    exportTo(xls);
    EXPECT_TRUE(readFileBytes(xls).startsWith("\xD0\xCF\x11\xE0"));
    const QString xml = flatXmlOf(xls);
    EXPECT_TRUE(xml.contains("office:value-type=\"float\" office:value=\"1201.5\"")) << "number column";
    EXPECT_FALSE(xml.contains("office:value=\"1\"")) << "\"00001\" stays text";

    TKesExcel back(xls);
    EXPECT_EQ(back.getCellText(1, 1), QString("公司"));
    EXPECT_EQ(back.getCellText(1, 2), QString("會員列表"));
    EXPECT_EQ(back.getCellText(1, 3), QString());
    EXPECT_EQ(back.getCellText(1, 5), QString("編號"));
    EXPECT_EQ(back.getCellText(1, 6), QString("00001"));
    EXPECT_EQ(back.getCellText(2, 6), QString("客1"));
}

TEST_F(PrintPreviewWindow, XlsThatWouldCutDataIsRefusedBeforeAnythingIsWritten)
{
    TempFolder folder;
    struct Case {
        int rows, columns, cellLength;
        QString message;
    };
    // The heading (title and subtitle) adds four rows to the sheet.
    for (const Case& c : { Case { 65532, 3, 1, "資料有 65,537 行, .xls 檔案最多只能存 65,536 行." },
             Case { 1, 257, 1, "資料有 257 欄, .xls 檔案最多只能存 256 欄." },
             Case { 1, 3, 32768, "有一格資料長 32,768 字, .xls 檔案每格最多只能存 32,767 字." } }) {
        StringGrid grid;
        grid.setColCount(c.columns + 1);
        grid.setRowCount(c.rows + 1);
        grid.setColWidth(0, 1);
        grid.setCell(1, 1, QString(c.cellLength, u'字'));
        TPrintPreviewForm form(nullptr);
        form.printReportHeading("公司", "會員列表", "");
        form.printGridToPreview(50, 130, grid, -1);
        const QString path = folder.file("big.xls");
        dialogs.warning(false, c.message + " 沒有輸出任何資料, 請改用 .csv 檔案.");
        ScriptedFileDialogs files;
        files.pick(path);
        form.exportButtonClick();
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(PreviewExport, DocIsAWordProcessorDocument)
{
    const QString doc = folder.file("list.doc");
    exportTo(doc);
    EXPECT_TRUE(readFileBytes(doc).startsWith("\xD0\xCF\x11\xE0"));
    QTemporaryDir work;
    const QString txt = OfficeConverter::convert(doc, work.path(), "txt:Text (encoded):UTF8", {}, nullptr);
    const QString text = QString::fromUtf8(readFileBytes(txt));
    for (const char* part : { "公司", "會員列表", "編號", "客3", "1,203.50" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

TEST_F(PrintPreviewWindow, DocOfALongWideListHoldsEveryRow)
{
    TempFolder folder;
    StringGrid grid;
    grid.setColCount(11);
    grid.setRowCount(5001);
    grid.setColWidth(0, 1);
    for (int row = 0; row <= 5000; ++row)
        for (int col = 1; col <= 10; ++col)
            grid.setCell(col, row,
                row == 0 ? QStringLiteral("欄%1").arg(col) : QStringLiteral("客%1-%2").arg(row).arg(col));
    TPrintPreviewForm form(nullptr);
    form.printGridToPreview(50, 130, grid, -1);
    const QString doc = folder.file("long.doc");
    dialogs.confirm(false, "5000 個資料已成功輸出到" + doc + ", 開啟嗎?");
    ScriptedFileDialogs files;
    files.pick(doc);
    // Laid out as one table, such a list took minutes.
    OfficeConverter::setTimeout(60000);
    form.exportButtonClick();
    OfficeConverter::setTimeout(180000);

    // A .doc holds its text as UTF-16.
    const QByteArray bytes = readFileBytes(doc);
    for (const QString part : { "欄1", "客1-1", "客2500-5", "客5000-10" }) {
        const QByteArray utf16(reinterpret_cast<const char*>(part.utf16()), part.size() * 2);
        EXPECT_TRUE(bytes.contains(utf16)) << part.toStdString();
    }
}

TEST_F(PreviewExport, RefusalsKeepTheUsersFile)
{
    const QString existing = folder.file("mine.csv");
    ASSERT_TRUE(writeFileBytes(existing, "my data"));
    dialogs.confirm(false, "檔案存在, 取代它嗎?");
    dialogs.warning(false, "不支援的檔案類型, 請用 .xls, .csv, .htm 或 .doc.");
    dialogs.warning(false);
    ScriptedFileDialogs files;
    files.pick(existing).pick(folder.file("list.txt")).pick(folder.file("nofolder/list.csv"));
    for (int i = 0; i < 3; ++i)
        part<QPushButton>(form, "exportButton")->click();
    EXPECT_TRUE(dialogs.said().last().startsWith("無法寫入檔案"))
        << "a failed write shows no success question";
    EXPECT_EQ(readFileBytes(existing), QByteArray("my data"));
    EXPECT_FALSE(QFile::exists(folder.file("list.txt")));
}

TEST_F(PrintPreviewWindow, ExportWithoutAGrid)
{
    TPrintPreviewForm form(nullptr);
    form.printReportHeading("公司", "", "");
    ui::showWindow(&form);
    EXPECT_FALSE(part<QPushButton>(form, "exportButton")->isVisible());
    dialogs.info("無法使用這功能.");
    form.exportButtonClick();
}

TEST(TPrintPreviewForm, PaperChoiceIsStoredAndComesBack)
{
    TempFolder folder;
    mainDatabase.rootPath = folder.str();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    {
        TPrintPreviewForm form(nullptr);
        EXPECT_EQ(part<QComboBox>(form, "pageSize")->currentText(), "A4") << "no stored paper yet";
        part<QComboBox>(form, "pageSize")->setCurrentText("自定");
        part<QLineEdit>(form, "pageHeight")->setText("150.5");
        part<QLineEdit>(form, "pageWidth")->setText("100");
        ui::pressKey(part<QLineEdit>(form, "pageHeight"), Qt::Key_Return);
        form.reject();
    }
    {
        TPrintPreviewForm form(nullptr);
        EXPECT_EQ(part<QComboBox>(form, "pageSize")->currentText(), "自定");
        EXPECT_EQ(part<QLineEdit>(form, "pageHeight")->text(), "150.5");
        EXPECT_FALSE(part<QLineEdit>(form, "pageWidth")->isReadOnly());
        EXPECT_NEAR(form.document().pagePixels().width(), 100 * PrintDocument::pixelsPerMm, 0.5);
        form.reject();
    }
    dbCursor<PrintPreviewSetup> rows(&mainDatabase);
    EXPECT_EQ(rows.select(), 1) << "the row is replaced, not added";
    mainDatabase.rollback();
    EXPECT_EQ(rows.select(), 0) << "nothing committed by the preview itself";
    mainDatabase.close();
}
