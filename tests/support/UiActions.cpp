#include "UiActions.h"

#include "platform/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ui {

void showWindow(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}

void typeText(QWidget* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, text);
}

void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, key, modifiers);
}

void pressShortcut(QWidget* window, const QKeySequence& shortcut)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyCombination combination = shortcut[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

QStringList gridRow(const StringGrid& grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.colCount(); ++col)
        texts.append(grid.cells(col, row));
    return texts;
}

QList<QStringList> gridRows(const StringGrid& grid)
{
    QList<QStringList> rows;
    for (int row = 1; row < grid.rowCount(); ++row)
        rows.append(gridRow(grid, row));
    return rows;
}

QStringList gridColumn(const StringGrid& grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.rowCount(); ++row)
        texts.append(grid.cells(col, row));
    return texts;
}

namespace {

    QTableView* viewOf(StringGrid& grid)
    {
        auto* view = grid.findChild<QTableView*>();
        EXPECT_NE(view, nullptr);
        return view;
    }

} // namespace

void clickCell(StringGrid& grid, int col, int row, Qt::KeyboardModifiers modifiers)
{
    QTableView* view = viewOf(grid);
    if (row == 0) {
        QHeaderView* header = view->horizontalHeader();
        int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(x, header->height() / 2));
        return;
    }
    view->scrollTo(view->model()->index(row - 1, col));
    QRect cell = view->visualRect(view->model()->index(row - 1, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

void doubleClickCell(StringGrid& grid, int col, int row)
{
    QTableView* view = viewOf(grid);
    view->scrollTo(view->model()->index(row - 1, col));
    QPoint point = view->visualRect(view->model()->index(row - 1, col)).center();
    // A user's double click is a press and release followed by a double-click event.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

QImage grabToPng(QWidget* window, const QString& path)
{
    QImage image = window->grab().toImage();
    if (!path.isEmpty()) {
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }
    return image;
}

double inkCoverage(const QImage& image, const QRect& area)
{
    QRect box = area.intersected(image.rect());
    if (box.isEmpty())
        return 0;
    QColor background = image.pixelColor(box.topLeft());
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            QColor c = image.pixelColor(x, y);
            int difference = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue());
            if (difference > 96)
                ++inked;
        }
    return double(inked) / (box.width() * box.height());
}

int countPixels(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

} // namespace ui
