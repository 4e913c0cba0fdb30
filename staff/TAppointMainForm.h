#pragma once

#include "staff/AppointmentBook.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <vector>

class AppointmentGrid;
class QAction;
class TDatePicker;
class TXiButton;
namespace Ui {
class TAppointMainForm;
}

// The appointment book ("預約"): one day as a grid of time slots by the employees who take
// appointments. A click on an empty cell (or F2) books into it, on a booked one (or F3) changes
// or deletes its appointment; an appointment dragged onto an empty cell moves to that employee and
// slot on the same book day. Every change and every refresh commits. F5 searches appointments and
// goes to the chosen one's day, F6 shows one employee's week, F7 sets the hours and slot length,
// F11 prints the day. The employee columns' widths are stored when the book closes.
class TAppointMainForm : public QDialog {
    Q_OBJECT

public:
    explicit TAppointMainForm(QWidget* owner = nullptr);
    ~TAppointMainForm() override;

    AppointmentGrid* grid() const;
    TDatePicker* transDate() const;
    TXiButton* searchButton() const;
    TXiButton* showAllButton() const;
    QAction* action(const char* name) const;

    // The day shown.
    QDate bookDate() const;
    // Rebuilds the slot rows and employee columns, restores the stored widths and fills the day.
    void buildGrid();
    // Places the day's appointments, sets the insert and update states and commits.
    void fillAppointments();

    // Prints an appointment grid through the print preview under the shop's name and
    // `secondHeading`, landscape when it is wider than 700 pixels.
    static void printBook(QWidget* owner, const AppointmentGrid& grid, const QString& secondHeading);

public slots:
    void searchActionExecute();
    void employeeActionExecute();
    void settingActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void exitActionExecute();
    void insertActionExecute();
    void updateActionExecute();
    void showAllButtonClick();

protected:
    void done(int result) override;

private:
    // After a change of date: the first data cell is selected and the grid rebuilt.
    void refresh();
    void updateActionStates();
    void cellChosen(int slot, int column);
    void appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn);

    std::unique_ptr<Ui::TAppointMainForm> ui;
    BookSlots bookSlots;
    std::vector<BookEmployee> employees;
};
