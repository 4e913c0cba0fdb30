#pragma once

#include <QString>
#include <functional>

class QWidget;
class StringGrid;
class TKesExcel;

// Which grid columns an export writes: list windows leave out the hidden identifier column 0
// (grid column 1 becomes sheet column A), report windows write every column from 0.
enum class SheetColumns { WithoutIdentifier, All };

// The messages of an export. The windows speak Chinese; the member report speaks English.
struct SheetExportTexts {
    // A grid without data rows, where the window refuses to export one.
    QString noRows;
    // The chosen file exists: replace it?
    QString replaceFile;
    // Offers to open the written file: %1 the number of data rows, %2 the file.
    QString exported;
    // The chosen name is of none of the types the export writes.
    QString unsupportedType;
};
extern const SheetExportTexts chineseExportTexts;
extern const SheetExportTexts englishExportTexts;

// The export of every list and report window: asks for an ".xls" file (and whether to replace an
// existing one), writes the grid cell by cell as typed text into a new workbook, and offers to open
// the file. The file is what its name says: a name typed with ".csv" gets the cells as shown in
// comma-separated text, as the print preview writes it; ".xlsx" the XML workbook; any other type is
// refused before anything is written. A failed write is reported and the old file, if any, is kept.
void exportGridToSheet(const StringGrid& grid, SheetColumns columns, QWidget* owner,
    const SheetExportTexts& texts = chineseExportTexts);

// Inserts the record of one sheet row. Returns an empty text, or the message that ends the import
// (a number that is already taken).
using SheetRowImport = std::function<QString(TKesExcel& sheet, int row)>;

// The import of the member, service and product lists: asks for a file, reads rows from 2 until
// column A is empty and hands each to importRow, then commits, calls refresh and reports the
// count. A file that cannot be read, a failed cell read or a refused row rolls back every row
// taken. True when rows were committed.
bool importRowsFromSheet(
    const SheetRowImport& importRow, const std::function<void()>& refresh, QWidget* owner);
