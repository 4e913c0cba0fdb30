#pragma once

#include "staff/TAppointBaseForm.h"

#include <memory>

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

    // Does nothing without a chosen employee.
    void fillAppointments() override;

protected:
    QList<QStringList> columnTitles() const override;
    // Lists the employees, the first one chosen.
    void laidOut() override;
    BookColumn bookColumn(int column) const override;
    QString printHeading() const override;

private:
    std::unique_ptr<Ui::TAppointEmployeeForm> ui;
};
