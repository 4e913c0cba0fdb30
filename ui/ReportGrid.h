#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class QRect;
class QWidget;
class StringGrid;

// One column of a report: its header and width in pixels.
struct ReportColumn {
    QString header;
    int width = 0;
};

// What every report window does with its grid. Row 0 holds the headers and every further row is one
// line of the report (data, subtotal, total and empty rows alike), all texts. Columns 0 to lastCol
// are texts, drawn left-aligned; later columns are numbers, drawn right-aligned, on screen and in
// print. A report window keeps one of these beside its grid:
//
//   ReportGrid report { ui->grid };
//   report.lastCol = 3;
//   report.sorting = ReportGrid::Sorting::AllButLastRow;   // a total row stays last
//   report.fill({ { "服務", 200 }, { "次數", 50 } }, rows);
//   report.print(this, companyName, windowTitle(), ui->title->text());
//   report.exportToSheet(this);
class ReportGrid : public QObject {
    Q_OBJECT

public:
    // Draws the grid's cells and sorts on header clicks from now on.
    explicit ReportGrid(StringGrid* grid);

    // Which rows a click on a header sorts (the first click on a column ascending, the next one
    // descending); None leaves the click without effect.
    enum class Sorting { None, AllRows, AllButLastRow };

    int lastCol = 0;
    Sorting sorting = Sorting::None;

    // Sets the columns (headers and widths) and replaces every data row in one step.
    void fill(const QList<ReportColumn>& columns, const QList<QStringList>& rows);
    // Whether the columns' widths add up to more than 700 pixels: such a report prints landscape.
    bool printsLandscape() const;
    // Print preview headed by printReportHeading, the grid at (50, 150).
    void print(
        QWidget* owner, const QString& title, const QString& subtitle1, const QString& subtitle2) const;
    // Print preview headed by one line of the window's own (printOwnHeading), the grid at (50, 90)
    // with cell borders.
    void printWithOwnHeading(QWidget* owner, const QString& heading, const QFont& font) const;
    // The report export: every cell from column 0 on as text (exportGridToSheet, SheetColumns::All).
    void exportToSheet(QWidget* owner) const;

private:
    bool drawCell(QPainter& painter, const QRect& rect, int col, int row) const;
    void headerClicked(int col, int row);

    StringGrid* grid;
    int sortedColumn = -1;
    bool ascending = true;
};
