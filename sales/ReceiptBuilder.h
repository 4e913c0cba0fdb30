#pragma once

#include "platform/PrintDocument.h"
#include "sales/ReceiptLayout.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class StringGrid;

// One line of a receipt's item table.
struct ReceiptItem {
    QString number;
    QString name;
    QString quantity;
    QString amount;
};

// The items of a sale's line grid: columns 1 (number), 2 (name), 5 (quantity) and 6 (amount) of
// rows 1 and on.
std::vector<ReceiptItem> receiptItemsOf(const StringGrid& grid);

// The table rows of an item name: wrapped after `charCount` display columns at the space right
// after them, else at the last space within them (each such space dropped), else cut before the
// character that would pass them.
QStringList itemNameLines(const QString& name, int charCount);

// The lines of a left-hand text wrapped at spaces to `limitMm` in `font`: each the longest head of
// the text left that fits up to a space (the space dropped), or all of it when it fits whole; a
// piece without a space too wide for a line (Chinese text, a long word) is cut between characters,
// each line taking as many as fit (at least one). The text after a cut is carried on with a space
// after it, as many as lines were cut, so a short last line may end in blanks.
QStringList wrappedTextLines(const QString& text, const QFont& font, int limitMm);

// Draws one POS receipt in whole millimetres from the paper's top-left corner, on a page as wide as
// the layout's page width, and prints it. Every receipt of the program is drawn through this class:
// the head by buildReceipt, then the caller's own lines with the steps below, then the foot.
//
//   ReceiptBuilder receipt(loadReceiptLayout());
//   receipt.buildReceipt(std::nullopt, dateTimeText(when), "單次消費編號: 12", QString());
//   receipt.beginLines();                   // bold, 10 points; y := the table's bottom
//   receipt.leftLine("會員編號: A001 名稱: 陳大文");
//   receipt.moveDown(10);
//   receipt.rule(-2);
//   receipt.wrappedLine("消費類型: 面部護理");  // moves down 5 mm per line itself
//   receipt.totalLabel("應收:");
//   receipt.amount("100.00");
//   receipt.endLines();                     // normal weight; y += 10
//   receipt.foot();
//   receipt.finish();                       // the page becomes page width x (y + 5) mm
//   receipt.print(&error);
//
// n copies: printReceiptCopies(n, draw) runs the whole sequence n times, one print job each.
// Tests read a receipt back with writePdf and PdfText (words with their boxes in page pixels).
class ReceiptBuilder {
public:
    // The working page while drawing: page width x this, in millimetres.
    static constexpr double workingHeightMm = 600;

    explicit ReceiptBuilder(ReceiptLayout layout);

    // The head on a cleared page: the shop names and the title (titleOverride when not empty, else
    // the layout's) where their tops are above 0; the item table at (tableX, tableY) when items are
    // given (an empty list draws the header row alone); "日期: " + dateText 12 mm and secondLine
    // 8 mm above the table, in the table font at 10 points.
    void buildReceipt(const std::optional<std::vector<ReceiptItem>>& items, const QString& dateText,
        const QString& secondLine, const QString& titleOverride);

    // The layout's table left, mm: the table and every left-hand line start here.
    int tableX() const { return shape.tableLeft; }
    // The layout's table top, mm.
    int tableY() const { return shape.tableTop; }
    // The bottom edge of the item table's last row, hundredths of a millimetre; tableY * 100
    // without an item table.
    int tableBottom() const { return bottom; }
    // The right edge R: tableX + the four column widths in mm, the fraction dropped.
    int right() const;
    // The column starts x0..x3 of the item table, mm, each the fraction dropped.
    std::array<int, 4> columnStarts() const;

    // The current line, mm from the top.
    int y() const { return line; }
    // Moves the current line down (up for a negative mm).
    void moveDown(int mm) { line += mm; }

    // The steps from here to endLines draw in the lines' font: the table font at 10 points, bold
    // between beginLines and endLines, in the table's colour.
    // Starts the caller's lines: bold; y := tableBottom / 100.
    void beginLines();
    // The text at (tableX, y).
    void leftLine(const QString& text);
    // The text at (R - 26, y).
    void totalLabel(const QString& text);
    // The text at (R - 40, y), for labels too long for totalLabel.
    void wideTotalLabel(const QString& text);
    // The text ending at R on line y.
    void amount(const QString& text);
    // A rule from tableX to R at y + offset.
    void rule(int offset);
    // The text as left lines wrapped to R - 5 mm (see wrappedTextLines), y += 5 after each.
    void wrappedLine(const QString& text);
    // The text with its left edge at (x, y).
    void textAt(int x, int y, const QString& text);
    // The text ending at x on line y (its width in whole mm taken from x).
    void textEndingAt(int x, int y, const QString& text);
    // Ends the caller's lines: normal weight; y += 10.
    void endLines();
    // The foot lines in the foot font at (footLeft, y), y += 4 after each; nothing when footLeft
    // is 0 or less.
    void foot();
    // The final page: page width x (y + 5) mm.
    void finish();

    // Prints the page to the layout's printer (the default printer when it has none or the system
    // no longer has it), on A4 paper when the layout says so, without a dialog. False with the
    // reason in error when it could not be printed.
    [[nodiscard]] bool print(QString* error = nullptr) const;
    // Writes the page as a PDF file, on the paper print would use.
    [[nodiscard]] bool writePdf(const QString& path, QString* error = nullptr) const;
    // The page as drawn so far (for a preview).
    const PrintDocument& document() const { return page; }
    // The page on the paper print uses.
    PrintDocument printedPage() const;

private:
    void drawHeadText(const ReceiptHeadText& head, const QString& text);
    void drawItemTable(const std::vector<ReceiptItem>& items);
    void drawCell(const QRectF& boxMm, int col, int row, int lastRow, const QString& text);

    ReceiptLayout shape;
    PrintDocument page;
    QFont font;
    int bottom = 0;
    int line = 0;
};

// Prints `copies` receipts (none when copies < 1): for each, a fresh builder on the stored layout
// is drawn by `draw` (buildReceipt through finish) and printed as its own job. Stops at the first
// failed job: false with the reason in error.
[[nodiscard]] bool printReceiptCopies(
    int copies, const std::function<void(ReceiptBuilder&)>& draw, QString* error = nullptr);
// printReceiptCopies for a window: a failed job is told over `owner` (what the receipt is for stays
// as it is; the receipt can be printed again).
void printReceiptsTold(int copies, const std::function<void(ReceiptBuilder&)>& draw, QWidget* owner);

// The sample receipt of the layout window: one item, fixed date, number, customer and amounts.
void drawSampleReceipt(ReceiptBuilder& receipt);
