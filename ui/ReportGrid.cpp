#include "ui/ReportGrid.h"

#include "platform/StringGrid.h"
#include "ui/SpreadsheetTransfer.h"
#include "ui/TPrintPreviewForm.h"

#include <QFontMetrics>
#include <QPainter>
#include <numeric>

ReportGrid::ReportGrid(StringGrid* grid)
    : QObject(grid)
    , grid(grid)
{
    grid->setCellPainter([this](QPainter& painter, const QRect& rect, int col, int row) {
        return drawCell(painter, rect, col, row);
    });
    connect(grid, &StringGrid::cellClicked, this, &ReportGrid::headerClicked);
}

void ReportGrid::fill(const QList<ReportColumn>& columns, const QList<QStringList>& rows)
{
    grid->setColCount(int(columns.size()));
    for (int col = 0; col < columns.size(); ++col) {
        grid->setCell(col, 0, columns[col].header);
        grid->setColWidth(col, columns[col].width);
    }
    grid->setDataRows(rows);
    sortedColumn = -1;
}

bool ReportGrid::printsLandscape() const
{
    const QList<int> widths = grid->columnWidths();
    return std::accumulate(widths.begin(), widths.end(), 0) > 700;
}

void ReportGrid::print(
    QWidget* owner, const QString& title, const QString& subtitle1, const QString& subtitle2) const
{
    TPrintPreviewForm preview(owner);
    if (printsLandscape())
        preview.setLandscape(true);
    preview.printReportHeading(title, subtitle1, subtitle2);
    preview.printGridToPreview(50, 150, *grid, lastCol);
    preview.exec();
}

void ReportGrid::printWithOwnHeading(QWidget* owner, const QString& heading, const QFont& font) const
{
    TPrintPreviewForm preview(owner);
    if (printsLandscape())
        preview.setLandscape(true);
    preview.gridLines = true;
    preview.printOwnHeading(heading, font);
    preview.printGridToPreview(50, 90, *grid, lastCol);
    preview.exec();
}

void ReportGrid::exportToSheet(QWidget* owner) const
{
    exportGridToSheet(*grid, SheetColumns::All, owner);
}

// Row 0 takes the fixed-cell colour whatever the report holds; texts are black, one pixel inside
// the cell's left edge (text columns) or right edge (number columns), centred in height.
bool ReportGrid::drawCell(QPainter& painter, const QRect& rect, int col, int row) const
{
    const QPalette& palette = grid->palette();
    painter.fillRect(rect, palette.color(row == 0 ? QPalette::Button : QPalette::Base));
    if (row == 0) {
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter.setPen(Qt::black);
    painter.setFont(grid->font());
    painter.setClipRect(rect);
    const int textHeight = QFontMetrics(grid->font()).height();
    const int top = rect.top() + (rect.height() - textHeight) / 2;
    const QRect textBox(rect.left() + 1, top, rect.width() - 2, textHeight);
    const Qt::Alignment side = col > lastCol ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(textBox, int(side | Qt::AlignTop) | Qt::TextSingleLine, grid->cells(col, row));
    return true;
}

void ReportGrid::headerClicked(int col, int row)
{
    if (row != 0 || sorting == Sorting::None)
        return;
    ascending = col == sortedColumn ? !ascending : true;
    sortedColumn = col;
    grid->sortByColumn(col, ascending,
        sorting == Sorting::AllButLastRow ? StringGrid::SortedRows::AllButLast : StringGrid::SortedRows::All);
}
