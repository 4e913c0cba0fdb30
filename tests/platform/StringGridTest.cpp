#include "platform/StringGrid.h"

#include "platform/CsvText.h"

#include "support/TempFolder.h"
#include "support/UiActions.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list grid as the list windows fill it: hidden id column, a name and an amount column.
struct GridFixture : ::testing::Test {
    StringGrid grid;

    void SetUp() override
    {
        grid.resize(400, 300);
        grid.setColCount(3);
        grid.setColWidth(0, 1);
        grid.setColumnAlignment(2, Qt::AlignRight);
        grid.setCell(0, 0, "ID");
        grid.setCell(1, 0, "名稱");
        grid.setCell(2, 0, "金額");
    }

    void fill(const QList<QStringList>& rows)
    {
        grid.setRowCount(int(rows.size()) + 1);
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < rows[row].size(); ++col)
                grid.setCell(col, row + 1, rows[row][col]);
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int row = 1; row < grid.rowCount(); ++row)
            texts.append(grid.cells(col, row));
        return texts;
    }
};

TEST_F(GridFixture, StartsWithTheCaptionRowOnlyAndClearsBackToIt)
{
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.cells(1, 0), "名稱");
    fill({ { "7", "甲", "10" }, { "8", "乙", "20" } });
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(ui::gridRow(grid, 2), (QStringList { "8", "乙", "20" }));
    EXPECT_EQ(grid.cells(5, 1), "");
    EXPECT_EQ(grid.cells(1, 9), "");
    grid.clearRows();
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cells(2, 0), "金額");
    EXPECT_EQ(grid.selection().top, 0);
}

TEST_F(GridFixture, NewRowsOfAnEmptyGridSelectRowOneAndAShrinkingGridKeepsARow)
{
    EXPECT_EQ(grid.selection().top, 0);
    fill({ { "1", "a", "1" }, { "2", "b", "2" }, { "3", "c", "3" } });
    EXPECT_EQ(grid.selection().top, 1);
    grid.selectRow(3);
    auto rect = grid.selection();
    EXPECT_EQ(rect.top, 3);
    EXPECT_EQ(rect.bottom, 3);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 2);
    grid.setRowCount(3);
    EXPECT_EQ(grid.selection().top, 2);
    grid.selectRow(0); // the caption row cannot be selected
    EXPECT_EQ(grid.selection().top, 2);
}

TEST_F(GridFixture, ColumnsOfWidthOneOrLessAreHiddenAndWidthsRestore)
{
    fill({ { "1", "a", "1" } });
    auto* view = grid.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isColumnHidden(0));
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(0), 1);

    grid.setColumnWidths({ 1, 150, 0 });
    EXPECT_EQ(grid.columnWidths(), (QList<int> { 1, 150, 0 }));
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_EQ(view->columnWidth(1), 150);
    grid.setColWidth(2, 80);
    EXPECT_FALSE(view->isColumnHidden(2));
    EXPECT_EQ(view->columnWidth(2), 80);

    grid.setRowHeight(21);
    EXPECT_EQ(grid.rowHeight(), 21);
    EXPECT_EQ(view->rowHeight(0), 21);
    EXPECT_EQ(grid.columnAlignment(2), Qt::AlignRight);
    EXPECT_EQ(grid.columnAlignment(1), Qt::AlignLeft);
}

// Drags the right border of a column's caption by `dx` pixels, as a user widens a column.
void dragColumnBorder(StringGrid& grid, int col, int dx)
{
    QHeaderView* header = grid.findChild<QTableView*>()->horizontalHeader();
    const int border = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(header->viewport(), QPoint(border + dx / 2, y));
    QTest::mouseMove(header->viewport(), QPoint(border + dx, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + dx, y));
}

TEST_F(GridFixture, ColumnWidthsFollowADragOnlyWhileColumnsAreSizable)
{
    fill({ { "1", "a", "1" } });
    grid.setColWidth(1, 100);
    ui::showWindow(&grid);
    EXPECT_TRUE(grid.columnsSizable());
    dragColumnBorder(grid, 1, 40);
    EXPECT_EQ(grid.colWidth(1), 140);

    grid.setColumnsSizable(false);
    dragColumnBorder(grid, 1, 40);
    EXPECT_EQ(grid.colWidth(1), 140);
    grid.setColWidth(1, 0);
    EXPECT_EQ(grid.colWidth(1), 0) << "the program still sets widths";
}

TEST_F(GridFixture, ClicksDoubleClicksAndEnterReportTheCell)
{
    fill({ { "1", "a", "1" }, { "2", "b", "2" } });
    ui::showWindow(&grid);
    QSignalSpy clicked(&grid, &StringGrid::cellClicked);
    QSignalSpy doubled(&grid, &StringGrid::cellDoubleClicked);
    QSignalSpy entered(&grid, &StringGrid::enterPressed);

    ui::clickCell(grid, 2, 2);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0], (QList<QVariant> { 2, 2 }));
    EXPECT_EQ(grid.selection().top, 2);

    ui::clickCell(grid, 1, 0);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[1], (QList<QVariant> { 1, 0 }));
    EXPECT_EQ(grid.selection().top, 2) << "a caption click leaves the selection";

    ui::doubleClickCell(grid, 1, 1);
    ASSERT_EQ(doubled.size(), 1);
    EXPECT_EQ(doubled[0], (QList<QVariant> { 1, 1 }));

    ui::pressKey(&grid, Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered[0], (QList<QVariant> { 1, 1 }));
}

TEST_F(GridFixture, SingleSelectionKeepsOneRowMultiAndDisjunctSelectionKeepMore)
{
    fill({ { "1", "a", "1" }, { "2", "b", "2" }, { "3", "c", "3" }, { "4", "d", "4" } });
    ui::showWindow(&grid);
    ui::clickCell(grid, 1, 2);
    ui::clickCell(grid, 1, 4, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), QList<int> { 4 });

    grid.setMultiRowSelect(true);
    ui::clickCell(grid, 1, 2);
    ui::clickCell(grid, 1, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedRows(), (QList<int> { 2, 3 }));

    grid.setDisjunctRowSelect(true);
    ui::clickCell(grid, 1, 1);
    ui::clickCell(grid, 1, 3, Qt::ControlModifier);
    ui::clickCell(grid, 1, 4, Qt::ControlModifier);
    ui::clickCell(grid, 1, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), (QList<int> { 1, 4 }));
    EXPECT_TRUE(grid.isRowSelected(4));
    EXPECT_FALSE(grid.isRowSelected(3));
    EXPECT_EQ(grid.selection().top, 1);
    EXPECT_EQ(grid.selection().bottom, 4);
}

TEST_F(GridFixture, DisjunctSelectionStartsWithNoRowMarked)
{
    grid.setDisjunctRowSelect(true);
    fill({ { "1", "a", "1" }, { "2", "b", "2" } });
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    EXPECT_EQ(grid.selection().top, 0);
}

TEST_F(GridFixture, SortsNumbersAsNumbersAndTextsInShopOrderKeepingTheSelectedRecord)
{
    fill({ { "1", "乙", "1,200" }, { "2", "一", "9" }, { "3", "Apple", "-5" }, { "4", "乙", "10" },
        { "5", "", "9" } });
    grid.selectRow(4); // record 4
    grid.sortByColumn(2, true);
    EXPECT_EQ(column(2), (QStringList { "-5", "9", "9", "10", "1,200" }));
    EXPECT_EQ(column(0), (QStringList { "3", "2", "5", "4", "1" })) << "equal keys keep their order";
    EXPECT_EQ(grid.cells(0, grid.selection().top), "4");

    grid.sortByColumn(2, false);
    EXPECT_EQ(column(0), (QStringList { "1", "4", "2", "5", "3" }));

    // Big5 puts 一 (one stroke) before 乙 and Latin letters before both; an empty text first.
    grid.sortByColumn(1, true);
    EXPECT_EQ(column(1), (QStringList { "", "Apple", "一", "乙", "乙" }));
    EXPECT_EQ(column(0).mid(3), (QStringList { "1", "4" }));
    EXPECT_EQ(grid.cells(1, 0), "名稱") << "the caption row stays on top";
}

// A report's total row stays last while the rows above it are sorted.
TEST_F(GridFixture, SortCanKeepTheLastRowWhereItIs)
{
    fill({ { "1", "乙", "30" }, { "2", "甲", "10" }, { "3", "丙", "20" }, { "", "總數:", "60" } });
    grid.selectRow(1);
    grid.sortByColumn(2, true, StringGrid::SortedRows::AllButLast);
    EXPECT_EQ(column(2), (QStringList { "10", "20", "30", "60" }));
    EXPECT_EQ(grid.cells(0, grid.selection().top), "1") << "the selected record moves with its row";
    grid.sortByColumn(2, false, StringGrid::SortedRows::AllButLast);
    EXPECT_EQ(column(2), (QStringList { "30", "20", "10", "60" }));
    grid.sortByColumn(1, true, StringGrid::SortedRows::AllButLast);
    EXPECT_EQ(column(1).last(), "總數:") << "a text column too";

    grid.clearRows();
    grid.sortByColumn(2, true, StringGrid::SortedRows::AllButLast);
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST_F(GridFixture, BulkFillReplacesTheDataRowsAndFitsThemToTheColumns)
{
    fill({ { "1", "舊", "5" }, { "2", "舊", "6" }, { "3", "舊", "7" } });
    grid.setDataRows({ { "8", "甲" }, { "9", "乙", "20", "extra" } });
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(ui::gridRow(grid, 1), (QStringList { "8", "甲", "" }));
    EXPECT_EQ(ui::gridRow(grid, 2), (QStringList { "9", "乙", "20" }));
    EXPECT_EQ(grid.cells(1, 0), "名稱") << "the caption row stays";
    EXPECT_EQ(grid.selectedRows(), QList<int> { 1 }) << "a filled grid has a current row";
    auto* view = grid.findChild<QTableView*>();
    EXPECT_EQ(view->model()->rowCount(), 2) << "the view sees the new rows";
    grid.setDataRows({});
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST_F(GridFixture, ExportsCaptionAndDataRowsWithoutTheIdColumnEscaped)
{
    fill({ { "11", "<b>A&B</b>", "1,000.50" }, { "12", "陳\"大\"文", "2" } });
    QString html = grid.toHtml();
    EXPECT_TRUE(html.contains("<th>名稱</th><th>金額</th>"));
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;A&amp;B&lt;/b&gt;</td><td align=\"right\">1,000.50</td>"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains(">11<"));

    EXPECT_EQ(grid.toCsv(), "名稱,金額\r\n<b>A&B</b>,\"1,000.50\"\r\n\"陳\"\"大\"\"文\",2\r\n");

    TempFolder folder;
    ASSERT_TRUE(grid.exportHtml(folder.file("list.htm")));
    ASSERT_TRUE(grid.exportCsv(folder.file("list.csv")));
    QFile htmlFile(folder.file("list.htm")), csvFile(folder.file("list.csv"));
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(page.contains("charset=\"utf-8\""));
    EXPECT_TRUE(page.contains(html));
    EXPECT_EQ(QString::fromUtf8(csvFile.readAll()), grid.toCsv());
    EXPECT_FALSE(grid.exportCsv(folder.file("missing/list.csv")));
}

TEST_F(GridFixture, ExportsMarkTextThatASpreadsheetCouldTakeForAFormula)
{
    struct Case {
        QString cell;
        bool marked;
    };
    const QList<Case> cases { { "=1+1", true }, { "+1+2", true }, { "-1+2", true }, { "@SUM(A1)", true },
        { "\tx", true }, { "\rx", true }, { "  =x", true }, { "-", true }, { "+5", false }, { "-3", false },
        { "-1,234.50", false }, { "-.5", false }, { "1-2", false }, { "a=b", false }, { "", false } };
    QList<QStringList> rows;
    for (const Case& c : cases)
        rows.append({ "1", c.cell, "0" });
    fill(rows);
    const QString marked = grid.toCsv();
    const QString html = grid.toHtml();
    for (const Case& c : cases) {
        const QString line = csvLine({ c.cell, "0" });
        EXPECT_EQ(marked.contains("\n" + csvLine({ "'" + c.cell, "0" })), c.marked) << c.cell.toStdString();
        EXPECT_EQ(html.contains("@'\"" + QString(">%1</td>").arg(c.cell.toHtmlEscaped())), c.marked)
            << c.cell.toStdString();
        EXPECT_TRUE(grid.toCsv(StringGrid::FormulaCells::AsTheyStand).contains("\n" + line))
            << c.cell.toStdString();
    }
}

TEST_F(GridFixture, TheCellPainterPaintsTheCellsItClaims)
{
    fill({ { "1", "a", "1" }, { "2", "b", "2" } });
    QList<QPair<int, int>> seen;
    grid.setCellPainter([&](QPainter& painter, const QRect& rect, int col, int row) {
        seen.append({ col, row });
        if (row != 2)
            return false;
        painter.fillRect(rect, Qt::red);
        return true;
    });
    ui::showWindow(&grid);
    QImage image = ui::grabToPng(&grid);
    EXPECT_TRUE(seen.contains(qMakePair(1, 0)));
    EXPECT_TRUE(seen.contains(qMakePair(2, 1)));
    auto* view = grid.findChild<QTableView*>();
    QRect row2 = view->visualRect(view->model()->index(1, 1));
    QPoint inGrid = view->viewport()->mapTo(&grid, row2.center());
    EXPECT_EQ(image.pixelColor(inGrid), QColor(Qt::red));
    QRect row1 = view->visualRect(view->model()->index(0, 1));
    EXPECT_NE(image.pixelColor(view->viewport()->mapTo(&grid, row1.center())), QColor(Qt::red));
}

TEST(StringGridFixedColumns, StayInViewWhenTheGridScrollsSideways)
{
    StringGrid grid;
    grid.resize(360, 200);
    grid.setColCount(10);
    grid.setRowCount(40);
    for (int col = 0; col < 10; ++col) {
        grid.setColWidth(col, col == 1 ? 120 : 100);
        for (int row = 0; row < 40; ++row)
            grid.setCell(col, row, QString("%1/%2").arg(col).arg(row));
    }
    grid.setFixedCols(2);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto* view = grid.findChild<QTableView*>(QString(), Qt::FindDirectChildrenOnly);
    auto* fixed = view->findChild<QTableView*>();
    ASSERT_NE(fixed, nullptr);

    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    EXPECT_LT(view->columnViewportPosition(1), 0) << "the grid itself scrolled past the first columns";
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->width(), 220);
    EXPECT_EQ(fixed->columnViewportPosition(0), 0);
    EXPECT_EQ(fixed->columnViewportPosition(1), 100);
    EXPECT_TRUE(fixed->isColumnHidden(2));
    EXPECT_EQ(fixed->rowAt(0), view->rowAt(0)) << "both scroll up and down together";

    // A click on a fixed cell is a click on the grid's cell and selects its row.
    QSignalSpy clicked(&grid, &StringGrid::cellClicked);
    const QModelIndex cell = fixed->model()->index(view->rowAt(0) + 1, 1);
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, fixed->visualRect(cell).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_EQ(clicked[0][1].toInt(), cell.row() + 1);
    EXPECT_EQ(grid.selectedRows(), QList<int>({ cell.row() + 1 }));

    // Widening a fixed column widens the fixed part; none fixed removes it.
    grid.setColWidth(0, 150);
    EXPECT_EQ(fixed->width(), 270);
    grid.setFixedCols(0);
    EXPECT_EQ(view->findChild<QTableView*>(), nullptr);
}

} // namespace
