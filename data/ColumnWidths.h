#pragma once

#include <QList>
#include <map>

// Saved grid column widths (ColWidth rows), by grid type. The functions work in the open
// transaction of the current database and never commit.

// The stored width of each column of grid `type`, by column index.
std::map<int, int> storedColumnWidths(int type);

// The widths a grid of `type` opens with: `designed` (one width per column) with each stored
// column's width in its place. A stored column beyond the grid's columns is ignored; every column
// without a stored row gets one with its designed width.
QList<int> restoreColumnWidths(int type, const QList<int>& designed);

// Writes the grid's current widths into the stored rows of `type` and returns how many rows were
// written; a grid without stored rows writes nothing. The caller commits when any was written.
int storeColumnWidths(int type, const QList<int>& widths);
