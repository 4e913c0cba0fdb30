#include "platform/StringGridModel.h"

#include <algorithm>

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size()) - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return rows[index.row() + 1][index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((*alignments)[index.column()] | Qt::AlignVCenter);
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < cols)
        return rows[0][section];
    return {};
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StringGridModel::setCols(int count)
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

void StringGridModel::resizeRows(int count)
{
    for (QStringList& row : rows)
        row.resize(count);
    cols = count;
}

void StringGridModel::setRows(int count)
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

void StringGridModel::replaceDataRows(const QList<QStringList>& dataRows)
{
    beginResetModel();
    rows.resize(1);
    rows.reserve(dataRows.size() + 1);
    for (const QStringList& row : dataRows) {
        rows.append(row);
        rows.last().resize(cols);
    }
    endResetModel();
}

void StringGridModel::setText(int col, int row, const QString& text)
{
    rows[row][col] = text;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col), { Qt::DisplayRole });
}

void StringGridModel::reorder(const QList<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newPosition(rows.size());
    QList<QStringList> sorted { rows[0] };
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(rows[order[i]]);
        newPosition[order[i]] = i + 1;
    }
    for (int row = int(sorted.size()); row < rows.size(); ++row)
        sorted.append(rows[row]);
    for (int row = int(order.size()) + 1; row < newPosition.size(); ++row)
        newPosition[row] = row;
    rows = sorted;
    QModelIndexList from = persistentIndexList(), to;
    for (const QModelIndex& index : from)
        to.append(this->index(newPosition[index.row() + 1] - 1, index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
