#include "ui/GridExport.h"

#include "platform/GridPrint.h"
#include "platform/StringGrid.h"
#include "ui/ConvertedFile.h"
#include "ui/GridDocument.h"

#include <QFileInfo>
#include <algorithm>

PrintGrid printGridOf(const StringGrid& grid)
{
    PrintGrid printed;
    printed.colCount = grid.colCount();
    printed.rowCount = grid.rowCount();
    printed.fixedRows = grid.fixedRows();
    printed.rowHeight = grid.rowHeight();
    printed.font = grid.font();
    printed.cell = [&grid](int col, int row) { return grid.cells(col, row); };
    printed.colWidth = [&grid](int col) { return grid.colWidth(col); };
    return printed;
}

ExportType exportTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return ExportType::Xls;
    if (suffix == QLatin1String("csv"))
        return ExportType::Csv;
    if (suffix == QLatin1String("htm"))
        return ExportType::Htm;
    if (suffix == QLatin1String("doc"))
        return ExportType::Doc;
    return ExportType::None;
}

namespace {

// Calc reads the comma-separated rows with the text columns marked as text, so that "00123" or
// "2017/03/01" stay as they are, and the other columns as plain numbers where they are numbers.
QString xlsInputFilter(int textColumns)
{
    QStringList formats;
    for (int col = 1; col <= textColumns; ++col)
        formats << QStringLiteral("%1/2").arg(col);
    return QStringLiteral("CSV:44,34,76,1,%1,3076,false,false,false,false,false,-1,false")
        .arg(formats.join(u'/'));
}

// The length of the longest cell that the exports write (column 0 is left out).
qsizetype longestCell(const StringGrid& grid)
{
    qsizetype longest = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 1; col < grid.colCount(); ++col)
            longest = std::max(longest, grid.cells(col, row).size());
    return longest;
}

} // namespace

bool writeGridFile(
    const StringGrid& grid, const QString& fileName, ExportType type, int lastTextCol, QString* error)
{
    switch (type) {
    case ExportType::Csv:
        return grid.exportCsv(fileName) || failWith(error, QStringLiteral("無法寫入檔案 ") + fileName);
    case ExportType::Htm:
        return grid.exportHtml(fileName) || failWith(error, QStringLiteral("無法寫入檔案 ") + fileName);
    case ExportType::Xls: {
        const QString breach
            = sheetLimitBreach(xlsLimits, grid.rowCount(), grid.colCount() - 1, longestCell(grid));
        if (!breach.isEmpty())
            return failWith(error, breach + QStringLiteral(" 沒有輸出任何資料, 請改用 .csv 檔案."));
        const int textColumns = lastTextCol < 0 ? grid.colCount() - 1 : lastTextCol;
        // Calc is told the column types itself, so the cells go as they stand.
        return convertContentToFile(grid.toCsv(StringGrid::FormulaCells::AsTheyStand).toUtf8(),
            QStringLiteral("table.csv"), xlsInputFilter(textColumns), QStringLiteral("xls:MS Excel 97"),
            fileName, error);
    }
    case ExportType::Doc:
        return convertContentToFile(gridAsFlatDocument(grid), QStringLiteral("table.fodt"), QString(),
            QStringLiteral("doc:MS Word 97"), fileName, error);
    case ExportType::None:
        break;
    }
    return failWith(error, QStringLiteral("不支援的檔案類型: ") + QFileInfo(fileName).fileName());
}
