#include "platform/StringGrid.h"

#include "platform/GridRows.h"
#include "platform/StringGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const int defaultRowHeight = 24;

// Whether the window's cell painter painted the cell; what it changes in the painter stays with it.
bool paintedByWindow(const StringGrid::CellPainter& painter, QPainter* p, const QRect& rect, int col, int row)
{
    p->save();
    const bool painted = painter && painter(*p, rect, col, row);
    p->restore();
    return painted;
}

} // namespace

// The caption row; the window's cell painter gets the first say on each of its cells.
class StringGrid::Header : public QHeaderView {
public:
    Header(const CellPainter& painter, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
        , painter(painter)
    {
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int section) const override
    {
        if (!paintedByWindow(painter, p, rect, section, 0))
            QHeaderView::paintSection(p, rect, section);
    }

private:
    const CellPainter& painter;
};

class StringGrid::Delegate : public QStyledItemDelegate {
public:
    Delegate(const CellPainter& painter, QObject* parent)
        : QStyledItemDelegate(parent)
        , painter(painter)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!paintedByWindow(painter, p, option.rect, index.column(), index.row() + 1))
            QStyledItemDelegate::paint(p, option, index);
    }

private:
    const CellPainter& painter;
};

class StringGrid::View : public QTableView {
public:
    View(StringGrid* grid, QWidget* parent)
        : QTableView(parent)
        , grid(grid)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!grid->handleKey(event))
            QTableView::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        if (this == grid->view)
            grid->placeFixedCols();
    }

private:
    StringGrid* grid;
};

StringGrid::StringGrid(QWidget* parent)
    : QWidget(parent)
    , model(std::make_unique<StringGridModel>())
{
    model->alignments = &alignments;
    view = newView(this);
    header = static_cast<Header*>(view->horizontalHeader());
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setRowHeight(defaultRowHeight);
    applySelectionMode();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFocusProxy(view);

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                emit currentRowChanged(current.row() + 1);
        });
    connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Hiding a narrow column reports size 0; only a width the user dragged is kept.
        if (col < widths.size() && !header->isSectionHidden(col) && size > 1)
            widths[col] = size;
        if (col < fixedColCount)
            placeFixedCols();
    });
}

StringGrid::View* StringGrid::newView(QWidget* parent)
{
    auto* shown = new View(this, parent);
    auto* caption = new Header(cellPainter, shown);
    shown->setHorizontalHeader(caption);
    shown->setModel(model.get());
    shown->setItemDelegate(new Delegate(cellPainter, shown));
    shown->verticalHeader()->hide();
    shown->verticalHeader()->setMinimumSectionSize(1);
    shown->setSelectionBehavior(QAbstractItemView::SelectRows);
    shown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shown->setWordWrap(false);
    caption->setSectionsClickable(true);
    caption->setHighlightSections(false);
    caption->setMinimumSectionSize(0);
    caption->setDefaultAlignment(Qt::AlignCenter);
    connect(shown, &QTableView::clicked, this,
        [this](const QModelIndex& index) { emit cellClicked(index.column(), index.row() + 1); });
    connect(shown, &QTableView::doubleClicked, this,
        [this](const QModelIndex& index) { emit cellDoubleClicked(index.column(), index.row() + 1); });
    connect(caption, &QHeaderView::sectionClicked, this, [this](int col) { emit cellClicked(col, 0); });
    return shown;
}

// The view goes first: it must not outlive the model it shows.
StringGrid::~StringGrid()
{
    delete view;
}

int StringGrid::colCount() const
{
    return model->cols;
}

void StringGrid::setColCount(int count)
{
    int before = model->cols;
    model->setCols(count);
    widths.resize(model->cols, defaultColWidth);
    alignments.resize(model->cols, Qt::AlignLeft);
    for (int col = before; col < model->cols; ++col)
        applyColumnWidth(col);
    placeFixedCols();
}

int StringGrid::rowCount() const
{
    return int(model->rows.size());
}

void StringGrid::setRowCount(int count)
{
    model->setRows(count);
    keepCurrentRow();
}

QString StringGrid::cells(int col, int row) const
{
    if (col < 0 || col >= model->cols || row < 0 || row >= rowCount())
        return {};
    return model->rows[row][col];
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    // Writing outside the grid widens it, as filling code sets the counts after or before the cells.
    if (col >= model->cols)
        setColCount(col + 1);
    if (row >= rowCount())
        setRowCount(row + 1);
    model->setText(col, row, text);
}

void StringGrid::clearRows()
{
    view->selectionModel()->clear();
    model->setRows(1);
}

void StringGrid::setDataRows(const QList<QStringList>& rows)
{
    view->selectionModel()->clear();
    model->replaceDataRows(rows);
    keepCurrentRow();
}

void StringGrid::removeRow(int row)
{
    if (row < 1 || row >= rowCount())
        return;
    for (int below = row + 1; below < rowCount(); ++below)
        for (int col = 0; col < colCount(); ++col)
            setCell(col, below - 1, cells(col, below));
    setRowCount(rowCount() - 1);
}

int StringGrid::colWidth(int col) const
{
    return col >= 0 && col < widths.size() ? widths[col] : 0;
}

void StringGrid::setColWidth(int col, int pixels)
{
    if (col < 0 || col >= widths.size())
        return;
    widths[col] = std::max(pixels, 0);
    applyColumnWidth(col);
}

void StringGrid::applyColumnWidth(int col)
{
    // Showing a hidden section reports its old size; the width set here is the one to keep.
    int width = widths[col];
    header->setSectionHidden(col, width <= 1);
    if (width > 1)
        header->resizeSection(col, width);
    widths[col] = width;
}

bool StringGrid::columnsSizable() const
{
    return sizable;
}

void StringGrid::setColumnsSizable(bool on)
{
    sizable = on;
    header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

int StringGrid::rowHeight() const
{
    return view->verticalHeader()->defaultSectionSize();
}

void StringGrid::setRowHeight(int pixels)
{
    pixels = std::max(pixels, 1);
    view->verticalHeader()->setDefaultSectionSize(pixels);
    header->setFixedHeight(pixels);
    placeFixedCols();
}

QList<int> StringGrid::columnWidths() const
{
    return widths;
}

void StringGrid::setColumnWidths(const QList<int>& list)
{
    for (int col = 0; col < std::min(list.size(), widths.size()); ++col)
        setColWidth(col, list[col]);
}

void StringGrid::setColumnAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= alignments.size())
        return;
    alignments[col] = alignment & Qt::AlignHorizontal_Mask;
    if (rowCount() > 1)
        emit model->dataChanged(
            model->index(0, col), model->index(rowCount() - 2, col), { Qt::TextAlignmentRole });
}

Qt::Alignment StringGrid::columnAlignment(int col) const
{
    return col >= 0 && col < alignments.size() ? alignments[col] : Qt::AlignLeft;
}

StringGrid::GridRect StringGrid::selection() const
{
    QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return {};
    return { 0, rows.first(), std::max(colCount() - 1, 0), rows.last() };
}

void StringGrid::selectRow(int row)
{
    if (row < 1 || row >= rowCount() || colCount() == 0)
        return;
    int col = 0;
    while (col < colCount() - 1 && header->isSectionHidden(col))
        ++col;
    QModelIndex index = model->index(row - 1, col);
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

void StringGrid::setMultiRowSelect(bool on)
{
    multiRow = on;
    applySelectionMode();
}

void StringGrid::setDisjunctRowSelect(bool on)
{
    disjunct = on;
    applySelectionMode();
}

void StringGrid::applySelectionMode()
{
    if (disjunct)
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (multiRow)
        view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    else
        view->setSelectionMode(QAbstractItemView::SingleSelection);
    if (fixedView)
        fixedView->setSelectionMode(view->selectionMode());
}

void StringGrid::setFixedCols(int count)
{
    fixedColCount = std::max(count, 0);
    if (fixedColCount == 0) {
        delete fixedView;
        fixedView = nullptr;
        return;
    }
    if (!fixedView) {
        // A second view of the same rows and selection, showing only the fixed columns, that
        // scrolls up and down with the grid but never sideways.
        fixedView = newView(view);
        fixedView->setSelectionModel(view->selectionModel());
        fixedView->setSelectionMode(view->selectionMode());
        fixedView->setFocusPolicy(Qt::NoFocus);
        fixedView->setFrameShape(QFrame::NoFrame);
        fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixedView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, fixedView->verticalScrollBar(),
            &QScrollBar::setValue);
        connect(fixedView->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
            &QScrollBar::setValue);
        fixedView->show();
    }
    placeFixedCols();
}

void StringGrid::placeFixedCols()
{
    if (!fixedView)
        return;
    int width = 0;
    for (int col = 0; col < model->cols; ++col) {
        const bool shown = col < fixedColCount && !header->isSectionHidden(col);
        fixedView->setColumnHidden(col, !shown);
        if (shown) {
            fixedView->setColumnWidth(col, header->sectionSize(col));
            width += header->sectionSize(col);
        }
    }
    fixedView->verticalHeader()->setDefaultSectionSize(rowHeight());
    fixedView->horizontalHeader()->setFixedHeight(header->height());
    fixedView->setGeometry(
        view->frameWidth(), view->frameWidth(), width, header->height() + view->viewport()->height());
    fixedView->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
}

QList<int> StringGrid::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row + 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool StringGrid::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

void StringGrid::keepCurrentRow()
{
    if (disjunct || rowCount() < 2 || !view->selectionModel()->selection().isEmpty())
        return;
    int current = view->selectionModel()->currentIndex().row() + 1;
    selectRow(std::clamp(current, 1, rowCount() - 1));
}

void StringGrid::sortByColumn(int col, bool ascending, SortedRows sorted)
{
    if (col < 0 || col >= colCount())
        return;
    const int count = rowCount() - (sorted == SortedRows::AllButLast ? 2 : 1);
    model->reorder(sortedRowOrder(model->rows, col, count, ascending));
    header->setSortIndicatorShown(true);
    header->setSortIndicator(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void StringGrid::setCellPainter(CellPainter painter)
{
    cellPainter = std::move(painter);
    view->viewport()->update();
    header->viewport()->update();
}

QString StringGrid::toHtml(FormulaCells formulas) const
{
    return gridRowsHtml(model->rows, alignments, formulas);
}

QString StringGrid::toCsv(FormulaCells formulas) const
{
    return gridRowsCsv(model->rows, formulas);
}

bool StringGrid::exportHtml(const QString& path, FormulaCells formulas) const
{
    return writeUtf8File(path,
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n")
            + toHtml(formulas) + QStringLiteral("</body></html>\n"));
}

bool StringGrid::exportCsv(const QString& path, FormulaCells formulas) const
{
    return writeUtf8File(path, toCsv(formulas));
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool StringGrid::handleKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QModelIndex current = view->selectionModel()->currentIndex();
    if (current.isValid())
        emit enterPressed(current.column(), current.row() + 1);
    event->accept();
    return true;
}
