#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"
#include "sales/ProductSales.h"
#include "sales/TTakingsBaseForm.h"

#include <QList>
#include <memory>
#include <optional>

struct Discount;
struct Member;
struct Product;
struct ProductSale;
struct ProductSaleReceipt;
class SaleLineGrid;
namespace Ui {
class TProductSaleForm;
}

// The window in which the front desk sells products to a member ("貨品銷售表格"): lines priced by
// the member's price tier, a discount spread over the lines or one line changed in the line
// dialog, payment by a method (sales/PaymentPanel.h) or from one of the member's cash packages
// (possibly used by another member), two employees and the receipt. It checks the input; it
// writes nothing but the sale's discount use, which readProductSale replaces. The booking is
// sales/ProductSales.h's, the rules on the lines sales/ProductSaleLines.h's. While the payment is
// taken the customer display shows the amount due; receipts, the change and the cash drawer wait
// for bookingCommitted, which the caller runs once the booking is committed.
//
//   New sale:  TProductSaleForm form(TakingsMode::newRecord, this);
//              form.isMember = sellsAtMemberPrices(number); form.prepareProductSale(member);
//              if (form.exec() == mrOk) bookProductSale(reader, form.saleLines()); commit;
//              form.bookingCommitted().
//   Edit:      TakingsMode::change; form.isMember = ...; form.showProductSale(stored); commit;
//              exec; on mrOk changeProductSale(ref, reader, form.saleLines()); commit and
//              bookingCommitted, or roll back.
//   View:      TakingsMode::view; form.showProductSale(stored); exec; nothing is written.
class TProductSaleForm : public TTakingsBaseForm {
    Q_OBJECT

public:
    explicit TProductSaleForm(TakingsMode mode, QWidget* owner = nullptr);
    ~TProductSaleForm() override;

    // Whether the customer buys at member prices (a VIP price goes before them).
    bool isMember = false;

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

private:
    Takings takings(TakingsStep step) override;

    void addItemButtonClick();
    void selectProductButtonClick();
    void deleteItemClick();
    void gridDblClick();
    void discountButtonClick();
    void packageBuyGridSelectCell(int row);
    void selectUserButtonClick();
    void userChange();
    void idEnter();
    // The chosen product's number, name, tier price and stock; the focus goes to the quantity.
    void showProduct();
    // The price of the product for this customer: VIP, member or shop price.
    double tierPrice(const Product& product) const;
    // totalQuantity and totalAmount := the sums of the lines; the payment refreshed for them.
    void sumLines();
    // The member's cash packages that can pay now, newest first.
    void listCashPackages(dbReference<Member> member);
    void showSharers(const PackageBuy& package);
    bool packagePageActive() const;
    int selectedPackageRow() const;

    // The checks of the save, in order; the first failure, or nothing.
    std::optional<Refusal> saveRefusal();
    // The save's checks of the points rate and the totals, and of the invoice number.
    std::optional<Refusal> totalsRefusal() const;
    std::optional<Refusal> invoiceNoRefusal() const;
    // The checks of a receipt printed by hand: the save's checks of the numbers it shows.
    std::optional<Refusal> printRefusal() const;
    ProductSaleReceipt receiptTexts() const;

    std::unique_ptr<Ui::TProductSaleForm> ui;
    KesraBuffer buffer;
    dbReference<Member> memberRef;
    dbReference<Product> productRef;
    dbReference<Discount> discountRef;
    bool storedSale = false;
    // The lines on the line grid, a stored sale's holding their figures.
    std::unique_ptr<SaleLineGrid> lines;
};
