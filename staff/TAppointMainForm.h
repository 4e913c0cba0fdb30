#pragma once

#include "staff/TAppointBaseForm.h"

#include <memory>

namespace Ui {
class TAppointMainForm;
}

// The appointment book ("預約"): one day as a grid of time slots by the employees who take
// appointments, each column booking for its employee on the day shown (see TAppointBaseForm); a
// drag moves an appointment to another employee and slot of the same book day. F5 searches
// appointments and goes to the chosen one's day, F6 shows one employee's week, F7 sets the hours
// and slot length, F11 prints the day. The employee columns' widths are stored when the book closes.
class TAppointMainForm : public TAppointBaseForm {
    Q_OBJECT

public:
    explicit TAppointMainForm(QWidget* owner = nullptr);
    ~TAppointMainForm() override;

    TXiButton* showAllButton() const;

    // The day shown.
    QDate bookDate() const { return firstDay(); }
    // A column per employee who takes appointments, in the width stored for it.
    void buildGrid() override;

public slots:
    void searchActionExecute();
    void employeeActionExecute();
    void settingActionExecute();
    void showAllButtonClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::TAppointMainForm> ui;
};
