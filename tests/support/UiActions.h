#pragma once

// User input for window tests, as a user would give it:
//   ui::typeText(form->member, "A001");          focus the field, type each character
//   ui::pressKey(form->member, Qt::Key_Return);  one key (with modifiers) to a widget
//   ui::pressShortcut(form, QKeySequence(Qt::Key_F4));  a key to the window's focus widget, so
//                                                      that its actions' shortcuts fire
//   ui::clickCell(*form->grid, 1, 2);            click (or doubleClickCell) a grid cell; row 0 is
//                                                the caption row; the window must be shown
//   ui::gridRow(*form->grid, 1)                  the texts of one row, column 0 included
//   ui::gridColumn(*form->grid, 4)               the texts of one column in the data rows
//   ui::grabToPng(form, folder.file("a.png"))    a picture of the window as the user sees it, saved
//                                                in the test's own TempFolder when a path is given
//   ui::countPixels(image, Qt::red)              how many of its pixels have exactly that colour
// Show a window with ui::showWindow(form) first so that it is laid out and active.

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QStringList>

class QWidget;
class StringGrid;

namespace ui {

// Shows the window, makes it the active one and waits until it is exposed.
void showWindow(QWidget* window);
void typeText(QWidget* field, const QString& text);
void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void pressShortcut(QWidget* window, const QKeySequence& shortcut);

QStringList gridRow(const StringGrid& grid, int row);
// Every data row (rows 1 and on), column 0 included.
QList<QStringList> gridRows(const StringGrid& grid);
// The texts of one column in every data row.
QStringList gridColumn(const StringGrid& grid, int col);
void clickCell(StringGrid& grid, int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void doubleClickCell(StringGrid& grid, int col, int row);

// The window's picture; also written to path (PNG) when a path is given.
QImage grabToPng(QWidget* window, const QString& path = {});
// The share of the pixels in the rectangle that differ clearly from its background colour (the
// colour of its top-left pixel): 0 for an empty area, more where text or lines are drawn.
double inkCoverage(const QImage& image, const QRect& area);
// How many pixels of the image have exactly the colour.
int countPixels(const QImage& image, const QColor& color);

} // namespace ui
