#pragma once

#include "sales/PaymentPanel.h"
#include "staff/EmployeeChoice.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QLineEdit;
class ReceiptBuilder;
class TALEdit;
class TLabel3D;
class TXiButton;

// What the takings windows (package purchase, single sale, product sale) have in common: the four
// commands, the payment (sales/PaymentPanel.h), the credited employees, a save that only checks, and
// what goes out once their caller has booked and committed the record: the change and the cash
// drawer, then the automatic receipts.
//
// Writing one: its .ui holds saveButton/saveAction, cancelAction, printButton/printAction,
// helpButton/helpAction, the payment boxes payment, totalAmount, receive and change, and the employee
// boxes employeeId, employee and selectEmployeeButton. The constructor calls setupUi, then
// setUpTakings with the rest; the base builds the payment and the employees and owns the commands.
// For example:
//
//   ui->setupUi(this);
//   setUpTakings(*ui,
//       { .cancelButton = ui->cancelButton,
//           .receivedLabel = ui->receiveLabel,
//           .employeePicker = [this] { return pickEmployee(this, RoleFilter::sale); },
//           .helpPage = HelpPage::sale,
//           .payment = { .dueRefusal = QStringLiteral("金額錯誤."),
//               .receivedRefusal = QStringLiteral("金額錯誤.") },
//           .saveRefusal = [this] { return saveRefusal(); },
//           .printRefusal = [this] { return numbersRefusal(); },
//           .receipt = [this](ReceiptBuilder& receipt) { drawSaleReceipt(receipt, receiptTexts()); } });
class TakingsDialog : public QDialog {
    Q_OBJECT

public:
    ~TakingsDialog() override;

    // Receipt copies a booked record prints: the receipt layout's autoPrintCount (0 without a
    // layout row); callers set 0 for an edit or a view.
    int autoPrintCount = 0;

    // Call once the booking of the saved record is committed: the change on the customer display
    // and the cash drawer (when Enter confirmed the amount received and the record is paid by a
    // method), then the automatic receipts.
    void bookingCommitted();

    // The save and print buttons: a caller hides them for a view, and the print button while the
    // receipts print themselves.
    TXiButton* saveButton() const { return save; }
    TXiButton* printButton() const { return print; }

public slots:
    // The save: nothing while the save button is hidden (a view); else the window's first refusal
    // is told, then that of a fee the payment method cannot charge (PaymentPanel::feeRefusal), or
    // the window closes with OK. Nothing is written.
    void saveActionExecute();
    // One receipt of what the window shows, unless a number on it is one the save would refuse.
    void printActionExecute();
    void helpActionExecute();
    void cancelActionExecute();

protected:
    explicit TakingsDialog(QWidget* owner);

    // A check of the save that failed: its message and the box to type again (none: the message
    // alone).
    struct Refusal {
        QString message;
        QLineEdit* box = nullptr;
    };
    using Checks = std::function<std::optional<Refusal>()>;

    // What a takings window states about itself besides the widgets its form names alike.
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
        // The employee picker of the window's role (pickEmployee).
        EmployeeChoice::Picker employeePicker;
        // Its page for helpAction, one of HelpPage::...
        QString helpPage;
        PaymentPanel::Rules payment;
        // The checks of the save, in order: the first refusal, or none.
        Checks saveRefusal;
        // The checks of a receipt printed by hand: it shows only numbers the save would take.
        Checks printRefusal;
        // Draws the record's receipt from what the window shows.
        std::function<void(ReceiptBuilder&)> receipt;
    };

    // Sets the window up from the widgets of its .ui (see above) and `setup`: binds the commands,
    // builds the payment and the employees (an employee found or picked refreshes the payment).
    template <class Form> void setUpTakings(const Form& form, const Setup& setup)
    {
        setUpWidgets({ { form.saveButton, form.saveAction }, { setup.cancelButton, form.cancelAction },
                         { form.printButton, form.printAction }, { form.helpButton, form.helpAction } },
            { form.payment, form.totalAmount, form.receive, form.change, setup.receivedLabel,
                form.saveButton },
            { form.employeeId, form.employee, form.selectEmployeeButton }, setup);
    }

    PaymentPanel& payment() const { return *paymentPanel; }
    EmployeeChoice& employee() const { return *firstChoice; }
    // Only for a window whose setup names a second employee.
    EmployeeChoice& secondEmployee() const { return *secondChoice; }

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
    void setUpWidgets(const Commands& commands, const PaymentPanel::Boxes& paymentBoxes,
        const Setup::Employee& firstEmployee, const Setup& setup);
    // Tells the refusal, naming its box.
    void tell(const Refusal& refusal);
    void printReceipts(int copies);

    Setup takings;
    TXiButton* save = nullptr;
    TXiButton* print = nullptr;
    std::unique_ptr<PaymentPanel> paymentPanel;
    std::unique_ptr<EmployeeChoice> firstChoice;
    std::unique_ptr<EmployeeChoice> secondChoice;
};
