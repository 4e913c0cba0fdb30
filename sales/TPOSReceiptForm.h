#pragma once

#include "ui/TLayoutBaseForm.h"

#include <memory>

class KesraBuffer;
class QComboBox;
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

    // Items "0", "1", "2": the index is the number of decimals chosen.
    QComboBox* dec_len() const;

    // While shown, closing stores the layout and stays open when a box does not convert.
    void done(int result) override;

private:
    // Puts the row into the fields.
    void showSetup(const POSReceiptSetup& setup);
    // Fills the row from the fields and the choices, its texts kept in `texts`, and leaves
    // `autoPrint` alone. Returns the first number field that is no plain number within what a
    // printer takes and its column holds (the row then untouched), or null: a page from 25 mm up to
    // 1,000 mm wide (a stored width is kept while its box is unchanged), positions up to 1,000 mm,
    // row heights and column widths up to that many pixels.
    QLineEdit* readSetup(POSReceiptSetup& setup, const LayoutChoices& chosen, KesraBuffer& texts) const;
    // The sample receipt from the fields as they stand, a line length below the least raised to it.
    LayoutSample sampleOf(const LayoutChoices& chosen) override;
    // Stores the fields in the row and commits; the first field that does not convert, or null.
    QLineEdit* store();

    std::unique_ptr<Ui::TPOSReceiptForm> ui;
};
