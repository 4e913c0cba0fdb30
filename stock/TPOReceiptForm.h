#pragma once

#include "stock/PurchaseOrderPage.h"
#include "ui/TLayoutBaseForm.h"

#include <QImage>
#include <memory>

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
class TPOReceiptForm : public TLayoutBaseForm, private LayoutSample {
    Q_OBJECT

public:
    explicit TPOReceiptForm(QWidget* owner = nullptr);
    ~TPOReceiptForm() override;

    // Loads the stored layout of the type (the designed one while there is none) and the stored
    // column widths (inserting the designed ones the first time).
    void loadPOLayout(int type);
    void showSetup(const POReceiptSetup& setup);
    // Fills the row from the fields, its texts kept in the window's arena; leaves `type` and
    // `image` alone. Returns the first number field that holds no plain number within what a
    // printer takes (the row then untouched), or null: page sides 25 to 1000 mm, positions whole
    // millimetres from -1000 to 1000, a row height of 1 to 1000 pixels, 1 to 127 items per page.
    QLineEdit* readSetup(POReceiptSetup& setup);

    // Prints every page of an order's item list (see drawOrderPages), one job per page.
    [[nodiscard]] bool printOrder(
        const StringGrid& itemList, const PurchaseOrderTexts& texts, QString* error = nullptr);

    // The page last drawn; null before the first.
    const PurchaseOrderPage* shownPage() const { return page.get(); }
    const QImage& picture() const { return image; }
    StringGrid* table() const;

public slots:
    void imageButtonClick();
    void deleteImageButtonClick();
    void chineseFontClick() { chooseFont(chineseFont); }
    void englishFontClick() { chooseFont(englishFont); }
    void addressFontClick() { chooseFont(addressFont); }
    void footFontClick() { chooseFont(footFont); }
    void tableFontClick() { chooseFont(tableFont); }
    void titleFontClick() { chooseFont(titleFont); }
    void signFootClick() { chooseFont(signFont); }

private:
    // The sample page from the fields as they stand, with as many table rows as the layout prints.
    QLineEdit* draw() override;
    const PrintDocument* document() const override;
    // Prints the page last drawn on A4 to the chosen printer.
    bool print(QString* error) const override;
    // Stores the layout and the widths; the first field that does not convert, or null.
    QLineEdit* store();

    void setPicture(const QImage& picture);
    // The layout as the fields stand into `layout`; the first field that does not convert, or null.
    QLineEdit* readLayout(POLayout& layout);

    std::unique_ptr<Ui::TPOReceiptForm> ui;
    QImage image;
    std::unique_ptr<PurchaseOrderPage> page;
    int layoutType = 0;
    LayoutFont chineseFont, englishFont, addressFont, footFont, titleFont, signFont, tableFont;
    // Where the row keeps each part's font and colour.
    static const FontColumns<TPOReceiptForm, POReceiptSetup> fontColumns[];
};
