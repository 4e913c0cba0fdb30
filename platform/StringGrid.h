#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QPainter;
class QTableView;
class StringGridModel;

// The grid of the main window, the lists and the reports: a table of texts addressed by column and
// row. Row 0 is the fixed caption row, data rows start at 1; column 0 holds the record's object
// identifier as decimal text and is hidden by giving it width 1 (any column of width 0 or 1 is
// hidden). rowCount() includes the caption row, so an empty list has rowCount() == 1.
//
// Selection is by whole rows. Unless disjunct selection is on, a grid with data rows always has a
// current row: rows added to a grid without one select row 1, and a shrinking grid keeps a row.
class StringGrid : public QWidget {
    Q_OBJECT

public:
    struct GridRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // Paints one cell (row 0 is the caption row); returns true when it painted the cell, false to
    // leave it to the grid.
    using CellPainter = std::function<bool(QPainter&, const QRect&, int col, int row)>;

    static constexpr int defaultColWidth = 64; // of a new column

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int colCount() const;
    void setColCount(int count);
    int rowCount() const;
    void setRowCount(int count);
    int fixedRows() const { return 1; }
    // Columns 0 to fixedCols() - 1 stay in view when the grid scrolls sideways; 0 at first.
    int fixedCols() const { return fixedColCount; }
    void setFixedCols(int count);

    QString cells(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Empties the grid down to its caption row.
    void clearRows();
    // Replaces every data row with `rows` in one step (a report of tens of thousands of rows fills
    // in a fraction of the time of cell-by-cell writes); each row is cut or padded to colCount().
    void setDataRows(const QList<QStringList>& rows);
    // Removes a data row: the rows under it move up by one.
    void removeRow(int row);

    int colWidth(int col) const;
    void setColWidth(int col, int pixels);
    int rowHeight() const;
    void setRowHeight(int pixels);
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);
    // Whether the user may drag the columns' widths (on at first).
    bool columnsSizable() const;
    void setColumnsSizable(bool on);

    void setColumnAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int col) const;

    // The selected rows' rectangle: columns 0 to colCount() - 1 and the first to the last selected
    // row; all 0 when no data row is selected.
    GridRect selection() const;
    void selectRow(int row);
    void setMultiRowSelect(bool on);
    // Ctrl+click adds and removes single rows (and Shift+click ranges).
    void setDisjunctRowSelect(bool on);
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const;

    // Which data rows a sort reorders: all, or all but the last (a report's total row stays last).
    enum class SortedRows { All, AllButLast };
    // Sorts the data rows by the texts of a column: as numbers when every non-empty cell of the
    // column is a number (thousands separators allowed), else in the shop's text order. Stable;
    // selected rows stay selected.
    void sortByColumn(int col, bool ascending, SortedRows sorted = SortedRows::All);
    void setCellPainter(CellPainter painter);

    // How the exports write a cell that a spreadsheet could take for a formula (see
    // couldBeTakenForFormula): marked as text, so that a file opened in a spreadsheet runs nothing
    // (a leading apostrophe in comma-separated lines, a text number format in HTML), or as it
    // stands, for a converter that is told the column types itself.
    enum class FormulaCells { MarkedAsText, AsTheyStand };

    // The data rows with the caption row, without column 0: an HTML table element (text escaped)
    // and comma-separated lines (RFC 4180 quoting, CRLF).
    QString toHtml(FormulaCells formulas = FormulaCells::MarkedAsText) const;
    QString toCsv(FormulaCells formulas = FormulaCells::MarkedAsText) const;
    // Write the forms above as UTF-8 files; the HTML file is a whole page. False when writing fails.
    bool exportHtml(const QString& path, FormulaCells formulas = FormulaCells::MarkedAsText) const;
    bool exportCsv(const QString& path, FormulaCells formulas = FormulaCells::MarkedAsText) const;

signals:
    // Also sent for a click on the caption row (row 0), so a window can sort on it.
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    // Enter or Return on the current data cell; the key goes no further.
    void enterPressed(int col, int row);
    // The current data row changed, by a click, a key or selectRow.
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class View;
    class Header;
    class Delegate;
    friend class View;

    // A view of the rows with the caption row, both painted through the cell painter; its clicks,
    // double clicks and caption clicks report their cell.
    View* newView(QWidget* parent);
    void applyColumnWidth(int col);
    void placeFixedCols();
    void applySelectionMode();
    void keepCurrentRow();
    bool handleKey(QKeyEvent* event);

    std::unique_ptr<StringGridModel> model;
    View* view;
    Header* header;
    View* fixedView = nullptr; // the fixed columns, laid over the left of the view
    int fixedColCount = 0;
    QList<int> widths;
    QList<Qt::Alignment> alignments;
    CellPainter cellPainter;
    bool multiRow = false;
    bool disjunct = false;
    bool sizable = true;
};
