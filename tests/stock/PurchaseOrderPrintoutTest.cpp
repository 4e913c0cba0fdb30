#include "stock/PurchaseOrderPage.h"

#include "data/KesraBuffer.h"
#include "data/SettingRecords.h"
#include "platform/StringGrid.h"
#include "support/MainDatabaseFolder.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

constexpr double pxPerMm = 96 / 25.4;

// The printout drawn on the designed layout, with the changes a test makes, read back through PDF.
class PurchaseOrderPrintoutTest : public ::testing::Test {
protected:
    void SetUp() override { setup = designedPOSetup(texts); }

    POLayout layout() const { return poLayoutOf(setup, poDesignedWidths, QImage()); }

    // An order's item list of `lines` lines: item i has number Pi, ordered i, received 100 + i.
    static std::unique_ptr<StringGrid> itemList(int lines)
    {
        auto grid = std::make_unique<StringGrid>();
        grid->setColCount(8);
        grid->setRowCount(lines + 1);
        for (int i = 1; i <= lines; ++i) {
            const QStringList cells = { QString::number(i), QStringLiteral("P%1").arg(i),
                QStringLiteral("Item%1").arg(i), QStringLiteral("盒"), "10", QString::number(i),
                QString::number(100 + i), QString::number(10 * i) };
            for (int col = 0; col < cells.size(); ++col)
                grid->setCell(col, i, cells[col]);
        }
        return grid;
    }

    // Every page of the order as PDF files, in order.
    QStringList orderPdfs(
        int lines, const PurchaseOrderTexts& order = { "Acme", "Mr Lee", "1/3/2024", "1000", "150.00" })
    {
        return orderPdfs(*itemList(lines), order);
    }
    QStringList orderPdfs(const StringGrid& grid,
        const PurchaseOrderTexts& order = { "Acme", "Mr Lee", "1/3/2024", "1000", "150.00" })
    {
        QStringList pdfs;
        EXPECT_TRUE(drawOrderPages(layout(), grid, order, [&](const PurchaseOrderPage& page) {
            const QString pdf = folder.file(QStringLiteral("page%1.pdf").arg(pdfs.size() + 1));
            EXPECT_TRUE(page.writePdf(pdf));
            pdfs << pdf;
            return true;
        }));
        return pdfs;
    }

    QString samplePdf()
    {
        PurchaseOrderPage page(layout());
        drawSamplePOPage(page, setup.row, "1/3/2024");
        const QString pdf = folder.file("sample.pdf");
        EXPECT_TRUE(page.writePdf(pdf));
        return pdf;
    }

    static const PdfText::Word& word(const std::vector<PdfText::Word>& words, const QString& text)
    {
        const PdfText::Word* found = PdfText::findWord(words, text);
        static const PdfText::Word none { {}, -1000, -1000, -1000, -1000 };
        EXPECT_NE(found, nullptr) << text.toStdString();
        return found ? *found : none;
    }

    static double mm(double pixels) { return pixels / pxPerMm; }

    // The words of page 1's item table, by row (0 the header) and column, each cell's words in
    // reading order. A word that starts left of the table or ends past its column's right edge
    // fails the test.
    std::vector<std::vector<QStringList>> tableWords(const QString& pdf, const POLayout& shape) const
    {
        std::vector<double> edges { shape.tableLeft * pxPerMm };
        for (int width : shape.columnWidths)
            edges.push_back(edges.back() + width);
        const double top = shape.tableTop * pxPerMm;
        const int rows = shape.rows + 1;
        std::vector<std::vector<QStringList>> cells(rows, std::vector<QStringList>(POLayout::columnCount));
        for (const PdfText::Word& w : PdfText::words(pdf, 1)) {
            const double middle = (w.yMin + w.yMax) / 2;
            if (middle < top || middle >= top + rows * shape.rowHeight)
                continue;
            const auto column = int(std::upper_bound(edges.begin(), edges.end(), w.xMin) - edges.begin()) - 1;
            if (column < 0 || column >= POLayout::columnCount) {
                ADD_FAILURE() << w.text.toStdString() << " starts outside the table";
                continue;
            }
            EXPECT_LE(w.xMax, edges[column + 1] + 0.2)
                << w.text.toStdString() << " runs past the right edge of column " << column;
            cells[int((middle - top) / shape.rowHeight)][column] << w.text;
        }
        return cells;
    }

    TempFolder folder;
    KesraBuffer texts;
    POReceiptSetup setup;
};

} // namespace

TEST_F(PurchaseOrderPrintoutTest, PagesCarryTheirNumberTheItemsAndTheOrderTotal)
{
    struct Case {
        int per;
        int lines;
        QStringList pageNumbers;
    };
    const Case cases[] = {
        { 2, 5, { "1/3", "2/3", "3/3" } },
        { 1, 3, { "1/3", "2/3", "3/3" } },
        { 2, 2, { "1/1" } },
        { 2, 3, { "1/2", "2/2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        setup.row = int1(c.per);
        const QStringList pdfs = orderPdfs(c.lines);
        ASSERT_EQ(pdfs.size(), c.pageNumbers.size());
        for (int p = 0; p < pdfs.size(); ++p) {
            const QString text = PdfText::pageText(pdfs[p], 1);
            EXPECT_TRUE(text.contains(QStringLiteral("頁: ") + c.pageNumbers[p])) << text.toStdString();
            EXPECT_TRUE(text.contains("150.00")) << "the order's total on every page";
            for (int i = 1; i <= c.lines; ++i) {
                const bool onThisPage = (i - 1) / c.per == p;
                EXPECT_EQ(text.contains(QStringLiteral("Item%1").arg(i)), onThisPage) << i;
                EXPECT_FALSE(text.contains(QString::number(100 + i))) << "received quantity not printed";
            }
        }
        EXPECT_NEAR(PdfText::pageSizeMm(pdfs[0]).width(), 210, 0.5) << "A4";
        EXPECT_NEAR(PdfText::pageSizeMm(pdfs[0]).height(), 297, 0.5);
    }

    // A short last page keeps its empty rows: its total line sits where the full page's does.
    setup.row = 2;
    const QStringList pdfs = orderPdfs(3);
    const double fullPage = word(PdfText::words(pdfs[0], 1), "總金額:").yMin;
    const double shortPage = word(PdfText::words(pdfs[1], 1), "總金額:").yMin;
    EXPECT_NEAR(shortPage, fullPage, 0.5);
    // Table at 60 mm, three rows of 20 px: the total line 5 mm below, whole millimetres.
    EXPECT_NEAR(mm(fullPage), int(60 + 3 * 20 * 25.4 / 96) + 5, 1);
}

TEST_F(PurchaseOrderPrintoutTest, EveryCellsTextStaysWithinItsCell)
{
    const QStringList long1 { "4891234567890", "特級玫瑰保濕修護面膜套裝 Deluxe Rose Hydrating Mask Set",
        "盒裝十二片", "123456789.50", "123456789", "15241578765432.50" };
    const QStringList short2 { "P2", "面膜", "盒", "10", "2", "20" };
    StringGrid grid;
    grid.setColCount(8);
    grid.setRowCount(3);
    for (int col = 0; col < 6; ++col) {
        grid.setCell(col < 5 ? col + 1 : 7, 1, long1[col]);
        grid.setCell(col < 5 ? col + 1 : 7, 2, short2[col]);
    }
    grid.setCell(0, 1, "1");
    grid.setCell(0, 2, "2");
    auto joined = [](const QStringList& words) { return words.join(QString()); };
    auto unspaced = [](QString text) { return text.remove(u' '); };

    // Rows of one line: a text too wide is cut short, marked by "…".
    setup.row = 2;
    const std::vector<std::vector<QStringList>> oneLine = tableWords(orderPdfs(grid)[0], layout());
    for (int col = 0; col < POLayout::columnCount; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(joined(oneLine[0][col]), poColumnHeaders[col]);
        const QString shown = joined(oneLine[1][col]);
        ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        EXPECT_TRUE(unspaced(long1[col]).startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(joined(oneLine[2][col]), short2[col]);
    }

    // Rows with room for more lines: the whole text, wrapped within its cell (the foot, which the
    // taller table would reach, left out).
    setup.tableHeight = 80;
    setup.footTop = 0;
    const std::vector<std::vector<QStringList>> wrapped = tableWords(orderPdfs(grid)[0], layout());
    for (int col = 0; col < POLayout::columnCount; ++col) {
        SCOPED_TRACE(col);
        EXPECT_GE(wrapped[1][col].size(), 2) << "wraps";
        EXPECT_EQ(joined(wrapped[1][col]), unspaced(long1[col]));
        EXPECT_EQ(joined(wrapped[2][col]), short2[col]);
    }

    // The sample of a layout with narrow columns.
    setup.tableHeight = 20;
    setup.row = 3;
    PurchaseOrderPage sample(poLayoutOf(setup, { 30, 60, 12, 15, 20, 25 }, QImage()));
    drawSamplePOPage(sample, setup.row, "1/3/2024");
    const QString pdf = folder.file("narrow.pdf");
    ASSERT_TRUE(sample.writePdf(pdf));
    const auto narrow = tableWords(pdf, poLayoutOf(setup, { 30, 60, 12, 15, 20, 25 }, QImage()));
    EXPECT_TRUE(joined(narrow[1][1]).endsWith(u'…')) << joined(narrow[1][1]).toStdString();
}

TEST_F(PurchaseOrderPrintoutTest, HeadLinesAndTheirAlignment)
{
    setup.row = 2;
    const QStringList pdfs = orderPdfs(1);
    const auto words = PdfText::words(pdfs[0], 1);
    // Head lines 15 and 10 mm above the table at 60 mm; the left ones at the table's left.
    const PdfText::Word& supplier = word(words, "供應商:");
    EXPECT_NEAR(mm(supplier.xMin), 10, 0.7);
    const PdfText::Word& contact = word(words, "聯絡人:");
    EXPECT_NEAR(mm(contact.yMin - supplier.yMin), 5, 0.3);

    // Right-aligned at 195 mm: the left edge at 195 less the width in whole millimetres.
    QFont lineFont = PrintDocument::pointFont(layout().tableFont, 12);
    const int width = PrintDocument::textWidthMm("日期: 1/3/2024", lineFont);
    EXPECT_NEAR(mm(word(words, "日期:").xMin), 195 - width, 0.7);
    const int numberWidth = PrintDocument::textWidthMm("採購編號: 1000", lineFont);
    EXPECT_NEAR(mm(word(words, "採購編號:").xMin), 195 - numberWidth, 0.7);
    EXPECT_NEAR(mm(word(words, "總金額:").xMin), 160, 0.7);

    // A blank supplier or contact leaves its line out; date and number stay.
    const QString blank = PdfText::pageText(orderPdfs(1, { "  ", "", "1/3/2024", "1001", "0.00" })[0], 1);
    EXPECT_FALSE(blank.contains("供應商:"));
    EXPECT_FALSE(blank.contains("聯絡人:"));
    EXPECT_TRUE(blank.contains("日期: 1/3/2024"));
    EXPECT_TRUE(blank.contains("採購編號: 1001"));
}

TEST_F(PurchaseOrderPrintoutTest, LongNamesAndLargeTotalsKeepClearOfOtherTexts)
{
    const QString english = "Golden Harbour Professional Beauty Equipment and Skin Care Supply Co Limited.";
    const QString chinese = QString("香港專業美容儀器及護膚用品供應有限公司").repeated(3) + "九龍行";
    ASSERT_EQ(english.size(), 77);
    ASSERT_EQ(chinese.size(), 60);
    const PurchaseOrderTexts orders[] = { { english, chinese, "1/3/2024", "1000", "100,000.00" },
        { chinese, english, "28/12/2024", "123456", "12,345,678.90" } };
    setup.row = 2;
    for (const PurchaseOrderTexts& order : orders) {
        SCOPED_TRACE(order.total.toStdString());
        const auto words = PdfText::words(orderPdfs(1, order)[0], 1);
        for (size_t i = 0; i < words.size(); ++i) {
            const PdfText::Word& a = words[i];
            EXPECT_GE(a.xMin, 0) << a.text.toStdString();
            EXPECT_LE(a.xMax, 210 * pxPerMm) << a.text.toStdString() << " passes the page edge";
            // Words of one line (their middles closer than half a line) must not share any width.
            for (size_t j = i + 1; j < words.size(); ++j) {
                const PdfText::Word& b = words[j];
                const bool oneLine
                    = std::abs((a.yMin + a.yMax) - (b.yMin + b.yMax)) / 2 < (a.yMax - a.yMin) / 2;
                EXPECT_FALSE(oneLine && a.xMin < b.xMax && b.xMin < a.xMax)
                    << a.text.toStdString() << " overlaps " << b.text.toStdString();
            }
        }
        // Each name shows its beginning, cut with "…".
        const auto lineBefore = [&words](const QString& label, const QString& right) {
            const PdfText::Word& start = word(words, label);
            const double end = word(words, right).xMin;
            QString line;
            for (const PdfText::Word& w : words)
                if (std::abs(w.yMin - start.yMin) < 1 && w.xMin >= start.xMin && w.xMax <= end)
                    line += w.text;
            return line;
        };
        for (const auto& [label, right, name] : { std::tuple { "供應商:", "日期:", order.supplier },
                 std::tuple { "聯絡人:", "採購編號:", order.contact } }) {
            const QString shown = lineBefore(label, right);
            ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
            EXPECT_GT(shown.size(), 10) << shown.toStdString();
            EXPECT_TRUE((label + QString(name).remove(u' ')).startsWith(shown.chopped(1)))
                << shown.toStdString();
        }
        EXPECT_NE(PdfText::findWord(words, order.total), nullptr);
    }
}

TEST_F(PurchaseOrderPrintoutTest, FixedElementsOfThePage)
{
    setup.chinese = "中文名稱";
    setup.chineseTop = 0;
    setup.english = "EnglishName";
    setup.englishTop = -3;
    setup.title = "TitleShown";
    setup.address = "AddressOne\r\n\r\nAddressThree";
    setup.foot = "FootOne\r\nFootTwo";
    setup.footTop = 100;
    setup.sign = "";
    const QString pdf = samplePdf();
    const auto words = PdfText::words(pdf, 1);
    EXPECT_EQ(PdfText::findWord(words, "中文名稱"), nullptr) << "top 0 hides it";
    EXPECT_EQ(PdfText::findWord(words, "EnglishName"), nullptr) << "a negative top hides it";
    EXPECT_NEAR(mm(word(words, "TitleShown").xMin), 100, 0.7);

    // Address lines 4 mm apart from its top, an empty line keeping its step.
    const double first = word(words, "AddressOne").yMin;
    EXPECT_NEAR(mm(word(words, "AddressThree").yMin - first), 8, 0.3);
    EXPECT_NEAR(mm(word(words, "FootTwo").yMin - word(words, "FootOne").yMin), 4, 0.3);
}

TEST_F(PurchaseOrderPrintoutTest, SignRuleReachesTwentyMillimetresBeyondTheText)
{
    // Sign-off at (110, 130): the rule at 128 mm from 90 to 110 + width + 20.
    for (const char* sign : { "Signed here", "" }) {
        SCOPED_TRACE(sign);
        setup.sign = sign;
        const int width = PrintDocument::textWidthMm(sign, layout().sign.font);
        const QImage page = PdfText::pageImage(samplePdf(), 1, 254); // 10 dots a millimetre
        ASSERT_FALSE(page.isNull());
        auto inkAt = [&page](double xMm) {
            for (int dy = -3; dy <= 3; ++dy)
                if (qGray(page.pixel(int(xMm * 10), 1280 + dy)) < 230)
                    return true;
            return false;
        };
        EXPECT_TRUE(inkAt(91));
        EXPECT_TRUE(inkAt(110 + width + 19));
        EXPECT_FALSE(inkAt(89));
        EXPECT_FALSE(inkAt(110 + width + 21));
    }
}

TEST_F(PurchaseOrderPrintoutTest, SampleShowsTwoItemsFromThreeRows)
{
    for (int rows : { 5, 3, 2 }) {
        SCOPED_TRACE(rows);
        setup.row = int1(rows);
        const QString text = PdfText::pageText(samplePdf(), 1);
        EXPECT_EQ(text.contains("2000"), rows >= 3);
        EXPECT_TRUE(text.contains("客戶: ABC有限公司"));
        EXPECT_TRUE(text.contains("銷售編號: 123456"));
        EXPECT_TRUE(text.contains("3000.00"));
    }
}

TEST_F(PurchaseOrderPrintoutTest, EachPageIsOnePrintJobAtTheLayoutsPrinter)
{
    MainDatabaseFolder data;
    SocketPrinter printer;
    PrivateCupsServer server(
        { { "Office", printer.deviceUri() }, { "Orders", printer.deviceUri() } }, "Office");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    setup.row = 1;
    setup.printer = "Orders";
    const auto grid = itemList(3);
    QString error;
    ASSERT_TRUE(drawOrderPages(layout(), *grid, { "Acme", "", "1/3/2024", "1000", "60.00" },
        [&error](const PurchaseOrderPage& page) { return page.print(&error); }))
        << error.toStdString();
    for (int job = 1; job <= 3; ++job) {
        const QByteArray bytes = printer.receiveJob();
        ASSERT_TRUE(bytes.startsWith("%PDF"));
        const QString pdf = folder.file(QStringLiteral("job%1.pdf").arg(job));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(PdfText::pageCount(pdf), 1);
        EXPECT_TRUE(PdfText::pageText(pdf, 1).contains(QStringLiteral("頁: %1/3").arg(job)));
    }
    const QList<PrivateCupsServer::Job> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 3);
    for (const PrivateCupsServer::Job& job : jobs)
        EXPECT_EQ(job.printer, "Orders");
}
