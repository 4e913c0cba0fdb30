#pragma once

#include "data/KesraBuffer.h"
#include "data/MemberRecords.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TALEdit;
enum class BuyNumber;
class TPackageListForm;
class TXiButton;
struct PackageBuyReceipt;
namespace Ui {
class TPackageBuyForm;
}

// The window in which the front desk composes one package purchase ("套票購買表格"): a minutes
// package (a service bought a number of times) or a cash package (a typed amount), the package
// offer that matches it, a discount, the sharing members, the payment with the customer display
// and the cash drawer, and the employees. It writes nothing but the discount use that
// readPackageBuy replaces; the caller books the record (packages/PackageBuys.h). While the payment
// is taken the customer display shows the amount due; receipts, the change and the cash drawer
// wait for bookingCommitted, which the caller runs once the booking is committed.
//
//   New purchase:   TPackageBuyForm form(this); form.printButton()->setVisible(form.autoPrintCount == 0);
//                   form.preparePackageBuy(member);
//                   if (form.exec() == mrOk) bookPackageBuy(form.memberRef, form.packageNumber(),
//                       [&](PackageBuy& p) { form.readPackageBuy(p); }); then commit and
//                   form.bookingCommitted().
//   Change:         form.autoPrintCount = 0; form.showPackageBuy(stored); commit; exec; on mrOk
//                   changePackageBuy(ref, form.packageNumber(), reader); then commit and
//                   bookingCommitted.
//   Read-only view: form.printButton()->hide(); form.autoPrintCount = 0; form.showPackageBuy(stored);
//                   form.saveButton()->hide(); form.exec(); nothing is written.
class TPackageBuyForm : public QDialog {
    Q_OBJECT

public:
    explicit TPackageBuyForm(QWidget* owner = nullptr);
    ~TPackageBuyForm() override;

    // Receipt copies the save prints; starts as the receipt layout's autoPrintCount.
    int autoPrintCount = 0;
    // The buyer.
    dbReference<Member> memberRef;

    // A new purchase of the member: proposes the package and invoice numbers; the balances are
    // not shown (they start from the price and minutes).
    void preparePackageBuy(dbReference<Member> member);
    // A stored purchase, for a change (balances shown and editable) or a read-only view.
    void showPackageBuy(const PackageBuy& purchase);
    // Fills the record from the window and replaces its discount use (the one write). Call after
    // the save's checks have passed: every number is read as checked there.
    void readPackageBuy(PackageBuy& purchase);
    // The package number as typed.
    QString packageNumber() const;
    // The purchase as the receipt prints it: the texts shown now.
    PackageBuyReceipt receiptTexts() const;
    // Call once the booking of the saved purchase is committed: the change on the customer display
    // and the cash drawer (when Enter confirmed the amount received), then the automatic receipts.
    void bookingCommitted();

    TXiButton* printButton() const;
    TXiButton* saveButton() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void printActionExecute();
    void helpActionExecute();
    void serviceIdKeyPress();
    void selectServiceButtonClick();
    void addItemButtonClick();
    void timeKeyPress();
    void priceKeyPress();
    void selectPackageButtonClick();
    void cancelButtonClick();
    void transDateChange();
    void isShareClick();
    void discountButtonClick();
    void share1ButtonClick();
    void share2ButtonClick();
    void paymentChange();
    void receiveKeyPress();
    void employeeIdKeyPress();
    void employeeId2KeyPress();
    void selectEmployeeButtonClick();
    void selectEmployee2ButtonClick();
    void Label4Click();
    void Label27Click();

protected:
    // Enter in the payment box: paymentChange, then on to the amount received.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One employee's boxes and reference.
    struct EmployeeBoxes {
        TALEdit* id;
        TALEdit* name;
        dbReference<Employee>* ref;
    };
    // The price and balance shown before a discount was applied, and the price it made.
    struct Undiscounted {
        QString price;
        QString priceLeft;
        QString discountedPrice;
    };

    bool newMode() const;
    // Runs a step inside the action guard; a box holding a wrong number is named to the user, its
    // text selected, and the step stops.
    void runStep(const std::function<void()>& step);
    TALEdit* numberBox(BuyNumber number) const;
    // The value of a number box, or the box's message when its text is not a number of its kind.
    double valueOf(BuyNumber number) const;
    int wholeValueOf(BuyNumber number) const;
    // The boxes the save checks, in order, for the window's mode.
    QList<BuyNumber> checkedNumbers() const;
    QString saveRefusal() const;

    void takeService(dbReference<Service> service, bool fromPicker);
    // The offer of the refreshed offer list that the user takes: the only one listed without
    // showing the list, else the one chosen in it; null when the list is cancelled or, unless
    // `showEmpty`, lists none (then it is not shown).
    dbReference<Package> offerFrom(TPackageListForm& offers, bool showEmpty);
    void pickShareUser(TALEdit* box);
    void cashPackageStep();
    void dropOffer();
    void takeEmployee(const EmployeeBoxes& boxes, dbReference<Employee> employee);
    void lookUpEmployee(const EmployeeBoxes& boxes);
    void pickEmployeeInto(const EmployeeBoxes& boxes);
    void showOnDisplay(const QString& text, int mode);
    void printReceipts(int copies);

    std::unique_ptr<Ui::TPackageBuyForm> ui;
    KesraBuffer buffer;
    dbReference<Service> serviceRef;
    dbReference<Discount> discountRef;
    dbReference<Employee> employeeRef;
    dbReference<Employee> employee2Ref;
    QList<dbReference<Payment>> paymentRefs;
    std::optional<Undiscounted> undiscounted;
    // Enter accepted the amount received: the drawer opens once the purchase is stored.
    bool changeConfirmed = false;
};
