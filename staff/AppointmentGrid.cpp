#include "staff/AppointmentGrid.h"

#include "platform/StringGrid.h"
#include "staff/AppointmentBook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace {

const QColor gridColour(255, 220, 255);
const QColor occupiedColour(0, 255, 0);
const QColor occupiedText(255, 0, 0);
const QColor emptyColour(255, 221, 255);
// Room kept free at either side of a cell's name.
constexpr int nameMargin = 2;

// Column headings whose title lines each keep their beginning and are cut at their end with "…"
// when the column is too narrow for them (the style would centre them and clip both ends).
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int room
            = sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        QStringList lines = option->text.split(u'\n');
        for (QString& line : lines)
            line = option->fontMetrics.elidedText(line, Qt::ElideRight, room);
        option->text = lines.join(u'\n');
    }
};

} // namespace

// Draws a data cell in the colours of its state, its name centred; a name too wide for the cell
// shows its beginning, cut at its end with "…".
class AppointmentGrid::CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(AppointmentGrid* grid)
        : QStyledItemDelegate(grid)
        , grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString key = index.data().toString();
        QColor background = emptyColour;
        QColor text = Qt::white;
        if (index == grid->currentIndex()) {
            background = grid->palette().color(QPalette::Highlight);
        } else if (!key.isEmpty()) {
            background = occupiedColour;
            text = occupiedText;
        }
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        painter->setFont(option.font);
        const QRect room = option.rect.adjusted(nameMargin, 0, -nameMargin, 0);
        painter->drawText(room, Qt::AlignCenter,
            painter->fontMetrics().elidedText(cellKeyName(key), Qt::ElideRight, room.width()));
        painter->restore();
    }

private:
    AppointmentGrid* grid;
};

AppointmentGrid::AppointmentGrid(QWidget* parent)
    : QTableWidget(parent)
{
    setHorizontalHeader(new TitleHeader(this));
    setItemDelegate(new CellPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, gridColour);
    setPalette(colours);

    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(slotHeight);
    verticalHeader()->setFixedWidth(labelWidth);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setFixedHeight(slotHeight);

    cornerButton = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (cornerButton)
        cornerButton->installEventFilter(this);
    connect(this, &QTableWidget::currentCellChanged, this, &AppointmentGrid::selectionMoved);
}

void AppointmentGrid::setHeadings(
    const QStringList& cornerTitles, const QList<QStringList>& columnTitles, const QStringList& slotLabels)
{
    corner = cornerTitles;
    titles = columnTitles;
    const int slot = selectedSlot(), column = selectedColumn();
    clearContents();
    setRowCount(int(slotLabels.size()));
    setColumnCount(int(columnTitles.size()));
    selectCell(slot, column);
    setVerticalHeaderLabels(slotLabels);
    QStringList headings;
    for (const QStringList& lines : columnTitles)
        headings << lines.join(u'\n');
    setHorizontalHeaderLabels(headings);
    horizontalHeader()->setFixedHeight(slotHeight * std::max<int>(1, int(corner.size())));
    if (cornerButton)
        cornerButton->update();
}

void AppointmentGrid::setDefaultColumnWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
}

void AppointmentGrid::setColumnsResizable(bool resizable)
{
    horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

QStringList AppointmentGrid::columnTitles(int column) const
{
    return titles.value(column);
}

QString AppointmentGrid::key(int slot, int column) const
{
    const QTableWidgetItem* cell = item(slot, column);
    return cell ? cell->text() : QString();
}

void AppointmentGrid::setKey(int slot, int column, const QString& key)
{
    setItem(slot, column, new QTableWidgetItem(key));
}

void AppointmentGrid::clearKeys()
{
    // Emptying the cells resets the view's model, which drops the selected cell: it stays.
    const int slot = selectedSlot(), column = selectedColumn();
    clearContents();
    selectCell(slot, column);
}

bool AppointmentGrid::isOccupied(int slot, int column) const
{
    return !key(slot, column).isEmpty();
}

int AppointmentGrid::selectedSlot() const
{
    return currentIndex().isValid() ? currentRow() : -1;
}

int AppointmentGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentColumn() : -1;
}

void AppointmentGrid::selectCell(int slot, int column)
{
    if (slot < 0 || column < 0 || slot >= rowCount() || column >= columnCount())
        setCurrentIndex(QModelIndex());
    else
        setCurrentCell(slot, column);
}

bool AppointmentGrid::findAppointment(oid_t appointment, int& slot, int& column) const
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            const QString cell = key(row, col);
            if (!cell.isEmpty() && cellKeyAppointment(cell) == appointment) {
                slot = row;
                column = col;
                return true;
            }
        }
    }
    return false;
}

int AppointmentGrid::widthOf(int column) const
{
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

void AppointmentGrid::setWidthOf(int column, int width)
{
    setColumnHidden(column, width <= 0);
    if (width > 0)
        setColumnWidth(column, width);
}

int AppointmentGrid::totalWidth() const
{
    int total = verticalHeader()->width();
    for (int column = 0; column < columnCount(); ++column)
        total += widthOf(column);
    return total;
}

void AppointmentGrid::copyTo(StringGrid& print) const
{
    const int lines = int(corner.size());
    print.setColCount(columnCount() + 1);
    print.setRowCount(lines + rowCount());
    print.setRowHeight(slotHeight);
    print.setColWidth(0, verticalHeader()->width());
    for (int line = 0; line < lines; ++line)
        print.setCell(0, line, corner[line]);
    for (int column = 0; column < columnCount(); ++column) {
        print.setColWidth(column + 1, widthOf(column));
        const QStringList lineTitles = columnTitles(column);
        for (int line = 0; line < lines; ++line)
            print.setCell(column + 1, line, lineTitles.value(line));
    }
    for (int slot = 0; slot < rowCount(); ++slot) {
        const QTableWidgetItem* label = verticalHeaderItem(slot);
        print.setCell(0, lines + slot, label ? label->text() : QString());
        for (int column = 0; column < columnCount(); ++column)
            print.setCell(column + 1, lines + slot, cellKeyName(key(slot, column)));
    }
}

void AppointmentGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPoint = event->position().toPoint();
        pressed = indexAt(pressPoint);
    }
    QTableWidget::mousePressEvent(event);
}

void AppointmentGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    // The held mouse never moves the selection; it may start a drag.
    const bool movedAway
        = (event->position().toPoint() - pressPoint).manhattanLength() >= QApplication::startDragDistance();
    if (!dragging && movedAway && pressed.isValid() && isOccupied(pressed.row(), pressed.column())) {
        dragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
}

void AppointmentGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dropped = dragging && event->button() == Qt::LeftButton;
    const QModelIndex source = pressed;
    const QModelIndex target = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        pressed = QModelIndex();
        endDrag();
    }
    QTableWidget::mouseReleaseEvent(event);
    if (dropped) {
        if (!target.isValid())
            return;
        setCurrentIndex(target);
        if (target != source)
            emit appointmentDropped(source.row(), source.column(), target.row(), target.column());
        return;
    }
    if (event->button() == Qt::LeftButton && target.isValid() && target == source)
        emit cellChosen(target.row(), target.column());
}

void AppointmentGrid::endDrag()
{
    if (!dragging)
        return;
    dragging = false;
    viewport()->unsetCursor();
}

bool AppointmentGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cornerButton && event->type() == QEvent::Paint) {
        paintCorner(cornerButton);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void AppointmentGrid::paintCorner(QWidget* button)
{
    QStyleOptionHeader option;
    option.initFrom(button);
    // The corner button takes no clicks, so it is disabled; its titles still read as headings.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(palette().currentColorGroup());
    option.rect = button->rect();
    option.text = corner.join(u'\n');
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    QPainter painter(button);
    style()->drawControl(QStyle::CE_Header, &option, &painter, button);
}
