#pragma once

#include "data/SalesRecords.h"
#include "stock/PurchaseLines.h"

#include <QDialog>
#include <memory>

class TProductListForm;
namespace Ui {
class TPIForm;
}

// One purchase-order line, entered or changed ("採購貨品"): the product (by number or from the lent
// product picker), the unit price, the quantity ordered and the quantity received now. It writes
// nothing; the purchase-order window reads entry() after mrOk.
//
//   New line:  TPIForm dialog(this); dialog.productPicker = picker; (the picker opens at once)
//   Change:    dialog.showLine(line); (product fixed)
//   if (dialog.exec() == mrOk) ... dialog.entry() ...
class TPIForm : public QDialog {
    Q_OBJECT

public:
    explicit TPIForm(QWidget* owner = nullptr);
    ~TPIForm() override;

    // The product list in picker mode, lent by the caller; never owned.
    TProductListForm* productPicker = nullptr;
    dbReference<Product> productRef;

    // Shows the product with its purchase price. The prices are a product's (typedUnitPrice); one
    // the dialog shows is held whole while its text is unchanged.
    void setProduct(dbReference<Product> product);
    // Shows a stored line to be changed: its product (which can no longer be chosen), price and
    // quantities.
    void showLine(const PurchaseItem& line);
    // The checked entry, quantities truncated toward zero; valid after mrOk.
    PurchaseEntry entry() const;

public slots:
    void selectProductButtonClick();
    void YesActionExecute();
    void NoActionExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void idEnter();
    void orderedEnter();

    std::unique_ptr<Ui::TPIForm> ui;
};
