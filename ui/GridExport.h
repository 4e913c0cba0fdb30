#pragma once

#include <QString>

class StringGrid;
struct PrintGrid;

// What the grid printer reads of a string grid.
PrintGrid printGridOf(const StringGrid& grid);

// The file types of the print preview's export, chosen by the file name's extension whatever
// its case.
enum class ExportType { None, Xls, Csv, Htm, Doc };
ExportType exportTypeOf(const QString& fileName);

// Writes the grid's rows (column 0 left out, as the grid's own exports do) to the file in the
// given type. In ".xls" the columns up to lastTextCol (grid columns, -1: every column) are text
// and later ones numbers where their text is a number. The file is written beside the target and
// renamed over it only when complete. False with the reason in error when nothing was written.
bool writeGridFile(
    const StringGrid& grid, const QString& fileName, ExportType type, int lastTextCol, QString* error);
