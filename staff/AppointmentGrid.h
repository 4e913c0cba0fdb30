#pragma once

#include "data/dbTypes.h"

#include <QModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTableWidget>

class StringGrid;

// The grid of the appointment book and of one employee's week: one row per time slot, one column
// per employee or day. The slot labels stand in the row headings, the titles of a column (one line
// or more) in its heading, and the titles of the label column in the corner. A data cell is empty
// or holds an appointment's cell key (see cellKey) and shows the name after its "@": the selected
// cell in the highlight colour, an occupied cell green with red text, an empty one pale pink. A
// name or title line too wide for its cell shows its beginning and ends in "…".
//
// Mouse: a press selects the cell under it. A release on the cell pressed, when no drag took
// place, sends cellChosen. Moving the held mouse away from an occupied cell drags its appointment;
// the release selects the cell under the mouse and, when that is a data cell other than the
// source, sends appointmentDropped (the window decides what a drop onto a booked cell does). Every
// drag ends at the release.
class AppointmentGrid : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int slotHeight = 40;
    static constexpr int labelWidth = 105;

    explicit AppointmentGrid(QWidget* parent = nullptr);

    // Lays the grid out anew, emptying every cell; columns that remain keep their widths and new
    // ones get the default width, and the selected cell stays when the grid still has it. Every
    // column has as many title lines as the corner.
    void setHeadings(const QStringList& cornerTitles, const QList<QStringList>& columnTitles,
        const QStringList& slotLabels);
    void setDefaultColumnWidth(int width);
    void setColumnsResizable(bool resizable);

    QStringList cornerTitles() const { return corner; }
    QStringList columnTitles(int column) const;

    QString key(int slot, int column) const;
    void setKey(int slot, int column, const QString& key);
    // Empties every data cell; the selected cell stays selected.
    void clearKeys();
    bool isOccupied(int slot, int column) const;

    // The selected data cell, -1 each when there is none.
    int selectedSlot() const;
    int selectedColumn() const;
    void selectCell(int slot, int column);
    // The data cell whose key names the appointment; false when none does.
    bool findAppointment(oid_t appointment, int& slot, int& column) const;

    // A column's width; 0 while hidden.
    int widthOf(int column) const;
    void setWidthOf(int column, int width);
    // The label column's width and every data column's.
    int totalWidth() const;

    bool isDragging() const { return dragging; }

    // The grid as printed: the corner and column titles in the first rows, the slot labels in
    // column 0, each cell's name without its appointment's identifier, the same widths.
    void copyTo(StringGrid& print) const;

signals:
    void cellChosen(int slot, int column);
    void appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn);
    // The selected cell moved (by mouse or keyboard).
    void selectionMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CellPainter;

    void paintCorner(QWidget* button);
    void endDrag();

    QStringList corner;
    QList<QStringList> titles;
    QWidget* cornerButton = nullptr;
    QPoint pressPoint;
    QModelIndex pressed;
    bool dragging = false;
};
