#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <functional>

class PrintDocument;

// What the grid printer reads of a grid: texts by column and row, its column widths and row height
// in pixels, and its leading fixed rows.
struct PrintGrid {
    int colCount = 0;
    int rowCount = 0;
    int fixedRows = 0;
    int rowHeight = 24;
    QFont font;
    std::function<QString(int col, int row)> cell;
    std::function<int(int col)> colWidth;
};

struct GridPrintOptions {
    // Columns up to lastCol are text (left-aligned), later ones numbers (right-aligned); -1 makes
    // every column text.
    int lastCol = -1;
    bool gridLines = false;
    // Every cell centred; a text too wide for its cell is cut at its end with "…".
    bool centreCells = false;
    // Room kept free above the bottom margin on every page.
    double footerBand = 16;
};

// Continuation pages start this far from the paper's top.
constexpr double gridContinuationTopMm = 15.0;
// The grid keeps this much room above the bottom margin.
constexpr double gridBottomMarginMm = 5.0;

// Lays the grid out from `at` on the document's last page (a first page is added to an empty
// document), adding pages as it needs; the fixed rows are repeated at the top of every further
// page. Column 0 is left out while narrower than 5 pixels. Returns the number of pages used.
int printGridToDocument(
    PrintDocument& document, const PrintGrid& grid, QPointF at, const GridPrintOptions& options);
