#pragma once

#include "staff/AppointmentBook.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <vector>

class AppointmentGrid;
class QAction;
class QListWidget;
class TDatePicker;
class TXiButton;
namespace Ui {
class TAppointEmployeeForm;
}

// One employee's week ("預約"): seven day columns from the chosen date by the book's time slots,
// for the employee chosen in the list at the right (the first after every rebuild). It works as
// the day book does: F2 or a click books into an empty cell, F3 or a click changes or deletes an
// appointment, a drag moves one to another day and slot of the same employee, F11 prints the week.
// Every change and every fill commits; it stores no column widths.
class TAppointEmployeeForm : public QDialog {
    Q_OBJECT

public:
    explicit TAppointEmployeeForm(QWidget* owner = nullptr);
    ~TAppointEmployeeForm() override;

    AppointmentGrid* grid() const;
    QListWidget* selGrid() const;
    TDatePicker* transDate() const;
    TXiButton* searchButton() const;
    QAction* action(const char* name) const;

    // The first day shown.
    QDate firstDate() const;
    // Rebuilds the day columns, the slot rows and the employee list (its first employee chosen), then
    // fills.
    void buildGrid();
    // Places the chosen employee's appointments of the week, sets the insert and update states and
    // commits; does nothing without a chosen employee.
    void fillAppointments();

public slots:
    void printActionExecute();
    void helpActionExecute();
    void exitActionExecute();
    void insertActionExecute();
    void updateActionExecute();

private:
    void refresh();
    void updateActionStates();
    // The employee chosen in the list; null when none.
    dbReference<Employee> chosenEmployee() const;
    void cellChosen(int slot, int column);
    void appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn);

    std::unique_ptr<Ui::TAppointEmployeeForm> ui;
    BookSlots bookSlots;
    std::vector<BookEmployee> employees;
};
