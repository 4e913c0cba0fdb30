#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// Raised when no workbook can be had at all (the spreadsheet program cannot be started).
class TKesExcelError : public std::runtime_error {
public:
    explicit TKesExcelError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// One spreadsheet file for one export or import. The active sheet's cells are held in memory;
// LibreOffice Calc, run headless, converts the file into UTF-8 comma-separated text, so that a read
// cell gives the text the sheet displays, and writes the saved cells into the file, each a number
// only where the sheet shows it as its text reads and text otherwise (see cellsAsFlatSheet), so
// that every cell reads back as it was set. Columns and rows count from 1; the column comes first.
class TKesExcel {
public:
    // Opens the file as a workbook with its first sheet active; a file that does not exist or cannot
    // be read gives a new empty workbook and an empty fileName(). Only spreadsheets are read, told
    // by their first bytes: a 97-2003 workbook, an XML or OpenDocument workbook, or a ".csv" file of
    // text (UTF-8 or Big5-HKSCS), whose cells read as typed; anything else, and a damaged workbook,
    // cannot be read. Throws TKesExcelError when the spreadsheet program is missing.
    explicit TKesExcel(const QString& fileName);
    TKesExcel(const TKesExcel&) = delete;
    TKesExcel& operator=(const TKesExcel&) = delete;

    // Makes sheet n of the opened file active, when the file has that sheet.
    void activateSheet(int n);
    void setCell(int column, int row, const QString& value);
    // The cell as the sheet displays it, trimmed; empty for an empty cell. No value when there is
    // no workbook to read or the address is not a cell, so that a reading loop can end.
    std::optional<QString> getCellText(int column, int row) const;
    // Writes the workbook: ".xls" (any case) the 97-2003 format, any other name the XML workbook
    // format. The file is written beside the target and renamed over it only when complete.
    // Returns false with the reason in error when nothing was saved, also when the cells do not
    // fit the format (rows, columns or the length of a cell), so that nothing is ever cut.
    bool save(const QString& fileName, QString* error = nullptr);
    // Drops the workbook without saving; a second call does nothing.
    void close();

    QString fileName() const { return m_fileName; }
    bool isWorkbookOpen() const { return workbookOpen; }

private:
    void newWorkbook();
    bool readSheet(int n);
    qsizetype usedColumns() const;
    qsizetype longestCell() const;

    bool workbookOpen = false;
    QString m_fileName;
    // cells[row - 1][column - 1]; rows may be shorter than others.
    std::vector<std::vector<QString>> cells;
};
