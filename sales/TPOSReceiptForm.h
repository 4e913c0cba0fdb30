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
class TPOSReceiptForm : public TLayoutBaseForm {
    Q_OBJECT

public:
    explicit TPOSReceiptForm(QWidget* owner = nullptr);
    ~TPOSReceiptForm() override;

    // Puts the row into the fields.
    void showSetup(const POSReceiptSetup& setup);
    // Fills the row from the fields, its texts kept in the window's arena, and leaves `autoPrint`
    // alone. False, with the row untouched, when a number field is no plain number within what a
    // printer takes and its column holds: a page up to 1,000 mm wide, positions up to 1,000 mm,
    // row heights and column widths up to that many pixels.
    bool readSetup(POSReceiptSetup& setup);

    // Items "0", "1", "2": the index is the number of decimals chosen.
    QComboBox* dec_len() const;
    // The sample receipt last drawn; null before the first.
    const ReceiptBuilder* sampleReceipt() const { return sample.get(); }

    // Stores the fields and commits; false, with the message shown, when a field does not convert.
    bool FormClose() override;

public slots:
    // Draws the sample receipt from the fields as they stand (a line length below the least raised
    // to it); false when a field does not convert.
    bool refreshClick() override;
    void chineseFontClick() { chooseFont(chinesePart); }
    void englishFontClick() { chooseFont(englishPart); }
    void titleFontClick() { chooseFont(titlePart); }
    void footFontClick() { chooseFont(footPart); }
    void tableFontClick() { chooseFont(tablePart); }

protected:
    const PrintDocument* sampleDocument() const override;
    bool printSample(QString* error) const override;

private:
    enum FontPart { chinesePart, englishPart, titlePart, footPart, tablePart };

    std::unique_ptr<Ui::TPOSReceiptForm> ui;
    std::unique_ptr<ReceiptBuilder> sample;
};
