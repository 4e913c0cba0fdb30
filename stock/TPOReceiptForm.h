#pragma once

#include "stock/PurchaseOrderPage.h"
#include "ui/TLayoutBaseForm.h"

#include <QImage>
#include <memory>

class KesraBuffer;
class StringGrid;
struct POReceiptSetup;
namespace Ui {
class TPOReceiptForm;
}

// The purchase-order printout layout ("採購訂單設定"): shop names, address, title, foot, sign-off
// line, picture and item table placed in millimetres, each with its font, the page size and the
// printer, with a sample page beside them (see TLayoutBaseForm). The same window, never shown,
// prints real orders. Closing it stores the layout row and the table's column widths (ColWidth
// type 18); it commits nothing, its opener commits after it is gone. A field that is not a number
// in range keeps it open with "數值錯誤." and nothing stored.
class TPOReceiptForm : public TLayoutBaseForm {
    Q_OBJECT

public:
    explicit TPOReceiptForm(QWidget* owner = nullptr);
    ~TPOReceiptForm() override;

    // Loads the stored layout of the type (the designed one while there is none) and the stored
    // column widths (inserting the designed ones the first time).
    void loadPOLayout(int type);

    // Prints every page of an order's item list (see drawOrderPages), one job per page.
    [[nodiscard]] bool printOrder(
        const StringGrid& itemList, const PurchaseOrderTexts& texts, QString* error = nullptr);

    const QImage& picture() const { return image; }
    StringGrid* table() const;

    // While shown, closing stores the layout and stays open when a box does not convert.
    void done(int result) override;

private:
    void showSetup(const POReceiptSetup& setup);
    // Fills the row from the fields and the choices, its texts kept in `texts`; leaves `type` and
    // `image` alone. Returns the first number field that holds no plain number within what a
    // printer takes (the row then untouched), or null: page sides 25 to 1000 mm (a stored side is
    // kept while its box is unchanged), positions whole millimetres from -1000 to 1000, a row
    // height of 1 to 1000 pixels, 1 to 127 items per page.
    QLineEdit* readSetup(POReceiptSetup& setup, const LayoutChoices& chosen, KesraBuffer& texts) const;
    // The layout as the fields stand into `layout`; the first field that does not convert, or null.
    QLineEdit* readLayout(POLayout& layout, const LayoutChoices& chosen) const;
    // The sample page from the fields as they stand, the table with as many rows as a page prints.
    LayoutSample sampleOf(const LayoutChoices& chosen) override;
    // Stores the layout and the widths; the first field that does not convert, or null.
    QLineEdit* store();

    void imageButtonClick();
    void deleteImageButtonClick();
    void setPicture(const QImage& picture);

    std::unique_ptr<Ui::TPOReceiptForm> ui;
    QImage image;
    int layoutType = 0;
};
