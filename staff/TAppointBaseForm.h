#pragma once

#include "staff/AppointmentBook.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <optional>

class AppointmentGrid;
class QAction;
class TDatePicker;
class TXiButton;

// One column of the book.
struct BookColumn {
    // As many lines as the corner's titles.
    QStringList titles;
    // The day it shows, counted from the first day shown.
    int day = 0;
    // The employee it shows and books for; a column without one shows nothing.
    dbReference<Employee> employee;
    // Its width, 0 hiding it; without one it keeps its width, and a new column takes the grid's.
    std::optional<int> width;
};

// What a book window shows for the date chosen.
struct BookView {
    QStringList cornerTitles;
    QList<BookColumn> columns;
    // The printout's second heading line.
    QString printHeading;
    // Whether the labels of slots after midnight say so with "*".
    bool markNextDay = true;
};

// The base of the windows that show the appointment book in an AppointmentGrid, a row per time
// slot from the date chosen in `transDate`: the day book (a column per employee) and one
// employee's week (a column per day). A click on an empty cell or F2 books into it, a click on a
// booked one or F3 changes or deletes its appointment; an appointment dragged onto an empty cell
// moves to that cell's day, slot and employee. F2 and F3 are enabled as the selected cell allows
// (F2 also while no column books for an employee, to say that employees are needed). A new date or
// the search button rebuilds the grid with its first cell selected. Every change and every fill
// commits. F11 prints the grid, F1 opens the book's help page, Esc closes.
//
// A window's .ui names its controls as BookControls does; its constructor calls setupUi, then
// setUpBook, then its first refresh. Its buildGrid describes the book for the date chosen
// (BookView) and hands that to showBook, which lays out and fills; the changes, moves and the
// printout work from the view last shown.
class TAppointBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TAppointBaseForm() override;

    AppointmentGrid* grid() const { return bookGrid; }
    TDatePicker* transDate() const { return dateBox; }
    TXiButton* searchButton() const { return dateSearch; }
    QAction* action(const char* name) const;

    // Shows the book anew for the date chosen, through showBook.
    virtual void buildGrid() = 0;

public slots:
    void insertActionExecute();
    void updateActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void exitActionExecute();

protected:
    explicit TAppointBaseForm(QWidget* owner);

    // Maximises the window, binds the print, help and exit buttons to their actions, connects the
    // actions, the grid, the date and the search button, and sets the date to today.
    template <class Ui> void setUpBook(Ui& ui)
    {
        setUpBook({ ui.grid, ui.transDate, ui.searchButton, ui.insertAction, ui.updateAction, ui.printAction,
            ui.helpAction, ui.exitAction, ui.printButton, ui.helpButton, ui.exitButton });
    }

    // The first day shown.
    QDate firstDay() const;
    // After a change of date: the grid rebuilt and its first data cell selected.
    void refresh();
    // Reads the slots, lays the grid out as `view` says (the selected cell stays where the grid
    // still has it) and fills it.
    void showBook(const BookView& view);

private:
    struct BookControls {
        AppointmentGrid* grid;
        TDatePicker* transDate;
        TXiButton* searchButton;
        QAction* insertAction;
        QAction* updateAction;
        QAction* printAction;
        QAction* helpAction;
        QAction* exitAction;
        TXiButton* printButton;
        TXiButton* helpButton;
        TXiButton* exitButton;
    };

    void setUpBook(const BookControls& controls);
    // Empties the grid and places the appointments of the days shown in the columns of their day
    // and employee; then sets the action states and commits.
    void placeAppointments();
    bool booksForAnEmployee() const;
    void updateActionStates();
    void cellChosen(int slot, int column);
    void appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn);

    BookView shown;
    BookSlots bookSlots;
    AppointmentGrid* bookGrid = nullptr;
    TDatePicker* dateBox = nullptr;
    TXiButton* dateSearch = nullptr;
    QAction* insertAction = nullptr;
    QAction* updateAction = nullptr;
};
