#include "sales/ReceiptBuilder.h"

#include "data/TextWidth.h"
#include "platform/StringGrid.h"
#include "ui/Dialogs.h"

#include <QPageSize>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The item table's columns and the grid columns they are read from.
const char* const tableHeader[] = { "貨號", "貨名", "量", "總額" };
constexpr int lastItemColumn = 3;

// A cell narrower than this (6 mm, a column under 23 pixels) is left off the receipt.
constexpr double narrowestCellMm = 6.0;
constexpr double cellInsetMm = 1.0;

constexpr int linePoints = 10;
constexpr int dateLineAbove = 12;
constexpr int secondLineAbove = 8;
constexpr int totalLabelFromRight = 26;
constexpr int wideTotalLabelFromRight = 40;
constexpr int wrapMarginFromRight = 5;
constexpr int wrappedLineStep = 5;
constexpr int afterLines = 10;
constexpr int footLineStep = 4;
constexpr int pageEndBelowLastLine = 5;

double pixelsToMm(double pixels)
{
    return pixels * PrintDocument::mmPerPixel;
}

// The most of the heads count(1) < count(2) < ... < count(n) that fit, 0 when the first does not:
// found by doubling the step from `guess` up or down to the first that did not or did fit, then
// halving between the last that fit and the first that did not, so that a few heads of about a
// line are measured however long the text (two when the guess is right).
qsizetype widestFitting(qsizetype n, const std::function<bool(qsizetype)>& headFits, qsizetype guess = 1)
{
    if (n == 0)
        return 0;
    qsizetype fitting = 0;
    qsizetype tooWide = n + 1;
    guess = std::clamp<qsizetype>(guess, 1, n);
    if (headFits(guess)) {
        fitting = guess;
        for (qsizetype step = 1; fitting + step <= n; step *= 2) {
            if (!headFits(fitting + step)) {
                tooWide = fitting + step;
                break;
            }
            fitting += step;
        }
    } else {
        tooWide = guess;
        for (qsizetype step = 1; tooWide - step >= 1; step *= 2) {
            if (headFits(tooWide - step)) {
                fitting = tooWide - step;
                break;
            }
            tooWide -= step;
        }
    }
    while (tooWide - fitting > 1) {
        const qsizetype middle = fitting + (tooWide - fitting) / 2;
        if (headFits(middle))
            fitting = middle;
        else
            tooWide = middle;
    }
    return fitting;
}

} // namespace

std::vector<ReceiptItem> receiptItemsOf(const StringGrid& grid)
{
    std::vector<ReceiptItem> items;
    for (int row = 1; row < grid.rowCount(); ++row)
        items.push_back({ grid.cells(1, row), grid.cells(2, row), grid.cells(5, row), grid.cells(6, row) });
    return items;
}

QStringList itemNameLines(const QString& name, int charCount)
{
    QStringList lines;
    QString rest = name;
    // The width of what is left, less each line and the space dropped after it.
    int restWidth = displayWidth(rest);
    while (restWidth > charCount) {
        const qsizetype fits = charactersWithin(rest, charCount);
        const QString head = rest.left(fits);
        const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
        qsizetype taken = fits;
        if (displayWidth(head) == charCount && rest.at(fits) == QLatin1Char(' ')) {
            lines << head;
            taken = fits + 1;
        } else if (space >= 0) {
            lines << head.left(space);
            taken = space + 1;
        } else {
            lines << head;
        }
        restWidth -= displayWidth(rest.left(taken));
        rest = rest.mid(taken);
    }
    lines << rest;
    return lines;
}

QStringList wrappedTextLines(const QString& text, const QFont& font, int limitMm)
{
    auto fits = [&font, limitMm](
                    const QString& piece) { return PrintDocument::textWidthMm(piece, font) <= limitMm; };
    std::vector<qsizetype> spaces;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(' '))
            spaces.push_back(i);
    qsizetype lastSolid = text.size() - 1;
    while (lastSolid >= 0 && text.at(lastSolid).isSpace())
        --lastSolid;
    // Where a piece without spaces may be cut: between characters as the reader sees them, so that
    // a character of two code units, or one with its accents, stays whole.
    std::vector<qsizetype> characterEnds;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary())
        characterEnds.push_back(end);

    QStringList lines;
    // Each line is the longest head of the text left that ends before a space and fits, or all of
    // it when it fits whole; when even the first piece is too wide, the most characters of it that
    // fit (at least one). The text left after a line is what follows the space or the cut, with
    // one space more at its end than the line before had: the text of a line is text.mid(start)
    // and `trailing` spaces.
    qsizetype start = 0;
    qsizetype trailing = 0;
    // The characters the last cut line took: the next one of a long piece likely takes as many.
    qsizetype charactersCut = 1;
    while (true) {
        const qsizetype ownLength = text.size() - start;
        const auto firstSpace = std::lower_bound(spaces.begin(), spaces.end(), start);
        const qsizetype ownSpaces = spaces.end() - firstSpace;
        const qsizetype cuts = ownSpaces + trailing;
        // The line's head up to its i-th space, and the head of a length.
        auto cutAt
            = [&](qsizetype i) { return i < ownSpaces ? firstSpace[i] - start : ownLength + i - ownSpaces; };
        auto head = [&](qsizetype length) {
            return length <= ownLength ? text.mid(start, length)
                                       : text.mid(start) + QString(length - ownLength, QLatin1Char(' '));
        };

        // The first piece, measured by its heads of whole characters so that a long one costs
        // about a line.
        const qsizetype pieceEnd = start + cutAt(0);
        const auto pieceCharacters = std::upper_bound(characterEnds.begin(), characterEnds.end(), start);
        const qsizetype count
            = std::upper_bound(pieceCharacters, characterEnds.end(), pieceEnd) - pieceCharacters;
        auto charactersTo = [&](qsizetype k) { return pieceCharacters[k - 1] - start; };
        const qsizetype fittingCharacters = std::max<qsizetype>(1,
            widestFitting(
                count, [&](qsizetype k) { return fits(text.mid(start, charactersTo(k))); }, charactersCut));
        if (fittingCharacters < count) {
            lines << text.mid(start, charactersTo(fittingCharacters));
            start += charactersTo(fittingCharacters);
            ++trailing;
            charactersCut = fittingCharacters;
            continue;
        }

        // The heads before each space, then the whole line.
        const qsizetype taken = widestFitting(cuts + 1,
            [&](qsizetype k) { return fits(head(k <= cuts ? cutAt(k - 1) : ownLength + trailing)); });
        if (taken == cuts + 1) {
            lines << head(ownLength + trailing);
            return lines;
        }
        const qsizetype at = cutAt(std::max<qsizetype>(taken, 1) - 1);
        lines << head(at);
        // Cut among the trailing spaces, or before nothing but blanks: nothing is left to draw.
        if (at >= ownLength || start + at + 1 > lastSolid)
            return lines;
        start += at + 1;
        ++trailing;
    }
}

ReceiptBuilder::ReceiptBuilder(ReceiptLayout layout)
    : shape(std::move(layout))
    , font(shape.tableFont)
    , bottom(shape.tableTop * 100)
    , line(shape.tableTop)
{
}

int ReceiptBuilder::right() const
{
    const int pixels = std::accumulate(shape.columnWidths.begin(), shape.columnWidths.end(), 0);
    return tableX() + int(pixelsToMm(pixels));
}

std::array<int, 4> ReceiptBuilder::columnStarts() const
{
    std::array<int, 4> starts {};
    double x = tableX();
    for (int col = 0; col < 4; ++col) {
        starts[col] = int(x);
        x = starts[col] + pixelsToMm(shape.columnWidths[col]);
    }
    return starts;
}

void ReceiptBuilder::buildReceipt(const std::optional<std::vector<ReceiptItem>>& items,
    const QString& dateText, const QString& secondLine, const QString& titleOverride)
{
    page.clear();
    page.addPage();
    page.setPageSizeMm(shape.pageWidth, workingHeightMm);
    drawHeadText(shape.chinese, shape.chinese.text);
    drawHeadText(shape.english, shape.english.text);
    drawHeadText(shape.title, titleOverride.isEmpty() ? shape.title.text : titleOverride);

    font = shape.tableFont;
    bottom = tableY() * 100;
    if (items)
        drawItemTable(*items);

    font = PrintDocument::pointFont(shape.tableFont, linePoints);
    textAt(tableX(), tableY() - dateLineAbove, QStringLiteral("日期: ") + dateText);
    textAt(tableX(), tableY() - secondLineAbove, secondLine);
    line = bottom / 100;
}

void ReceiptBuilder::drawHeadText(const ReceiptHeadText& head, const QString& text)
{
    if (head.top > 0)
        page.drawTextMm(0, QPointF(head.left, head.top), text, head.font, head.colour);
}

void ReceiptBuilder::drawItemTable(const std::vector<ReceiptItem>& items)
{
    QList<QStringList> rows { { tableHeader[0], tableHeader[1], tableHeader[2], tableHeader[3] } };
    for (const ReceiptItem& item : items) {
        const QStringList names = itemNameLines(item.name, shape.charCount);
        rows.append({ item.number, names.first(), item.quantity, item.amount });
        for (qsizetype i = 1; i < names.size(); ++i)
            rows.append({ QString(), names[i], QString(), QString() });
    }

    const double rowMm = pixelsToMm(shape.tableHeight);
    const int lastRow = int(rows.size()) - 1;
    for (int row = 0; row <= lastRow; ++row) {
        double left = tableX();
        const double top = tableY() + row * rowMm;
        for (int col = 0; col <= lastItemColumn; ++col) {
            const double width = pixelsToMm(shape.columnWidths[col]);
            drawCell(QRectF(left, top, width, rowMm), col, row, lastRow, rows[row][col]);
            left += width;
        }
    }
    bottom = int(std::lround((tableY() + rows.size() * rowMm) * 100));
}

void ReceiptBuilder::drawCell(const QRectF& boxMm, int col, int row, int lastRow, const QString& text)
{
    if (boxMm.width() < narrowestCellMm)
        return;
    const QRectF inner = boxMm.adjusted(cellInsetMm, cellInsetMm, -cellInsetMm, -cellInsetMm);
    const Qt::Alignment alignment
        = col < 2 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter;
    page.drawTextInBoxMm(0, inner, text, font, alignment, shape.tableColour);
    if (row == 0)
        page.drawLineMm(0, QLineF(boxMm.topLeft(), boxMm.topRight()));
    if (row == lastRow)
        page.drawLineMm(0, QLineF(boxMm.bottomLeft(), boxMm.bottomRight()));
}

void ReceiptBuilder::beginLines()
{
    font = PrintDocument::pointFont(shape.tableFont, linePoints);
    font.setBold(true);
    line = bottom / 100;
}

void ReceiptBuilder::leftLine(const QString& text)
{
    textAt(tableX(), line, text);
}

void ReceiptBuilder::totalLabel(const QString& text)
{
    textAt(right() - totalLabelFromRight, line, text);
}

void ReceiptBuilder::wideTotalLabel(const QString& text)
{
    textAt(right() - wideTotalLabelFromRight, line, text);
}

void ReceiptBuilder::amount(const QString& text)
{
    textEndingAt(right(), line, text);
}

void ReceiptBuilder::rule(int offset)
{
    page.drawLineMm(0, QLineF(tableX(), line + offset, right(), line + offset));
}

void ReceiptBuilder::wrappedLine(const QString& text)
{
    for (const QString& piece : wrappedTextLines(text, font, right() - wrapMarginFromRight)) {
        leftLine(piece);
        moveDown(wrappedLineStep);
    }
}

void ReceiptBuilder::textAt(int x, int y, const QString& text)
{
    page.drawTextMm(0, QPointF(x, y), text, font, shape.tableColour);
}

void ReceiptBuilder::textEndingAt(int x, int y, const QString& text)
{
    textAt(x - PrintDocument::textWidthMm(text, font), y, text);
}

void ReceiptBuilder::endLines()
{
    font.setBold(false);
    moveDown(afterLines);
}

void ReceiptBuilder::foot()
{
    if (shape.footLeft <= 0)
        return;
    for (const QString& footLine : shape.footLines) {
        page.drawTextMm(0, QPointF(shape.footLeft, line), footLine, shape.footFont, shape.footColour);
        moveDown(footLineStep);
    }
}

void ReceiptBuilder::finish()
{
    page.setPageSizeMm(shape.pageWidth, line + pageEndBelowLastLine);
}

PrintDocument ReceiptBuilder::printedPage() const
{
    PrintDocument printed = page;
    if (shape.a4)
        printed.setPageSize(QPageSize(QPageSize::A4));
    return printed;
}

bool ReceiptBuilder::print(QString* error) const
{
    return printedPage().printTo(shape.printer, error);
}

bool ReceiptBuilder::writePdf(const QString& path, QString* error) const
{
    return printedPage().writePdf(path, 1, 1, error);
}

bool printReceiptCopies(int copies, const std::function<void(ReceiptBuilder&)>& draw, QString* error)
{
    for (int copy = 0; copy < copies; ++copy) {
        ReceiptBuilder receipt(loadReceiptLayout());
        draw(receipt);
        if (!receipt.print(error))
            return false;
    }
    return true;
}

void printReceiptsTold(int copies, const std::function<void(ReceiptBuilder&)>& draw, QWidget* owner)
{
    QString error;
    if (!printReceiptCopies(copies, draw, &error))
        warningBox(error, owner);
}

void drawSampleReceipt(ReceiptBuilder& receipt)
{
    receipt.buildReceipt(
        std::vector<ReceiptItem> { { "0001", "123456789012345678901234567890", "1", "4000" } },
        QStringLiteral("20/12/2002 13:59"), QStringLiteral("銷售編號: 123456"), QString());
    receipt.beginLines();
    receipt.moveDown(5);
    auto totalsLine = [&receipt](const QString& left, const QString& label, const QString& amount) {
        receipt.leftLine(left);
        receipt.totalLabel(label);
        receipt.amount(amount);
    };
    totalsLine(QStringLiteral("客戶: 陳美玲"), QStringLiteral("應收:"), QStringLiteral("4000.00"));
    receipt.moveDown(5);
    totalsLine(QStringLiteral("付款方式: 現金"), QStringLiteral("收取:"), QStringLiteral("5000.00"));
    receipt.moveDown(5);
    totalsLine(QStringLiteral("經手人: 李小芬"), QStringLiteral("找贖:"), QStringLiteral("1000.00"));
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}
