#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"
#include "sales/PaymentMethods.h"

#include <QDialog>
#include <memory>
#include <optional>

struct Discount;
struct Employee;
struct Member;
struct Sale;
struct SaleReceipt;
struct Service;
class QLineEdit;
class TALEdit;
class TXiButton;
namespace Ui {
class TSaleForm;
}

// One single-visit sale ("單次消費") of a service to a member: the service with its minutes (or
// times) and price, an optional discount, the payment method with the amount received and the
// change, the handling employee, reference and invoice numbers and the points multiplier. The
// window checks the input; it writes nothing but the sale's discount use, which readSale replaces.
// The amount due goes to the customer display (mode 1) whenever it changes. Nothing else leaves
// before the sale is stored: once the caller has committed the booking, bookingCommitted prints the
// receipts and, when Enter confirmed the amount received, shows the change (mode 4) and opens the
// cash drawer.
//
// A new sale (the main window's F5):
//   TSaleForm form(this);
//   form.printButton()->setVisible(form.autoPrintCount == 0);
//   form.prepareSale(member);
//   if (form.exec() == mrOk) {
//       bookSale([&](Sale& s) { form.readSale(s); }); mainDatabase.commit(); form.bookingCommitted();
//   }
// An edit: autoPrintCount = 0, showSale(stored), commit, exec; on mrOk changeSale with readSale,
// commit, bookingCommitted.
// A read-only view: printButton()->hide(), autoPrintCount = 0, showSale(stored),
// saveButton()->hide(), exec; only "取消 Esc" closes it and nothing is written.
class TSaleForm : public QDialog {
    Q_OBJECT

public:
    explicit TSaleForm(QWidget* owner = nullptr);
    ~TSaleForm() override;

    // Receipts printed when the sale is saved: the layout's automatic copies (0 without a layout
    // row); callers set 0 for an edit or a view.
    int autoPrintCount = 0;

    TXiButton* saveButton() const;
    TXiButton* printButton() const;

    // A new sale for the member, with the next invoice number proposed.
    void prepareSale(dbReference<Member> member);
    // Fills the window from a stored sale; writes nothing.
    void showSale(const Sale& sale);
    // Fills the record from the window (its texts live as long as the window) and replaces its
    // discount use. The save checks have passed: a number that does not convert still raises
    // ConversionError, and the caller rolls back.
    void readSale(Sale& sale);
    // Makes the service the sale's: its number, category and period, price (with the chosen
    // discount applied) and minutes; the start time goes back by its minutes.
    void applyService(dbReference<Service> service);
    // Call once the booking of the saved sale is committed: the change on the customer display and
    // the cash drawer (when Enter confirmed the amount received), then the automatic receipts.
    void bookingCommitted();

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void selectServiceButtonClick();
    void halfButtonClick();
    void discountButtonClick();
    void selectEmployeeButtonClick();
    void priceLabelClick();
    void receiveLabelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void serviceIdEnter();
    void minuteEnter();
    void priceEnter();
    void employeeIdEnter();
    void receiveEnter();
    // The amount due as the amount received, change 0, and the amount due on the customer display.
    void paymentRefresh();

    // Sets the price from an undiscounted one, with the chosen discount applied (never below 0),
    // as the total too, and refreshes the payment.
    void setServicePrice(double undiscounted);
    void showPrice(double price);
    void showEmployee(dbReference<Employee> employee);
    void clearEmployee();
    // A check of the save that failed: its message and the box to type again.
    struct Refusal {
        QString message;
        QLineEdit* field;
    };
    // The checks of the save, in order; the first failure, or nothing.
    std::optional<Refusal> saveRefusal() const;
    SaleReceipt receiptTexts() const;
    void printReceipts(int copies);
    // Minutes typed in `minute`: a whole number from 0 to the field's highest; nothing otherwise.
    std::optional<int> typedMinutes() const;
    // The start of a service of `minutes` that ends now, in the date and the time boxes: on the
    // previous day when it began before midnight.
    void showStartTime(int minutes);
    // Shows the message and selects the field's text for typing it again.
    void refuse(const QString& message, QLineEdit* field);

    std::unique_ptr<Ui::TSaleForm> ui;
    KesraBuffer buffer;
    QList<PaymentChoice> payments;
    dbReference<Member> memberRef;
    dbReference<Service> serviceRef;
    dbReference<Discount> discountRef;
    dbReference<Employee> employeeRef;
    // The price before the chosen discount, while the shown price is a discounted one.
    std::optional<double> undiscountedPrice;
    // Enter accepted the amount received: the drawer opens once the sale is stored.
    bool changeConfirmed = false;
};
