#pragma once

#include "staff/TAppointBaseForm.h"

#include <memory>
#include <vector>

class QListWidget;
namespace Ui {
class TAppointEmployeeForm;
}

// One employee's week ("預約"): seven day columns from the chosen date by the book's time slots,
// for the employee chosen in the list at the right (the first after every rebuild). It works as
// the day book does (see TAppointBaseForm), each column booking for the chosen employee on its
// day; a drag moves an appointment to another day and slot of the same employee. F11 prints the
// week. It stores no column widths.
class TAppointEmployeeForm : public TAppointBaseForm {
    Q_OBJECT

public:
    explicit TAppointEmployeeForm(QWidget* owner = nullptr);
    ~TAppointEmployeeForm() override;

    QListWidget* selGrid() const;

    // Lists the employees, the first one chosen, and shows the week.
    void buildGrid() override;

private:
    // The week of the employee chosen in the list.
    void showWeek();

    std::unique_ptr<Ui::TAppointEmployeeForm> ui;
    std::vector<BookEmployee> employees;
};
