#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"
#include "sales/PaymentMethods.h"
#include "sales/ProductSales.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

struct Discount;
struct Employee;
struct Member;
struct Product;
struct ProductSale;
struct ProductSaleReceipt;
class QLineEdit;
class StringGrid;
class TALEdit;
class TXiButton;
namespace Ui {
class TProductSaleForm;
}

// The window in which the front desk sells products to a member ("貨品銷售表格"): lines priced by
// the member's price tier, a discount spread over the lines or one line changed in the line
// dialog, payment by a method (with the customer display and the cash drawer) or from one of the
// member's cash packages (possibly used by another member), two employees and the receipt. It
// checks the input; it writes nothing but the sale's discount use, which readProductSale
// replaces. The booking is sales/ProductSales.h's. While the payment is taken the customer display
// shows the amount due; receipts, the change and the cash drawer wait for bookingCommitted, which
// the caller runs once the booking is committed.
//
//   New sale:  TProductSaleForm form(this); form.printButton()->setVisible(form.autoPrintCount == 0);
//              form.isMember = sellsAtMemberPrices(number); form.prepareProductSale(member);
//              if (form.exec() == mrOk) bookProductSale(reader, form.saleLines()); commit;
//              form.bookingCommitted().
//   Edit:      form.autoPrintCount = 0; form.isMember = ...; form.showProductSale(stored); commit;
//              exec; on mrOk changeProductSale(ref, reader, form.saleLines()); commit and
//              bookingCommitted, or roll back.
//   View:      form.printButton()->hide(); form.autoPrintCount = 0; form.showProductSale(stored);
//              form.saveButton()->hide(); exec; nothing is written.
class TProductSaleForm : public QDialog {
    Q_OBJECT

public:
    explicit TProductSaleForm(QWidget* owner = nullptr);
    ~TProductSaleForm() override;

    // Receipts the save prints: the layout's automatic copies (0 without a layout row).
    int autoPrintCount = 0;
    // Whether the customer buys at member prices (a VIP price goes before them).
    bool isMember = false;

    TXiButton* saveButton() const;
    TXiButton* printButton() const;

    // A new sale for the member: its unexpired cash packages, the next invoice number.
    void prepareProductSale(dbReference<Member> member);
    // Fills the window from a stored sale; writes nothing.
    void showProductSale(const ProductSale& sale);
    // Fills the record from the window (its texts live as long as the window) and replaces its
    // discount use. The save's checks have passed; a number that no longer converts raises
    // ConversionError and the caller rolls back.
    void readProductSale(ProductSale& sale);
    // The lines of the grid, top down.
    QList<ProductSaleLine> saleLines() const;
    // The sale's texts for its row in the list: date, invoice number, total quantity, total.
    QStringList listTexts() const;
    // Call once the booking of the saved sale is committed: for a sale paid by a method whose amount
    // received Enter confirmed, the change on the customer display and the cash drawer; then the
    // automatic receipts.
    void bookingCommitted();

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void addItemButtonClick();
    void selectProductButtonClick();
    void deleteItemClick();
    void gridDblClick();
    void discountButtonClick();
    void paymentChange();
    void receiveLabelClick();
    void packageBuyGridSelectCell(int row);
    void selectUserButtonClick();
    void userChange();
    void selectEmployeeButtonClick();
    void selectEmployee2ButtonClick();

protected:
    // Enter in the payment box: paymentChange.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One employee's boxes and reference.
    struct EmployeeBoxes {
        TALEdit* id;
        TALEdit* name;
        dbReference<Employee>* ref;
    };

    void idEnter();
    void receiveEnter();
    void employeeIdEnter(const EmployeeBoxes& boxes);
    void pickEmployeeInto(const EmployeeBoxes& boxes);
    void showEmployee(const EmployeeBoxes& boxes, dbReference<Employee> employee);
    void clearEmployee(const EmployeeBoxes& boxes);
    EmployeeBoxes firstEmployee();
    EmployeeBoxes secondEmployee();

    // The chosen product's number, name, tier price and stock; the focus goes to the quantity.
    void showProduct();
    // The price of the product for this customer: VIP, member or shop price.
    double tierPrice(const Product& product) const;
    void appendLine(dbReference<Product> product, const QString& id, const QString& name, double listPrice,
        double unitPrice, int quantity);
    // totalQuantity and totalAmount := the sums of the lines.
    void sumLines();
    // Every line at its product's tier price, as without a discount.
    void restoreTierPrices();
    // Spreads the discount over the lines in proportion to their amounts; false (nothing changed)
    // when the lines add up to nothing to spread over.
    bool spreadDiscount(const Discount& discount);
    // The member's cash packages that can pay now, newest first.
    void listCashPackages(dbReference<Member> member);
    void addPackageRow(const PackageBuy& package, dbReference<PackageBuy> ref, double balance);
    void showSharers(const PackageBuy& package);
    bool packagePageActive() const;
    int selectedPackageRow() const;

    // A check of the save that failed: its message and the box to type again.
    struct Refusal {
        QString message;
        QLineEdit* field;
    };
    // The checks of the save, in order; the first failure, or nothing.
    std::optional<Refusal> saveRefusal();
    ProductSaleReceipt receiptTexts() const;
    void printReceipts(int copies);
    // Shows the message and selects the field's text for typing it again.
    void refuse(const QString& message, QLineEdit* field);

    std::unique_ptr<Ui::TProductSaleForm> ui;
    KesraBuffer buffer;
    QList<PaymentChoice> payments;
    dbReference<Member> memberRef;
    dbReference<Product> productRef;
    dbReference<Discount> discountRef;
    dbReference<Employee> employeeRef;
    dbReference<Employee> employee2Ref;
    bool storedSale = false;
    // Enter accepted the amount received: the drawer opens once the sale is stored.
    bool changeConfirmed = false;
};
