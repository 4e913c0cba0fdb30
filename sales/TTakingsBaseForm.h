#pragma once

#include "data/SalesRecords.h"
#include "data/StaffRecords.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class EmployeeChoice;
class PaymentPanel;
class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class ReceiptBuilder;
class TALEdit;
class TLabel3D;
class TXiButton;

// What the caller opens a takings window for.
enum class TakingsMode {
    // A new record, booked by the caller once saved: its booking prints the receipt layout's
    // automatic copies, and the print button shows only while there are none.
    newRecord,
    // A stored record changed: no automatic receipts; F11 prints one.
    change,
    // A stored record shown read-only: no save and no print button, no automatic receipts; the
    // save does nothing and only "取消 Esc" closes the window. F11 still prints what it shows.
    view,
};

// The base of the takings windows (package purchase, single sale, product sale): the four
// commands, the payment (sales/PaymentPanel.h) with the pole display and the cash drawer, the
// credited employees, a save that only checks, and what goes out once the caller has booked and
// committed the record: the change and the cash drawer, then the automatic receipts.
//
// Writing one: its .ui holds saveButton/saveAction, cancelAction, printButton/printAction,
// helpButton/helpAction, the payment boxes payment, totalAmount, receive and change, and the employee
// boxes employeeId, employee and selectEmployeeButton. Its constructor takes the caller's mode and
// passes it on, calls setupUi, then setUpTakings with the rest of what the base needs; it describes
// itself in takings(), which the base asks once at the start of a save, a print and the receipts
// of a booking, and works from alone. For example:
//
//   TSaleForm::TSaleForm(TakingsMode mode, QWidget* owner)
//       : TTakingsBaseForm(mode, owner), ui(std::make_unique<Ui::TSaleForm>())
//   {
//       ui->setupUi(this);
//       setUpTakings(*ui,
//           { .cancelButton = ui->cancelButton,
//               .receivedLabel = ui->receiveLabel,
//               .employeeRole = RoleFilter::sale,
//               .helpPage = HelpPage::sale,
//               .dueRefusal = "金額錯誤.",
//               .receivedRefusal = "金額錯誤." });
//   }
//   TTakingsBaseForm::Takings TSaleForm::takings(TakingsStep step)
//   {
//       return { step == TakingsStep::save ? saveRefusal() : numbersRefusal(),
//           receiptOf(receiptTexts(), drawSaleReceipt) };
//   }
//
// The window states the rest as values: refreshPayment() once it shows a new total due, and in its
// show/read pair showTakings(...) for a stored record and readTakings(...) for the record it fills.
// It writes no state of the base, and the base calls nothing of it but takings().
class TTakingsBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TTakingsBaseForm() override;

    // Call once the booking of the saved record is committed: the change on the customer display
    // and the cash drawer (when Enter confirmed the amount received and the record is paid by a
    // method), then the automatic receipts of a new record.
    void bookingCommitted();

protected:
    TTakingsBaseForm(TakingsMode mode, QWidget* owner);

    TakingsMode mode() const { return opened; }

    // A check that failed: its message and the box to type again (none: the message alone).
    struct Refusal {
        QString message;
        QLineEdit* box = nullptr;
    };

    // What a takings window states about itself once, besides the widgets its form names alike.
    struct Setup {
        // The boxes of one credited employee: number, name and picker button.
        struct Employee {
            TALEdit* id;
            TALEdit* name;
            QAbstractButton* pickButton;
        };
        // The button of cancelAction, and the caption whose click opens the number pad for the
        // amount received.
        TXiButton* cancelButton = nullptr;
        TLabel3D* receivedLabel = nullptr;
        // A second credited employee, where the window has one.
        std::optional<Employee> secondEmployee = std::nullopt;
        // Who may be credited: the employee picker lists the employees of this role (RoleFilter::).
        uint8_t employeeRole = 0;
        // Its page for helpAction, one of HelpPage::...
        QString helpPage;
        // Its messages for a total due and an amount received that are no amounts.
        QString dueRefusal;
        QString receivedRefusal;
    };

    // Sets the window up from the widgets of its .ui (see above) and `setup`: binds the commands as
    // the mode wants them, builds the payment and the employees (an employee found or picked
    // refreshes the payment).
    template <class Form> void setUpTakings(const Form& form, const Setup& setup)
    {
        setUpWidgets({ { form.saveButton, form.saveAction }, { setup.cancelButton, form.cancelAction },
                         { form.printButton, form.printAction }, { form.helpButton, form.helpAction } },
            { form.payment, form.totalAmount, form.receive, form.change },
            { form.employeeId, form.employee, form.selectEmployeeButton }, setup);
    }

    // What the base asks its window for.
    enum class TakingsStep {
        // The save.
        save,
        // A receipt: printed by hand (F11), or those of a booking.
        print,
    };
    // The record as the window shows it, described for one step: the base works from it alone.
    struct Takings {
        // The first refusal of the window's own checks for the step, in order: those of the save,
        // or those of a receipt, which shows only numbers the save would take. The save then checks
        // the fee the payment method charges (paymentCostRefusal). None: the step goes on.
        std::optional<Refusal> refusal;
        // The receipt of what the window shows, drawn from the texts taken with the description.
        std::function<void(ReceiptBuilder&)> receipt;
    };
    // Asked once at the start of a save, of a receipt printed by hand, and of a booking's receipts.
    virtual Takings takings(TakingsStep step) = 0;

    // A receipt drawn by `draw` from a copy of `texts`.
    template <class Texts>
    static std::function<void(ReceiptBuilder&)> receiptOf(
        const Texts& texts, void (*draw)(ReceiptBuilder&, const Texts&))
    {
        return [texts, draw](ReceiptBuilder& receipt) { draw(receipt, texts); };
    }

    // The payment refresh, once the window shows a new total due: the amount due as shown received,
    // change "0"; while the payment boxes show (a product sale paid from a cash package hides them),
    // the amount received takes the focus and the customer display shows the amount due.
    void refreshPayment();
    // The total due on the customer display, in mode 1.
    void showAmountDue();
    // The save's check of the change: the amount received covers the total and the change shown is
    // what Enter in the amount received works out for it now.
    bool changeAgrees() const;

    // What a stored record holds of the payment and the credited employees.
    struct StoredTakings {
        dbReference<Payment> method;
        double received = 0;
        dbReference<Employee> employee;
        // Only for a window whose setup names a second employee.
        dbReference<Employee> secondEmployee = {};
    };
    // Shows them: a record stored without a method (or with one no longer listed) shows none. Call
    // once the total due is shown.
    void showTakings(const StoredTakings& stored);

    // The payment and the credited employees of the record, as the window holds them.
    struct TakingsRead {
        // The method chosen; null when none is, or while the payment boxes are hidden.
        dbReference<Payment> method;
        // The method's fee on the amount charged.
        double paymentCost = 0;
        dbReference<Employee> employee;
        dbReference<Employee> secondEmployee;
    };
    // For a record charged `charged`. The save has checked the fee: one below 0 still raises
    // dbException (paymentCost), and the caller rolls back.
    TakingsRead readTakings(double charged) const;

    // A price changed without Enter would be stored while the total, the amount received and the
    // change were worked out from the one before: its refusal, when the amount in `price` is not the
    // one in `total`. Both boxes hold amounts.
    static std::optional<Refusal> unconfirmedPrice(QLineEdit* price, QLineEdit* total);

private:
    struct Command {
        TXiButton* button;
        QAction* action;
    };
    struct Commands {
        Command save, cancel, print, help;
    };
    struct PaymentBoxes {
        QComboBox* method;
        TALEdit* due;
        TALEdit* received;
        TALEdit* change;
    };
    void setUpWidgets(const Commands& commands, const PaymentBoxes& paymentBoxes,
        const Setup::Employee& firstEmployee, const Setup& setup);

    // The save: nothing in a view; else the window's first refusal is told, then that of a fee the
    // payment method cannot charge, or the window closes with OK. Nothing is written.
    void saveActionExecute();
    // One receipt of what the window shows, unless a number on it is one the save would refuse.
    void printActionExecute();
    // Tells the refusal, naming its box.
    void tell(const Refusal& refusal);

    const TakingsMode opened;
    // The receipts a booking prints by itself.
    const int automaticReceipts;
    std::unique_ptr<PaymentPanel> paymentPanel;
    std::unique_ptr<EmployeeChoice> firstChoice;
    std::unique_ptr<EmployeeChoice> secondChoice;
};
