#pragma once

#include "data/Dates.h"
#include "data/KesraBuffer.h"
#include "data/dbTypes.h"
#include "sales/TTakingsBaseForm.h"

#include <memory>
#include <optional>

struct Discount;
struct Member;
struct Sale;
struct SaleReceipt;
struct Service;
namespace Ui {
class TSaleForm;
}

// One single-visit sale ("單次消費") of a service to a member: the service with its minutes (or
// times) and price, an optional discount, the payment (sales/PaymentPanel.h), the handling
// employee, reference and invoice numbers and the points multiplier. The window checks the input;
// it writes nothing but the sale's discount use, which readSale replaces. The amount due goes to
// the customer display while the payment is taken; the receipts, the change and the cash drawer
// wait for bookingCommitted, which the caller runs once the booking is committed.
//
// A new sale (the main window's F5):
//   TSaleForm form(TakingsMode::newRecord, this);
//   form.prepareSale(member);
//   if (form.exec() == mrOk) {
//       bookSale([&](Sale& s) { form.readSale(s); }); mainDatabase.commit(); form.bookingCommitted();
//   }
// An edit: TakingsMode::change, showSale(stored), commit, exec; on mrOk changeSale with readSale,
// commit, bookingCommitted.
// A read-only view: TakingsMode::view, showSale(stored), exec; nothing is written.
class TSaleForm : public TTakingsBaseForm {
    Q_OBJECT

public:
    explicit TSaleForm(TakingsMode mode, QWidget* owner = nullptr);
    ~TSaleForm() override;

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

private:
    Takings takings(TakingsStep step) override;

    void selectServiceButtonClick();
    void halfButtonClick();
    void discountButtonClick();
    void priceLabelClick();
    void serviceIdEnter();
    void minuteEnter();
    void priceEnter();

    // Sets the price from an undiscounted one, with the chosen discount applied (never below 0),
    // as the total too, and refreshes the payment.
    void setServicePrice(double undiscounted);
    // A price the window holds (a stored one, or the one before a dropped discount), as the price
    // and the total.
    void showPrice(double price);
    // The total due anew, and the payment refreshed for it.
    void showTotal(double total);
    // The checks of the save, in order; the first failure, or nothing.
    std::optional<Refusal> saveRefusal() const;
    // The save's checks of the numbers, which the receipt prints too.
    std::optional<Refusal> numbersRefusal() const;
    SaleReceipt receiptTexts() const;
    // Minutes typed in `minute`: a whole number from 0 to the field's highest; nothing otherwise.
    std::optional<int> typedMinutes() const;
    // The start of a service of `minutes` that ends now, in the date and the time boxes.
    void showStartTime(int minutes);
    // The sale's one moment, stored, printed and dated as its discount use: the picked day at the
    // typed start time; nothing when that is no time of day.
    std::optional<dbDateTime> startMoment() const;

    std::unique_ptr<Ui::TSaleForm> ui;
    KesraBuffer buffer;
    dbReference<Member> memberRef;
    dbReference<Service> serviceRef;
    dbReference<Discount> discountRef;
    // The price before the chosen discount, while the shown price is a discounted one.
    std::optional<double> undiscountedPrice;
    ServiceStart start;
};
