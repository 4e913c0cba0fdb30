#pragma once

#include "staff/AppointmentBook.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <vector>

class AppointmentGrid;
class QAction;
class TDatePicker;
class TXiButton;

// The base of the windows that show the appointment book in an AppointmentGrid, a row per time
// slot from the date chosen in `transDate`: the day book (a column per employee) and one
// employee's week (a column per day). A click on an empty cell or F2 books into it, a click on a
// booked one or F3 changes or deletes its appointment; an appointment dragged onto an empty cell
// moves to that cell's day, slot and employee. F2 and F3 are enabled as the selected cell allows
// (F2 also while no employee takes appointments, to say that employees are needed). A new date or
// the search button rebuilds the grid with its first cell selected. Every change and every fill
// commits. F11 prints the grid, F1 opens the book's help page, Esc closes.
//
// A window's .ui names its controls as BookControls does; its constructor calls setupUi, then
// setUpBook, then its first refresh. It states its shape (BookShape), its columns' titles and
// what they stand for (columnTitles, bookColumn), and fills the appointments it shows
// (fillAppointments, through placeAppointments).
class TAppointBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TAppointBaseForm() override;

    AppointmentGrid* grid() const { return bookGrid; }
    TDatePicker* transDate() const { return dateBox; }
    TXiButton* searchButton() const { return dateSearch; }
    QAction* action(const char* name) const;

    // Reads the slots and the employees, lays the grid out anew (the selected cell stays where the
    // grid still has it) and fills.
    void buildGrid();
    // Places the appointments the grid shows, sets the insert and update states and commits.
    virtual void fillAppointments() = 0;

public slots:
    void insertActionExecute();
    void updateActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void exitActionExecute();

protected:
    // What a column books: its day, counted from the first day shown, and its employee's position
    // in `employees`.
    struct BookColumn {
        int day;
        int employee;
    };

    struct BookShape {
        // The book days a fill reads: 1 for a day, 7 for a week.
        int days;
        // Whether the labels of slots after midnight say so with "*".
        bool markNextDay;
        QStringList cornerTitles;
    };

    TAppointBaseForm(QWidget* owner, const BookShape& shape);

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
    // Empties the grid and places the appointments of the days shown (of `employee` only unless
    // it is null) in the columns of their day and employee; then sets the action states and
    // commits.
    void placeAppointments(dbReference<Employee> employee = {});
    // The employee at a position of `employees`; null when there is none.
    dbReference<Employee> employeeAt(int position) const;

    // Each column's title lines, as many as the corner's, for the book just read.
    virtual QList<QStringList> columnTitles() const = 0;
    // What the window adds to a new layout before it is filled.
    virtual void laidOut() { }
    virtual BookColumn bookColumn(int column) const = 0;
    // The printout's second heading line.
    virtual QString printHeading() const = 0;

    BookSlots bookSlots;
    std::vector<BookEmployee> employees;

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
    void updateActionStates();
    void cellChosen(int slot, int column);
    void appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn);

    const BookShape shape;
    AppointmentGrid* bookGrid = nullptr;
    TDatePicker* dateBox = nullptr;
    TXiButton* dateSearch = nullptr;
    QAction* insertAction = nullptr;
    QAction* updateAction = nullptr;
};
