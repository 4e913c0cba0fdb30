#pragma once

#include "ui/TLayoutBaseForm.h"

#include <memory>

class QComboBox;
class ReceiptBuilder;
struct POSReceiptSetup;
namespace Ui {
class TPOSReceiptForm;
}

// The receipt layout ("零售列印機收據設定"): the shop names, title, item table, foot, fonts, page
// width, printer, A4 paper, the program-wide decimals and the number of receipts printed on saving,
// with a sample receipt beside them (see TLayoutBaseForm). Creating it loads the one
// POSReceiptSetup row (inserting the designed row when there is none, without committing). Closing
// it stores the fields in the row and commits; a field that is not a number in range keeps it open
// with nothing stored. Its opener reads dec_len's index as the new program-wide decimals after it
// closes.
class TPOSReceiptForm : public TLayoutBaseForm, private LayoutSample {
    Q_OBJECT

public:
    explicit TPOSReceiptForm(QWidget* owner = nullptr);
    ~TPOSReceiptForm() override;

    // Puts the row into the fields.
    void showSetup(const POSReceiptSetup& setup);
    // Fills the row from the fields, its texts kept in the window's arena, and leaves `autoPrint`
    // alone. Returns the first number field that is no plain number within what a printer takes and
    // its column holds (the row then untouched), or null: a page up to 1,000 mm wide, positions up to
    // 1,000 mm, row heights and column widths up to that many pixels.
    QLineEdit* readSetup(POSReceiptSetup& setup);

    // Items "0", "1", "2": the index is the number of decimals chosen.
    QComboBox* dec_len() const;
    // The sample receipt last drawn; null before the first.
    const ReceiptBuilder* sampleReceipt() const { return sample.get(); }

public slots:
    void chineseFontClick() { chooseFont(chineseFont); }
    void englishFontClick() { chooseFont(englishFont); }
    void titleFontClick() { chooseFont(titleFont); }
    void footFontClick() { chooseFont(footFont); }
    void tableFontClick() { chooseFont(tableFont); }

private:
    // The sample receipt from the fields as they stand, a line length below the least raised to it.
    QLineEdit* draw() override;
    const PrintDocument* document() const override;
    bool print(QString* error) const override;
    // Stores the fields in the row and commits; the first field that does not convert, or null.
    QLineEdit* store();

    std::unique_ptr<Ui::TPOSReceiptForm> ui;
    std::unique_ptr<ReceiptBuilder> sample;
    LayoutFont chineseFont, englishFont, titleFont, footFont, tableFont;
    // Where the row keeps each part's font and colour.
    static const FontColumns<TPOSReceiptForm, POSReceiptSetup> fontColumns[];
};
