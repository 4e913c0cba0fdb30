/*
 * Checks page geometry, text placement and grid printing by producing output and measuring it. A
 * test fills a PrintDocument, directly or through printGridToDocument, then either writes a PDF
 * and reads its words back with PdfText, or renders a page into an image and looks at pixels.
 * Positions are in page pixels of 96 to the inch unless a method takes millimetres. Pages count
 * from 0 when drawing and from 1 when writing or reading a PDF.
 */
#include "platform/PrintDocument.h"
#include "platform/GridPrint.h"

#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A list grid: hidden identifier column 0 of width 1, a name column, a number column; a caption
// row and `rows` data rows of 24 pixels.
struct ListGrid {
    int rows = 250;
    // At width 1 the column counts as hidden and takes no space on paper; the alignment test sets
    // 5 to make it print.
    int idWidth = 1;
    PrintGrid grid() const
    {
        PrintGrid g;
        g.colCount = 3;
        g.rowCount = rows + 1;
        g.fixedRows = 1;
        g.rowHeight = 24;
        g.font = QFont(QStringLiteral("Noto Sans CJK TC"));
        g.font.setPixelSize(16);
        // The width is copied into the lambda because the grid can outlive this object: the paging
        // test calls grid() on a temporary.
        const int id = idWidth;
        g.colWidth = [id](int col) { return col == 0 ? id : col == 1 ? 200 : 120; };
        g.cell = [](int col, int row) -> QString {
            if (row == 0)
                return col == 0 ? QStringLiteral("ID")
                    : col == 1  ? QStringLiteral("姓名")
                                : QStringLiteral("金額");
            if (col == 0)
                return QStringLiteral("oid%1").arg(row);
            if (col == 1)
                return QStringLiteral("客%1").arg(row);
            // Row 2 gives 20.00, the amount that the alignment test looks for.
            return QStringLiteral("%1.00").arg(row * 10);
        };
        return g;
    }
};

// Every "客n" of the text in order.
QList<int> customerNumbers(const QString& text)
{
    // Keeping the order and any duplicates lets the caller notice rows that were lost, repeated or
    // moved.
    QList<int> numbers;
    static const QRegularExpression customer(QStringLiteral("客(\\d+)"));
    for (auto it = customer.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

} // namespace

TEST(PrintDocument, PaperSizesInPagePixels)
{
    PrintDocument doc;
    // 210 mm / 25.4 * 96 = 793.7 and 297 mm gives 1122.5; landscape swaps the two.
    EXPECT_NEAR(doc.pagePixels().width(), 793.7, 0.1);
    EXPECT_NEAR(doc.pagePixels().height(), 1122.5, 0.1);
    doc.setOrientation(QPageLayout::Landscape);
    EXPECT_NEAR(doc.pagePixels().width(), 1122.5, 0.1);
    // The limit lies 5 mm, or 18.9 pixels, above the lower edge of the paper, here at 774.8.
    EXPECT_NEAR(doc.bottomLimit(), 793.7 - 18.9, 0.1);
}

TEST(PrintDocument, PdfHasThePaperAndTheChosenPages)
{
    TempFolder folder;
    struct Case {
        QPageSize paper;
        QPageLayout::Orientation turn;
        QSizeF mm;
    };
    const Case cases[] = {
        { QPageSize(QPageSize::A4), QPageLayout::Portrait, { 210, 297 } },
        { QPageSize(QPageSize::A4), QPageLayout::Landscape, { 297, 210 } },
        { QPageSize(QPageSize::Letter), QPageLayout::Portrait, { 215.9, 279.4 } },
        { QPageSize(QPageSize::Legal), QPageLayout::Portrait, { 215.9, 355.6 } },
        { QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageLayout::Portrait, { 100, 150 } },
    };
    for (const Case& c : cases) {
        PrintDocument doc;
        doc.setPageSize(c.paper);
        doc.setOrientation(c.turn);
        // Drawing on a page index is enough to make that page exist; no addPage call comes first.
        for (int page = 0; page < 4; ++page)
            doc.drawText(page, QPointF(50, 50), QStringLiteral("PAGE%1").arg(page + 1),
                PrintDocument::pointFont({}, 12));
        const QString pdf = folder.file("doc.pdf");
        // The range is inclusive and counts from 1: pages 2 and 3 of four become pages 1 and 2 of
        // the PDF.
        ASSERT_TRUE(doc.writePdf(pdf, 2, 3));
        EXPECT_EQ(PdfText::pageCount(pdf), 2);
        const QSizeF mm = PdfText::pageSizeMm(pdf);
        EXPECT_NEAR(mm.width(), c.mm.width(), 0.5) << c.paper.name().toStdString();
        EXPECT_NEAR(mm.height(), c.mm.height(), 0.5) << c.paper.name().toStdString();
        EXPECT_TRUE(PdfText::pageText(pdf, 1).contains("PAGE2"));
        EXPECT_TRUE(PdfText::pageText(pdf, 2).contains("PAGE3"));
    }
    PrintDocument doc;
    doc.addPage();
    QString error;
    // A range that reaches past the last page is refused, with a reason, rather than shortened.
    EXPECT_FALSE(doc.writePdf(folder.file("none.pdf"), 2, 3, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrintDocument, TextIsPlacedInPagePixels)
{
    TempFolder folder;
    PrintDocument doc;
    const QFont font = PrintDocument::pointFont(QFont(QStringLiteral("Noto Sans CJK TC")), 18);
    doc.drawText(0, QPointF(100, 200), QStringLiteral("LEFT"), font);
    doc.drawCentredText(0, 50, QStringLiteral("MIDDLE"), font);
    const QString pdf = folder.file("text.pdf");
    ASSERT_TRUE(doc.writePdf(pdf, 1, 1));
    const auto words = PdfText::words(pdf, 1);
    const PdfText::Word* left = PdfText::findWord(words, "LEFT");
    const PdfText::Word* middle = PdfText::findWord(words, "MIDDLE");
    ASSERT_TRUE(left && middle);
    // The tolerances allow for the gap between the drawing position and the edge that the PDF
    // reader reports for a word.
    EXPECT_NEAR(left->xMin, 100, 3);
    EXPECT_NEAR(left->yMin, 200, 4);
    // Comparing the middle of the word with the middle of the page makes the check independent of
    // the width of the font.
    EXPECT_NEAR((middle->xMin + middle->xMax) / 2, doc.pagePixels().width() / 2, 3);
    EXPECT_NEAR(middle->yMin, 50, 4);
}

TEST(GridPrint, LongGridPagesWithRepeatedCaptionAndWithoutHiddenColumn)
{
    TempFolder folder;
    struct Case {
        QPageLayout::Orientation turn;
        int pages;
        int firstPageRows;
        int laterPageRows;
    };
    // A4 portrait: 1122.5 px less 5 mm margin, 16 px band and 5 mm grid margin leaves 1068.7 px:
    // page 1 from y 130 holds 39 rows, later pages from 15 mm hold 42, each with the caption row.
    for (const Case& c :
        { Case { QPageLayout::Portrait, 7, 38, 41 }, Case { QPageLayout::Landscape, 10, 24, 27 } }) {
        PrintDocument doc;
        doc.setOrientation(c.turn);
        // Portrait: 250 rows less 38 leave 212, which at 41 a page need six more pages, 7 in all.
        // Landscape: the usable height ends at 739.9, so page 1 holds 25 rows and later ones 28,
        // caption included; 226 remaining rows at 27 a page need nine more, 10 in all.
        const int used = printGridToDocument(doc, ListGrid {}.grid(), QPointF(50, 130), {});
        EXPECT_EQ(used, c.pages);
        const QString pdf = folder.file("grid.pdf");
        ASSERT_TRUE(doc.writePdf(pdf, 1, doc.pageCount()));
        ASSERT_EQ(PdfText::pageCount(pdf), c.pages);

        QList<int> all;
        for (int page = 1; page <= c.pages; ++page) {
            const QString text = PdfText::pageText(pdf, page);
            EXPECT_TRUE(text.contains("姓名")) << "caption row on page " << page;
            EXPECT_FALSE(text.contains("oid")) << "hidden column printed on page " << page;
            const QList<int> numbers = customerNumbers(text);
            // The last page is left out of the count because it holds only the remainder: 7 rows
            // in portrait, 10 in landscape.
            if (page == 1) {
                EXPECT_EQ(numbers.size(), c.firstPageRows);
            } else if (page < c.pages) {
                EXPECT_EQ(numbers.size(), c.laterPageRows);
            }
            all << numbers;
        }
        QList<int> expected;
        for (int n = 1; n <= 250; ++n)
            expected << n;
        // Equality with 1 to 250 in order proves that no row is lost or printed twice at a page
        // break.
        EXPECT_EQ(all, expected);

        const auto page2 = PdfText::words(pdf, 2);
        const PdfText::Word* caption = PdfText::findWord(page2, "姓名");
        ASSERT_TRUE(caption);
        // The text sits somewhat below the top of its 24-pixel row, hence the wide tolerance
        // around 56.7.
        EXPECT_NEAR(caption->yMin, PrintDocument::mmToPixels(15), 12) << "continuation 15 mm from the top";
    }
}

TEST(GridPrint, AlignmentFollowsLastTextColumnAndCentring)
{
    TempFolder folder;
    ListGrid list;
    list.rows = 3;
    list.idWidth = 5;
    struct Case {
        GridPrintOptions options;
        bool nameLeft, amountRight, oidShown;
    };
    // Column 0 of width 5 prints: the name column runs from x 55 to 255, the amount column to 375.
    for (const Case& c :
        { Case { { .lastCol = 1 }, true, true, true }, Case { { .lastCol = -1 }, true, false, true },
            Case { { .lastCol = 1, .centreCells = true }, false, false, true } }) {
        // Columns up to lastCol are set left and those after it right, so 1 puts the amounts on
        // the right, while -1 leaves every column on the left. Centring overrides both, even with
        // lastCol at 1.
        PrintDocument doc;
        printGridToDocument(doc, list.grid(), QPointF(50, 100), c.options);
        const QString pdf = folder.file("align.pdf");
        ASSERT_TRUE(doc.writePdf(pdf, 1, 1));
        const auto words = PdfText::words(pdf, 1);
        const PdfText::Word* name = PdfText::findWord(words, "客2");
        const PdfText::Word* amount = PdfText::findWord(words, "20.00");
        ASSERT_TRUE(name && amount);
        if (c.nameLeft) {
            // Left-aligned text starts 3 pixels inside the column edge at 55; centred text has its
            // middle at (55 + 255) / 2 = 155.
            EXPECT_NEAR(name->xMin, 58, 2);
        } else {
            EXPECT_NEAR((name->xMin + name->xMax) / 2, 155, 3);
        }
        // The amount column ends at 375. Only right-aligned text reaches beyond 365, as the short
        // number ends well before that when set left or centred.
        EXPECT_EQ(amount->xMax > 365, c.amountRight);
    }
}

TEST(GridPrint, BordersOnlyWhenAsked)
{
    ListGrid list;
    list.rows = 2;
    for (bool lines : { false, true }) {
        PrintDocument doc;
        // The identifier column keeps its hidden width of 1 here, so the name column starts right
        // at x 50.
        printGridToDocument(doc, list.grid(), QPointF(50, 100), { .gridLines = lines });
        QImage image(doc.pagePixels().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // At scale 1.0 one image pixel is one page pixel, so the positions below need no
        // conversion.
        doc.render(painter, 0, 1.0);
        // The caption row starts at 100 and is 24 high, so 112 is its middle, clear of the
        // horizontal borders. The comparison works both ways: dark with lines, light without.
        painter.end();
        // The left edge of the name column at x 50, halfway down the caption row.
        EXPECT_EQ(qGray(image.pixel(50, 112)) < 128, lines);
    }
}

TEST(PrintDocument, MillimetrePlacementOnACustomPage)
{
    TempFolder folder;
    PrintDocument doc;
    doc.setPageSizeMm(70, 123.5);
    // A font sized in points (as the font dialog gives it) prints at that size: 12 pt = 16 px.
    QFont points(QStringLiteral("Noto Sans CJK HK"));
    points.setPointSize(12);
    // 12 points are 12 / 72 inch, and at 96 pixels to the inch that makes 16.
    EXPECT_EQ(PrintDocument::pageFont(points).pixelSize(), 16);
    doc.drawTextMm(0, QPointF(10, 20), QStringLiteral("LEFT"), points, Qt::red);
    const int width = PrintDocument::textWidthMm(QStringLiteral("RIGHT"), points);
    // The width is cut down to whole millimetres, not rounded: 13.6 mm would be returned as 13.
    EXPECT_EQ(width,
        int(PrintDocument::textWidth(QStringLiteral("RIGHT"), PrintDocument::pageFont(points)) * 25.4 / 96));
    // Subtracting the width from 60 sets the text flush right at 60 mm.
    doc.drawTextMm(0, QPointF(60 - width, 30), QStringLiteral("RIGHT"), points);
    doc.drawLineMm(0, QLineF(5, 40, 65, 40));

    const QString pdf = folder.file("mm.pdf");
    ASSERT_TRUE(doc.writePdf(pdf, 1, 1));
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_NEAR(paper.width(), 70, 0.2);
    EXPECT_NEAR(paper.height(), 123.5, 0.2);
    const auto words = PdfText::words(pdf, 1);
    const PdfText::Word* left = PdfText::findWord(words, "LEFT");
    const PdfText::Word* right = PdfText::findWord(words, "RIGHT");
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(left->xMin, PrintDocument::mmToPixels(10), 2);
    EXPECT_NEAR(left->yMin, PrintDocument::mmToPixels(20), 4);
    // Because the width was cut down, the text starts slightly late and may end up to 1 mm past
    // 60. A real width of 13.6 would start at 47 and end at 60.6, so the tolerance is one
    // millimetre in pixels plus one.
    EXPECT_NEAR(right->xMax, PrintDocument::mmToPixels(60), PrintDocument::pixelsPerMm + 1);
    EXPECT_NEAR(left->yMax - left->yMin, 16 * 1.2, 6) << "the point size in page pixels";

    QImage image(doc.pagePixels().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.render(painter, 0, 1.0);
    painter.end();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison adds 1 for a clearly red pixel and 0 otherwise; pale edge pixels,
            // black text and the white background do not count.
            red += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
        }
    EXPECT_GT(red, 20) << "text in its colour";
    // Samples the line between its ends: 30 mm and 40 mm round to pixel 113, 151, while the line
    // runs from 5 to 65 mm at that height.
    EXPECT_LT(
        qGray(image.pixel(qRound(PrintDocument::mmToPixels(30)), qRound(PrintDocument::mmToPixels(40)))),
        128);
}
