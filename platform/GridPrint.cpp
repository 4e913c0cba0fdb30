#include "platform/GridPrint.h"

#include "platform/PrintDocument.h"

#include <QFontMetricsF>
#include <algorithm>
#include <vector>

namespace {

constexpr double cellPadding = 3;

// The printed columns as left edges and widths; a hidden identifier column prints at width 0.
struct ColumnLayout {
    std::vector<double> left;
    std::vector<double> width;
};

ColumnLayout layoutColumns(const PrintGrid& grid, double x)
{
    ColumnLayout layout;
    for (int c = 0; c < grid.colCount; ++c) {
        int width = grid.colWidth(c);
        if (c == 0 && width < 5)
            width = 0;
        layout.left.push_back(x);
        layout.width.push_back(width);
        x += width;
    }
    return layout;
}

Qt::Alignment cellAlignment(int col, const GridPrintOptions& options)
{
    if (options.centreCells)
        return Qt::AlignCenter;
    if (col <= options.lastCol)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

void printRow(PrintDocument& document, int page, double y, const PrintGrid& grid, int row,
    const ColumnLayout& columns, const GridPrintOptions& options)
{
    for (int c = 0; c < grid.colCount; ++c) {
        if (columns.width[c] <= 0)
            continue;
        const QRectF box(columns.left[c], y, columns.width[c], grid.rowHeight);
        if (options.gridLines)
            document.drawRect(page, box);
        const QRectF textBox = box.adjusted(cellPadding, 0, -cellPadding, 0);
        QString text = grid.cell(c, row);
        // Centred and clipped, a text too wide would lose both ends: it keeps its beginning.
        if (options.centreCells)
            text = QFontMetricsF(PrintDocument::pageFont(grid.font))
                       .elidedText(text, Qt::ElideRight, textBox.width());
        document.drawTextInBox(page, textBox, text, grid.font, cellAlignment(c, options));
    }
}

} // namespace

int printGridToDocument(
    PrintDocument& document, const PrintGrid& grid, QPointF at, const GridPrintOptions& options)
{
    GridPrintOptions resolved = options;
    if (resolved.lastCol == -1)
        resolved.lastCol = grid.colCount - 1;
    const ColumnLayout columns = layoutColumns(grid, at.x());
    const double cutOff
        = document.bottomLimit() - options.footerBand - PrintDocument::mmToPixels(gridBottomMarginMm);
    const int fixedRows = std::min(grid.fixedRows, grid.rowCount);

    int page = document.pageCount() == 0 ? document.addPage() : document.pageCount() - 1;
    const int firstPage = page;
    double y = at.y();
    bool pageHasDataRow = false;
    for (int row = 0; row < grid.rowCount; ++row) {
        // A page always takes at least one data row, so a row taller than the page cannot stop
        // the layout.
        if (y + grid.rowHeight > cutOff && pageHasDataRow) {
            page = document.addPage();
            y = PrintDocument::mmToPixels(gridContinuationTopMm);
            pageHasDataRow = false;
            for (int fixed = 0; fixed < fixedRows; ++fixed) {
                printRow(document, page, y, grid, fixed, columns, resolved);
                y += grid.rowHeight;
            }
        }
        printRow(document, page, y, grid, row, columns, resolved);
        y += grid.rowHeight;
        pageHasDataRow = row >= fixedRows;
    }
    return page - firstPage + 1;
}
