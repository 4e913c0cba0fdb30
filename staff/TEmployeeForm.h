#pragma once

#include "data/KesraBuffer.h"
#include "data/StaffRecords.h"
#include "staff/CommissionStage.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class StringGrid;
class TALEdit;
namespace Ui {
class TEmployeeForm;
}

// The dialog of one employee: identity and contacts, the settings-login password, the rights, the
// role flags, the sales commission rates and the service commission per service category. It writes
// nothing: on mrOk the employee list reads the boxes into the record with readEmployee, stores it
// and then the commission rows with storeCommissions, so that Cancel leaves everything as it was.
class TEmployeeForm : public QDialog {
    Q_OBJECT

public:
    explicit TEmployeeForm(QWidget* owner = nullptr);
    ~TEmployeeForm() override;

    // The employee being changed, set before showEmployee; null for a new employee.
    dbReference<Employee> employeeRef;

    TALEdit* id() const;
    TALEdit* name() const;
    TALEdit* hkid() const;
    TALEdit* telephone() const;
    QPlainTextEdit* address() const;
    QPlainTextEdit* remark() const;
    TALEdit* password() const;
    TALEdit* commission() const;
    TALEdit* packageCommission() const;
    // One checkable item per right, in permissionBits order.
    QListWidget* permission() const;
    QCheckBox* buyPackage() const;
    QCheckBox* usePackage() const;
    QCheckBox* sale() const;
    QCheckBox* saleProduct() const;
    QCheckBox* appointment() const;
    // Column 1 the service category, column 2 the rate; row i lists commissionRows()[i - 1].
    StringGrid* commissionGrid() const;
    const std::vector<StagedCommission>& commissionRows() const;

    // Sets the boxes from the record and lists the commission rows of employeeRef. A stored password
    // is never shown: the box then holds a mark that stands for it.
    void showEmployee(const Employee& employee);
    // Fills the record from the boxes as saved. The password: the stored digest while the box was not
    // edited, "" when it was emptied, else the digest of the typed text. Texts live in the dialog's
    // arena, so the dialog must outlive the writing of the record.
    void readEmployee(Employee& employee);
    // Writes the commission rows as the dialog lists them, as the rows of `employee`. No commit.
    void storeCommissions(dbReference<Employee> employee) const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void addCommissionClick();
    void editCommissionClick();
    void deleteCommissionClick();
    void importButtonClick();

private:
    void listCommissions();
    std::optional<double> askRate(QString text);

    std::unique_ptr<Ui::TEmployeeForm> ui;
    KesraBuffer texts;
    CommissionStage commissions;
    std::string storedDigest;
    bool passwordEdited = false;
};
