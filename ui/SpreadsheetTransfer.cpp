#include "ui/SpreadsheetTransfer.h"

#include "data/KesraDatabase.h"
#include "platform/ShellOpen.h"
#include "platform/StringGrid.h"
#include "platform/WaitCursor.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/TKesExcel.h"

#include <QFileInfo>

namespace {

const QString excelFilter = QStringLiteral("Excel File (*.xls)");

} // namespace

const SheetExportTexts chineseExportTexts { QStringLiteral("沒有資料."),
    QStringLiteral("檔案存在, 取代它嗎?"), QStringLiteral("%1資料已成功輸出到%2, 開啟嗎?") };
const SheetExportTexts englishExportTexts { QStringLiteral("No record."),
    QStringLiteral("Filename exists, replace it?"),
    QStringLiteral("%1 records have been exported to %2, open it?") };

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
    if (QFileInfo::exists(fileName) && !confirmBox(texts.replaceFile, owner))
        return;

    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        try {
            // A new workbook: the existing file is replaced only when the new one is complete.
            TKesExcel excel { QString() };
            const int firstColumn = columns == SheetColumns::All ? 0 : 1;
            for (int row = 0; row < grid.rowCount(); ++row)
                for (int col = firstColumn; col < grid.colCount(); ++col)
                    excel.setCell(col - firstColumn + 1, row + 1, grid.cells(col, row));
            saved = excel.save(fileName, &error);
        } catch (const TKesExcelError& e) {
            error = e.message();
        }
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
