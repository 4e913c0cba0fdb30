#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Rows of cell texts, rows[row][column]; rows may be shorter than others.
using SheetCells = std::vector<std::vector<QString>>;

// The cells as one sheet of a flat OpenDocument spreadsheet, for Calc to convert into a workbook.
// A cell becomes a number only where a number format shows it exactly as its text reads: a plain
// decimal number ("12", "-0.50", "1,234.50"; at most 15 digits, no leading zero, no "-0") or a
// year-first date ("2017/03/01", "2017/3/1"). Every other cell is text, as it stands ("00123",
// "1/2", "1e5", "12:30", "50%", "=1+1"); characters that XML cannot hold are left out.
QByteArray cellsAsFlatSheet(const SheetCells& rows);
