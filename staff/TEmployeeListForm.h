#pragma once

#include "data/StaffRecords.h"
#include "ui/TListBaseForm.h"

#include <cstdint>
#include <memory>

class TALEdit;
class TXiButton;
namespace Ui {
class TEmployeeListForm;
}

// The employees, searched by number and name. In list mode it adds, changes and deletes them
// through TEmployeeForm, prints and exports; with its action panel hidden it is the employee picker,
// narrowed by roleFilter to the employees allowed for the caller's kind of work. The grid is filled
// each time the window is shown, on "尋找" and on Enter in either search box.
class TEmployeeListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 5;

    explicit TEmployeeListForm(QWidget* owner = nullptr);
    ~TEmployeeListForm() override;

    // Which employees are listed, one of RoleFilter:: (staff/Employees.h); set before showing.
    uint8_t roleFilter = 0;

    // The search boxes: the number (typed letters become capitals) and the name.
    TALEdit* id() const;
    TALEdit* name() const;
    TXiButton* searchButton() const;

    void refreshList() override;

protected:
    void showEvent(QShowEvent* event) override;
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TEmployeeListForm> ui;
};

// The employee picker: shows the list with its action panel hidden and `roleFilter` (RoleFilter::)
// and returns the employee picked, or a null reference when the user cancelled.
dbReference<Employee> pickEmployee(QWidget* owner, uint8_t roleFilter);
