#pragma once

#include "staff/AppointmentBook.h"
#include "ui/TListBaseForm.h"

#include <memory>
#include <vector>

class QComboBox;
class TALEdit;
class TDatePicker;
class TXiButton;
namespace Ui {
class TAppointmentListForm;
}

// The appointment search ("預約列表"): the appointments of a date range, of every employee ("所有")
// or one, oldest first; or, while a member number is typed, every appointment of that member,
// newest first, whatever the dates and employee. A search runs on "尋找", on a change of date or
// employee and on Enter in the member number, and commits. A double click or Enter on a data row
// closes the list with mrOk; the caller reads chosenId(). It prints and exports; it adds, changes
// and deletes nothing and stores no column widths.
class TAppointmentListForm : public TListBaseForm {
    Q_OBJECT

public:
    explicit TAppointmentListForm(QWidget* owner = nullptr);
    ~TAppointmentListForm() override;

    TDatePicker* fromDate() const;
    TDatePicker* toDate() const;
    QComboBox* employee() const;
    TALEdit* member() const;
    TXiButton* searchButton() const;

    void refreshList() override;

protected:
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TAppointmentListForm> ui;
    std::vector<BookEmployee> employees;
};
