#include "ui/SpreadsheetTransfer.h"

#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/CsvText.h"
#include "platform/StringGrid.h"
#include "support/DatabaseWindowTest.h"
#include "support/FileContents.h"
#include "support/ScriptedFileDialogs.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"
#include "ui/TKesExcel.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Identifier column, code, name, amount.
void fillGrid(StringGrid& grid, int rows)
{
    grid.setColCount(4);
    grid.setRowCount(rows + 1);
    const QStringList caption { "ID", "編號", "姓名", "金額" };
    for (int col = 0; col < 4; ++col)
        grid.setCell(col, 0, caption[col]);
    for (int row = 1; row <= rows; ++row) {
        grid.setCell(0, row, QString::number(70 + row));
        grid.setCell(1, row, QStringLiteral("A00%1").arg(row));
        grid.setCell(2, row, QStringLiteral("客%1").arg(row));
        grid.setCell(3, row, QStringLiteral("%1.50").arg(row * 100));
    }
}

} // namespace

class SheetExport : public WindowTest {
protected:
    void exportTo(const StringGrid& grid, SheetColumns columns, const QString& path)
    {
        ScriptedFileDialogs files;
        files.pick(path);
        exportGridToSheet(grid, columns, nullptr);
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests()[0].kind, FileDialogKind::Save);
        EXPECT_EQ(files.requests()[0].filter, "Excel File (*.xls)");
    }
    TempFolder folder;
};

TEST_F(SheetExport, ListLeavesOutTheIdentifierAndReportsWriteEveryColumn)
{
    StringGrid grid;
    fillGrid(grid, 2);
    const QString list = folder.file("list.xls");
    dialogs.confirm(false, "2資料已成功輸出到" + list + ", 開啟嗎?");
    exportTo(grid, SheetColumns::WithoutIdentifier, list);
    {
        TKesExcel sheet(list);
        EXPECT_EQ(sheet.getCellText(1, 1), QString("編號"));
        EXPECT_EQ(sheet.getCellText(3, 2), QString("100.50"));
        EXPECT_EQ(sheet.getCellText(2, 3), QString("客2"));
        EXPECT_EQ(sheet.getCellText(4, 2), QString());
    }
    const QString report = folder.file("report.xls");
    dialogs.confirm(true);
    exportTo(grid, SheetColumns::All, report);
    EXPECT_EQ(openedUrls, QList<QUrl> { QUrl::fromLocalFile(report) });
    TKesExcel sheet(report);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("ID"));
    EXPECT_EQ(sheet.getCellText(1, 2), QString("71"));
    EXPECT_EQ(sheet.getCellText(4, 3), QString("200.50"));
}

TEST_F(SheetExport, CaptionOnlyGridAndRefusals)
{
    StringGrid grid;
    fillGrid(grid, 0);
    const QString path = folder.file("empty.xls");
    dialogs.confirm(false, "0資料已成功輸出到" + path + ", 開啟嗎?");
    exportTo(grid, SheetColumns::WithoutIdentifier, path);
    EXPECT_EQ(TKesExcel(path).getCellText(3, 1), QString("金額"));

    dialogs.confirm(false, "檔案存在, 取代它嗎?");
    exportTo(grid, SheetColumns::WithoutIdentifier, path);
    dialogs.warning(false);
    exportTo(grid, SheetColumns::WithoutIdentifier, folder.file("gone/x.xls"));
    EXPECT_FALSE(dialogs.said().last().contains("成功"));

    fillGrid(grid, 65536);
    dialogs.warning(false,
        "資料有 65,537 行, .xls 檔案最多只能存 65,536 行. 沒有輸出任何資料, 請在列印預覽用「輸出」存成 .csv "
        "檔案.");
    exportTo(grid, SheetColumns::WithoutIdentifier, folder.file("long.xls"));
    EXPECT_FALSE(QFile::exists(folder.file("long.xls")));
}

// A name typed with ".csv" gets comma-separated UTF-8 text with the cells as shown (as the print
// preview writes it), which the spreadsheet reads back by that name; ".xlsx" gets the XML workbook;
// a name of any other type is refused and nothing is written.
TEST_F(SheetExport, TheFileIsWhatItsNameSays)
{
    StringGrid grid;
    fillGrid(grid, 2);
    grid.setCell(2, 1, QStringLiteral("陳, \"大文\""));
    grid.setCell(2, 2, QStringLiteral("=1+1"));
    const QList<QStringList> shown { { "編號", "姓名", "金額" }, { "A001", "陳, \"大文\"", "100.50" },
        { "A002", "'=1+1", "200.50" } };

    const QString list = folder.file("list.csv");
    dialogs.confirm(false, "2資料已成功輸出到" + list + ", 開啟嗎?");
    exportTo(grid, SheetColumns::WithoutIdentifier, list);
    const QByteArray bytes = readFileBytes(list);
    EXPECT_EQ(parseCsv(QString::fromUtf8(bytes)), shown);
    EXPECT_TRUE(bytes.startsWith("編號,姓名,金額\r\n")) << "text, not a workbook";
    {
        TKesExcel sheet(list);
        EXPECT_EQ(sheet.getCellText(2, 2), QString("陳, \"大文\""));
        EXPECT_EQ(sheet.getCellText(3, 3), QString("200.50"));
    }

    const QString report = folder.file("report.CSV");
    dialogs.confirm(false, "2資料已成功輸出到" + report + ", 開啟嗎?");
    exportTo(grid, SheetColumns::All, report);
    const QList<QStringList> written = parseCsv(QString::fromUtf8(readFileBytes(report)));
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], (QStringList { "ID", "編號", "姓名", "金額" }));
    EXPECT_EQ(written[2], (QStringList { "72", "A002", "'=1+1", "200.50" }));

    const QString workbook = folder.file("list.xlsx");
    dialogs.confirm(false, "2資料已成功輸出到" + workbook + ", 開啟嗎?");
    exportTo(grid, SheetColumns::WithoutIdentifier, workbook);
    EXPECT_TRUE(readFileBytes(workbook).startsWith("PK"));
    EXPECT_EQ(TKesExcel(workbook).getCellText(1, 3), QString("A002"));

    for (const char* name : { "list.txt", "list.htm", "list.xls.bak" }) {
        dialogs.warning(false, "不支援的檔案類型, 請用 .xls, .xlsx 或 .csv.");
        exportTo(grid, SheetColumns::WithoutIdentifier, folder.file(name));
        EXPECT_FALSE(QFile::exists(folder.file(name))) << name;
    }
}

// Imports rows whose column A is a code and column B a number into the paper table, which serves
// here as any table; the code "DUP" stands for a number already taken.
class SheetImport : public DatabaseWindowTest {
protected:
    QString sheetWith(const QList<QStringList>& rows)
    {
        const QString path = folder.file("import.xls");
        TKesExcel excel { QString() };
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                excel.setCell(c + 1, r + 1, rows[r][c]);
        EXPECT_TRUE(excel.save(path));
        return path;
    }

    bool importFrom(const QString& path)
    {
        ScriptedFileDialogs files;
        files.pick(path);
        const bool imported = importRowsFromSheet(
            [](TKesExcel& sheet, int row) -> QString {
                const QString code = *sheet.getCellText(1, row);
                if (code == "DUP")
                    return "貨品編號 '" + code + "' 己存在, 不能輸入.";
                PrintPreviewSetup record;
                record.pageSize = int1(sheet.getCellText(2, row)->toInt());
                insert(record);
                return {};
            },
            [this] { ++refreshed; }, nullptr);
        EXPECT_EQ(files.requests().value(0).kind, FileDialogKind::Open);
        return imported;
    }

    int storedRows()
    {
        dbCursor<PrintPreviewSetup> rows(&mainDatabase);
        return rows.select();
    }

    int refreshed = 0;
};

TEST_F(SheetImport, RowsUntilAnEmptyFirstCellAreCommitted)
{
    const QString path
        = sheetWith({ { "編號", "數" }, { "A1", "3" }, { "A2", "4" }, { "", "9" }, { "A4", "5" } });
    dialogs.info("2資料已成功由" + path + "輸入.");
    EXPECT_TRUE(importFrom(path));
    EXPECT_EQ(refreshed, 1);
    mainDatabase.rollback();
    EXPECT_EQ(storedRows(), 2);
}

TEST_F(SheetImport, ATakenNumberRollsBackEveryRow)
{
    const QString path = sheetWith({ { "編號", "數" }, { "A1", "3" }, { "DUP", "4" } });
    dialogs.info("貨品編號 'DUP' 己存在, 不能輸入.");
    EXPECT_FALSE(importFrom(path));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(refreshed, 0);
}

TEST_F(SheetImport, OnlySpreadsheetsAreRead)
{
    const QByteArray workbook = readFileBytes(sheetWith({ { "編號", "數" }, { "A1", "3" }, { "A2", "4" } }));
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "Line " + QByteArray::number(i) + ", of a letter, not a sheet\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : { Case { "noise.xls", noise }, Case { "letter.xls", text },
             Case { "letter.txt", text }, Case { "cut.xls", workbook.left(workbook.size() / 2) },
             Case { "broken.xlsx", "PK\x03\x04garbage" }, Case { "binary.csv", noise } }) {
        const QString path = folder.file(c.name);
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        dialogs.warning(false, "無法讀取檔案 " + path);
        EXPECT_FALSE(importFrom(path)) << c.name;
        EXPECT_EQ(storedRows(), 0) << c.name;
    }
    EXPECT_EQ(refreshed, 0);
}
