#include "ui/SpreadsheetTransfer.h"

#include "data/KesraDatabase.h"
#include "platform/GridRows.h"
#include "platform/ShellOpen.h"
#include "platform/StringGrid.h"
#include "platform/WaitCursor.h"
#include "ui/ConvertedFile.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/TKesExcel.h"

#include <QFileInfo>

const SheetExportTexts chineseExportTexts { QStringLiteral("沒有資料."),
    QStringLiteral("檔案存在, 取代它嗎?"), QStringLiteral("%1資料已成功輸出到%2, 開啟嗎?"),
    QStringLiteral("不支援的檔案類型, 請用 .xls, .xlsx 或 .csv.") };
const SheetExportTexts englishExportTexts { QStringLiteral("No record."),
    QStringLiteral("Filename exists, replace it?"),
    QStringLiteral("%1 records have been exported to %2, open it?"),
    QStringLiteral("Unsupported file type, please use .xls, .xlsx or .csv.") };

namespace {

const QString excelFilter = QStringLiteral("Excel File (*.xls)");

enum class SheetFileType { Workbook, Csv, Unsupported };

SheetFileType sheetFileTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        return SheetFileType::Workbook;
    return suffix == QLatin1String("csv") ? SheetFileType::Csv : SheetFileType::Unsupported;
}

// The export's columns as comma-separated text: the grid's rows through the grids' own writer, which
// leaves out each row's first text (column 0); a report's column 0 is written, so its rows go in
// behind an empty text.
bool writeCsvFile(const StringGrid& grid, SheetColumns columns, const QString& fileName, QString* error)
{
    QList<QStringList> rows;
    rows.reserve(grid.rowCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList& cells = rows.emplaceBack();
        if (columns == SheetColumns::All)
            cells << QString();
        for (int col = 0; col < grid.colCount(); ++col)
            cells << grid.cells(col, row);
    }
    return writeUtf8File(fileName, gridRowsCsv(rows, StringGrid::FormulaCells::MarkedAsText))
        || failWith(error, QStringLiteral("無法寫入檔案 ") + fileName);
}

// The export's columns in a new workbook, cell by cell as typed text.
bool writeWorkbook(const StringGrid& grid, SheetColumns columns, const QString& fileName, QString* error)
{
    try {
        // A new workbook: the existing file is replaced only when the new one is complete.
        TKesExcel excel { QString() };
        const int firstColumn = columns == SheetColumns::All ? 0 : 1;
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int col = firstColumn; col < grid.colCount(); ++col)
                excel.setCell(col - firstColumn + 1, row + 1, grid.cells(col, row));
        return excel.save(fileName, error);
    } catch (const TKesExcelError& e) {
        return failWith(error, e.message());
    }
}

} // namespace

void exportGridToSheet(
    const StringGrid& grid, SheetColumns columns, QWidget* owner, const SheetExportTexts& texts)
{
    if (grid.rowCount() == 0) {
        infoBox(texts.noRows, owner);
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = excelFilter;
    request.defaultSuffix = QStringLiteral("xls");
    const std::optional<QString> chosen = askFileName(request, owner);
    if (!chosen)
        return;
    const QString fileName = *chosen;
    const SheetFileType type = sheetFileTypeOf(fileName);
    if (type == SheetFileType::Unsupported) {
        warningBox(texts.unsupportedType, owner);
        return;
    }
    if (QFileInfo::exists(fileName) && !confirmBox(texts.replaceFile, owner))
        return;

    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        saved = type == SheetFileType::Csv ? writeCsvFile(grid, columns, fileName, &error)
                                           : writeWorkbook(grid, columns, fileName, &error);
    }
    if (!saved) {
        warningBox(error, owner);
        return;
    }
    if (confirmBox(texts.exported.arg(QString::number(grid.rowCount() - 1), fileName), owner))
        openLocalFile(fileName);
}

bool importRowsFromSheet(
    const SheetRowImport& importRow, const std::function<void()>& refresh, QWidget* owner)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = excelFilter;
    const std::optional<QString> chosen = askFileName(request, owner);
    if (!chosen)
        return false;
    const QString fileName = *chosen;

    WaitCursor wait;
    std::optional<TKesExcel> excel;
    try {
        excel.emplace(fileName);
    } catch (const TKesExcelError& e) {
        wait.restore();
        warningBox(e.message(), owner);
        return false;
    }
    // Calc could not read the file, so the wrapper holds a new empty workbook instead.
    if (excel->fileName().isEmpty()) {
        wait.restore();
        warningBox(QStringLiteral("無法讀取檔案 ") + fileName, owner);
        return false;
    }

    int taken = 0;
    try {
        for (int row = 2;; ++row) {
            const std::optional<QString> key = excel->getCellText(1, row);
            if (!key) {
                mainDatabase.rollback();
                wait.restore();
                warningBox(QStringLiteral("無法讀取檔案 ") + fileName, owner);
                return false;
            }
            if (key->isEmpty())
                break;
            const QString refusal = importRow(*excel, row);
            if (!refusal.isEmpty()) {
                mainDatabase.rollback();
                wait.restore();
                infoBox(refusal, owner);
                return false;
            }
            ++taken;
        }
    } catch (...) {
        mainDatabase.rollback();
        throw;
    }
    mainDatabase.commit();
    if (refresh)
        refresh();
    wait.restore();
    infoBox(
        QString::number(taken) + QStringLiteral("資料已成功由") + fileName + QStringLiteral("輸入."), owner);
    return true;
}
