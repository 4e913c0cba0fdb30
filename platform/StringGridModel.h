#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The texts of a string grid, row 0 (the caption row) included: the grid's views show row 0 as
// their header and grid row r as their row r - 1. Every row holds `cols` texts.
class StringGridModel : public QAbstractTableModel {
public:
    QList<QStringList> rows { QStringList() };
    int cols = 0;
    // The grid's column alignments, by column.
    const QList<Qt::Alignment>* alignments = nullptr;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setCols(int count);
    // Grid rows, the caption row included (at least 1).
    void setRows(int count);
    void replaceDataRows(const QList<QStringList>& dataRows);
    void setText(int col, int row, const QString& text);
    // Puts data row order[i] at position i + 1, the rows after the order staying where they are;
    // persistent indexes (the selection) follow their rows.
    void reorder(const QList<int>& order);

private:
    void resizeRows(int count);
};
