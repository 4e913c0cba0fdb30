#pragma once

#include <QRect>
#include <functional>

class QFont;
class QPainter;
class QString;
class QWidget;
class StringGrid;

// What a report window draws over a cell after its text (a rule, say).
using CellOverlay = std::function<void(QPainter&, const QRect& cell, int col, int row)>;

// The look of the grids of the report windows: Courier New of 11 pixels, rows 18 pixels high; row
// 0 filled with the fixed-cell colour; text in black, columns up to `lastCol` left-aligned 1 pixel
// inside the left edge, later ones right-aligned 1 pixel inside the right edge, all vertically
// centred. `lastCol` is read at every paint, so a window changes it by assigning its member.
void useReportGridLook(StringGrid& grid, const int& lastCol, CellOverlay overlay = {});

// The print preview of a report window that heads its grid with a line of its own: `heading` in
// `font` at 14 points, centred at the top, the grid with lines at x 50, y 90.
void previewWithOwnHeading(QWidget* owner, const StringGrid& grid, int lastCol, bool landscape,
    const QString& heading, const QFont& font);
