#include "reports/ReportWindowGrid.h"

#include "platform/StringGrid.h"
#include "ui/TPrintPreviewForm.h"

#include <QPainter>
#include <QPalette>

void useReportGridLook(StringGrid& grid, const int& lastCol, CellOverlay overlay)
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    grid.setFont(font);
    grid.setRowHeight(18);
    grid.setCellPainter([&grid, &lastCol, overlay](QPainter& p, const QRect& cell, int col, int row) {
        p.fillRect(
            cell, row == 0 ? grid.palette().color(QPalette::Button) : grid.palette().color(QPalette::Base));
        p.setPen(Qt::black);
        const Qt::Alignment side = col > lastCol ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(cell.adjusted(1, 0, -1, 0), side | Qt::AlignVCenter, grid.cells(col, row));
        if (overlay)
            overlay(p, cell, col, row);
        return true;
    });
}

void previewWithOwnHeading(QWidget* owner, const StringGrid& grid, int lastCol, bool landscape,
    const QString& heading, const QFont& font)
{
    TPrintPreviewForm preview(owner);
    preview.setLandscape(landscape);
    preview.printOwnHeading(heading, font);
    preview.gridLines = true;
    preview.printGridToPreview(50, 90, grid, lastCol);
    preview.exec();
}
