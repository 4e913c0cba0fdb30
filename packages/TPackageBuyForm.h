#pragma once

#include "data/KesraBuffer.h"
#include "data/MemberRecords.h"
#include "sales/TTakingsBaseForm.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TALEdit;
enum class BuyNumber;
struct PackageBuyReceipt;
namespace Ui {
class TPackageBuyForm;
}

// The window in which the front desk composes one package purchase ("套票購買表格"): a minutes
// package (a service bought a number of times) or a cash package (a typed amount), the package
// offer that matches it, a discount, the sharing members, the payment (sales/PaymentPanel.h) and
// the employees. It writes nothing but the discount use that readPackageBuy replaces; the caller
// books the record (packages/PackageBuys.h). Its rules (number boxes, proposals, expiry) are
// packages/PackageBuyRules.h's. While the payment is taken the customer display shows the amount
// due; receipts, the change and the cash drawer wait for bookingCommitted, which the caller runs
// once the booking is committed.
//
//   New purchase:   TPackageBuyForm form(TakingsMode::newRecord, this); form.preparePackageBuy(member);
//                   if (form.exec() == mrOk) bookPackageBuy(form.memberRef, form.packageNumber(),
//                       [&](PackageBuy& p) { form.readPackageBuy(p); }); then commit and
//                   form.bookingCommitted().
//   Change:         TakingsMode::change; form.showPackageBuy(stored); commit; exec; on mrOk
//                   changePackageBuy(ref, form.packageNumber(), reader); then commit and
//                   bookingCommitted.
//   Read-only view: TakingsMode::view; form.showPackageBuy(stored); form.exec(); nothing is written.
class TPackageBuyForm : public TTakingsBaseForm {
    Q_OBJECT

public:
    explicit TPackageBuyForm(TakingsMode mode, QWidget* owner = nullptr);
    ~TPackageBuyForm() override;

    // The buyer.
    dbReference<Member> memberRef;

    // A new purchase of the member: proposes the package and invoice numbers.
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

private:
    Takings takings(TakingsStep step) override;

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
    void Label4Click();

    // A box's text with the figure it stood for.
    struct ShownFigure {
        QString text;
        double figure;
    };
    // The price and balance shown before a discount was applied, and the price text it made.
    struct Undiscounted {
        ShownFigure price;
        ShownFigure priceLeft;
        QString discountedPrice;
    };

    // A new purchase: its balances start from its price and minutes and are not shown.
    bool newMode() const;
    // Runs a step inside the action guard; a box holding a wrong number is named to the user, its
    // text selected, and the step stops.
    void runStep(const std::function<void()>& step);
    TALEdit* numberBox(BuyNumber number) const;
    // The number in a number box: the figure it holds, or its text read by the box's rule; nothing
    // for a text that is no number of its kind.
    std::optional<double> numberIn(BuyNumber number) const;
    // numberIn for a step: the box's message is raised (and told by runStep) when there is none.
    double valueOf(BuyNumber number) const;
    int wholeValueOf(BuyNumber number) const;
    // The box's message, naming it.
    Refusal wrongNumber(BuyNumber number) const;
    // The boxes the save checks, in order, for the window's mode, and a price changed without
    // Enter: the first wrong one. A receipt printed by hand passes the same checks.
    std::optional<Refusal> numbersRefusal() const;
    // The checks of the save, in order; the first failure, or nothing.
    std::optional<Refusal> saveRefusal() const;

    void takeService(dbReference<Service> service, bool fromPicker);
    void pickShareUser(TALEdit* box);
    void cashPackageStep();
    void dropOffer();

    std::unique_ptr<Ui::TPackageBuyForm> ui;
    KesraBuffer buffer;
    dbReference<Service> serviceRef;
    dbReference<Discount> discountRef;
    std::optional<Undiscounted> undiscounted;
};
