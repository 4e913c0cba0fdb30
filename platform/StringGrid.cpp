#include "platform/StringGrid.h"

#include "data/Big5.h"
#include "platform/CsvText.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

const int defaultColWidth = 64;
const int defaultRowHeight = 24;

std::optional<double> numberOf(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int textCompare(const QString& a, const QString& b)
{
    QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return big5Compare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool writeUtf8(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

// The texts of the grid, row 0 (the caption row) included; the view shows row 0 as its header.
class StringGrid::Model : public QAbstractTableModel {
public:
    QList<QStringList> rows { QStringList() };
    int cols = 0;
    const QList<Qt::Alignment>* alignments = nullptr;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size()) - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return rows[index.row() + 1][index.column()];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue((*alignments)[index.column()] | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < cols)
            return rows[0][section];
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void setCols(int count)
    {
        count = std::max(count, 0);
        if (count > cols) {
            beginInsertColumns({}, cols, count - 1);
            resizeRows(count);
            endInsertColumns();
        } else if (count < cols) {
            beginRemoveColumns({}, count, cols - 1);
            resizeRows(count);
            endRemoveColumns();
        }
    }

    void resizeRows(int count)
    {
        for (QStringList& row : rows)
            row.resize(count);
        cols = count;
    }

    void setRows(int count)
    {
        count = std::max(count, 1);
        int current = int(rows.size());
        if (count > current) {
            beginInsertRows({}, current - 1, count - 2);
            while (int(rows.size()) < count)
                rows.append(QStringList(cols));
            endInsertRows();
        } else if (count < current) {
            beginRemoveRows({}, count - 1, current - 2);
            rows.resize(count);
            endRemoveRows();
        }
    }

    void setText(int col, int row, const QString& text)
    {
        rows[row][col] = text;
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, col, col);
        else
            emit dataChanged(index(row - 1, col), index(row - 1, col), { Qt::DisplayRole });
    }

    // Puts data row order[i] at position i + 1; persistent indexes (the selection) follow their rows.
    void reorder(const QList<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<int> newPosition(rows.size());
        QList<QStringList> sorted { rows[0] };
        for (int i = 0; i < order.size(); ++i) {
            sorted.append(rows[order[i]]);
            newPosition[order[i]] = i + 1;
        }
        rows = sorted;
        QModelIndexList from = persistentIndexList(), to;
        for (const QModelIndex& index : from)
            to.append(this->index(newPosition[index.row() + 1] - 1, index.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
};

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
        p->save();
        bool painted = painter && painter(*p, rect, section, 0);
        p->restore();
        if (!painted)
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
        p->save();
        bool painted = painter && painter(*p, option.rect, index.column(), index.row() + 1);
        p->restore();
        if (!painted)
            QStyledItemDelegate::paint(p, option, index);
    }

private:
    const CellPainter& painter;
};

class StringGrid::View : public QTableView {
public:
    explicit View(StringGrid* grid)
        : QTableView(grid)
        , grid(grid)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!grid->handleKey(event))
            QTableView::keyPressEvent(event);
    }

private:
    StringGrid* grid;
};

StringGrid::StringGrid(QWidget* parent)
    : QWidget(parent)
    , model(std::make_unique<Model>())
{
    model->alignments = &alignments;
    view = new View(this);
    header = new Header(cellPainter, view);
    view->setHorizontalHeader(header);
    view->setModel(model.get());
    view->setItemDelegate(new Delegate(cellPainter, view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignCenter);
    setRowHeight(defaultRowHeight);
    applySelectionMode();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFocusProxy(view);

    connect(view, &QTableView::clicked, this,
        [this](const QModelIndex& index) { emit cellClicked(index.column(), index.row() + 1); });
    connect(view, &QTableView::doubleClicked, this,
        [this](const QModelIndex& index) { emit cellDoubleClicked(index.column(), index.row() + 1); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int col) { emit cellClicked(col, 0); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                emit currentRowChanged(current.row() + 1);
        });
    connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Hiding a narrow column reports size 0; only a width the user dragged is kept.
        if (col < widths.size() && !header->isSectionHidden(col) && size > 1)
            widths[col] = size;
    });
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

void StringGrid::sortByColumn(int col, bool ascending)
{
    if (col < 0 || col >= colCount())
        return;
    const QList<QStringList>& rows = model->rows;
    QList<int> order(rowCount() - 1);
    std::iota(order.begin(), order.end(), 1);

    bool numeric = true;
    QList<double> numbers(rowCount(), 0.0);
    for (int row : order) {
        const QString& text = rows[row][col];
        if (text.trimmed().isEmpty())
            continue; // empty cells sort as 0 among numbers, first among texts
        std::optional<double> value = numberOf(text);
        if (!value) {
            numeric = false;
            break;
        }
        numbers[row] = *value;
    }
    auto less = [&](int a, int b) {
        if (numeric)
            return numbers[a] < numbers[b];
        return textCompare(rows[a][col], rows[b][col]) < 0;
    };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    model->reorder(order);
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
    // A text number format, as each of the common spreadsheets reads it.
    const QString asText = QStringLiteral(" sdnum=\"1033;0;@\" style=\"mso-number-format:'\\@'\"");
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (int row = 0; row < rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 1; col < colCount(); ++col) {
            const QString& text = model->rows[row][col];
            QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
            QString attributes;
            if (row > 0 && alignments[col] & Qt::AlignRight)
                attributes = QStringLiteral(" align=\"right\"");
            else if (row > 0 && alignments[col] & Qt::AlignHCenter)
                attributes = QStringLiteral(" align=\"center\"");
            if (formulas == FormulaCells::MarkedAsText && couldBeTakenForFormula(text))
                attributes += asText;
            html += QStringLiteral("<%1%2>%3</%1>").arg(tag, attributes, text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString StringGrid::toCsv(FormulaCells formulas) const
{
    QString csv;
    for (int row = 0; row < rowCount(); ++row) {
        QStringList fields = model->rows[row].mid(1);
        if (formulas == FormulaCells::MarkedAsText)
            for (QString& field : fields)
                if (couldBeTakenForFormula(field))
                    field.prepend(u'\'');
        csv += csvLine(fields) + QStringLiteral("\r\n");
    }
    return csv;
}

bool StringGrid::exportHtml(const QString& path, FormulaCells formulas) const
{
    return writeUtf8(path,
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n")
            + toHtml(formulas) + QStringLiteral("</body></html>\n"));
}

bool StringGrid::exportCsv(const QString& path, FormulaCells formulas) const
{
    return writeUtf8(path, toCsv(formulas));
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
