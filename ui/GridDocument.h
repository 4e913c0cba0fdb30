#pragma once

#include <QByteArray>

class StringGrid;

// The grid's rows (column 0 left out, as its other exports do) as a flat OpenDocument text for the
// word processor to convert: one table on A4 paper, columns as wide relative to each other as in
// the grid, row 0 bold, right-aligned columns right-aligned below it.
QByteArray gridAsFlatDocument(const StringGrid& grid);
