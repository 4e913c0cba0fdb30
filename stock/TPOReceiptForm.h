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
class TPOReceiptForm : public TLayoutBaseForm {
    Q_OBJECT

public:
    explicit TPOReceiptForm(QWidget* owner = nullptr);
    ~TPOReceiptForm() override;

    // Loads the stored layout of the type (the designed one while there is none) and the stored
    // column widths (inserting the designed ones the first time).
    void loadPOLayout(int type);
    void showSetup(const POReceiptSetup& setup);
    // Fills the row from the fields, its texts kept in the window's arena; leaves `type` and
    // `image` alone. False, with the row untouched, when a number field holds no plain number
    // within what a printer takes: page sides 1 to 1000 mm, positions whole millimetres from -1000
    // to 1000, a row height of 1 to 1000 pixels, 1 to 127 items per page.
    bool readSetup(POReceiptSetup& setup);

    // Draws one page of an order with its first items (six texts each), the fixed elements and the
    // table; false with "數值錯誤." shown when a field does not convert.
    bool renderPOPage(const POItems& items);
    // Prints the page last drawn on A4 to the chosen printer; false with the reason in error.
    [[nodiscard]] bool printPOPage(QString* error = nullptr) const;
    // Prints every page of an order's item list (see drawOrderPages), one job per page.
    [[nodiscard]] bool printOrder(
        const StringGrid& itemList, const PurchaseOrderTexts& texts, QString* error = nullptr);

    // The page last drawn; null before the first.
    const PurchaseOrderPage* shownPage() const { return page.get(); }
    const QImage& picture() const { return image; }
    StringGrid* table() const;

    // Stores the layout and the widths; false, with the message shown, when a field does not convert.
    bool FormClose() override;

public slots:
    // Draws the sample page; false when a field does not convert.
    bool refreshClick() override;
    void imageButtonClick();
    void deleteImageButtonClick();
    void chineseFontClick() { chooseFont(chinesePart); }
    void englishFontClick() { chooseFont(englishPart); }
    void addressFontClick() { chooseFont(addressPart); }
    void footFontClick() { chooseFont(footPart); }
    void tableFontClick() { chooseFont(tablePart); }
    void titleFontClick() { chooseFont(titlePart); }
    void signFootClick() { chooseFont(signPart); }

protected:
    const PrintDocument* sampleDocument() const override;
    bool printSample(QString* error) const override;

private:
    enum FontPart { chinesePart, englishPart, addressPart, footPart, titlePart, signPart, tablePart };

    void setPicture(const QImage& picture);
    // The layout as the fields stand; nothing when a field does not convert.
    std::optional<POLayout> shownLayout();

    std::unique_ptr<Ui::TPOReceiptForm> ui;
    QImage image;
    std::unique_ptr<PurchaseOrderPage> page;
    int layoutType = 0;
};
