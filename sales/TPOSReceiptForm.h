#pragma once

#include "data/KesraBuffer.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class ReceiptBuilder;
struct POSReceiptSetup;
namespace Ui {
class TPOSReceiptForm;
}

// The receipt layout ("零售列印機收據設定"): the shop names, title, item table, foot, fonts, page
// width, printer, A4 paper, the program-wide decimals and the number of receipts printed on saving,
// with a sample receipt beside them. Creating it loads the one POSReceiptSetup row (inserting the
// designed row when there is none, without committing). Closing it stores the fields in the row and
// commits; a field that is not a number in range keeps it open with nothing stored. Its opener
// reads dec_len's index as the new program-wide decimals after it closes.
class TPOSReceiptForm : public QDialog {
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
    int zoom() const { return zoomPercent; }

    // Stores the fields and commits; false, with the message shown, when a field does not convert.
    bool FormClose();

public slots:
    // Draws the sample receipt from the fields as they stand; false when a field does not convert.
    bool refreshClick();
    void updateActionExecute();
    void zoomInActionExecute();
    void zoomOutActionExecute();
    void helpButtonClick();
    void printActionExecute();
    void exitActionExecute();
    void chineseFontClick();
    void englishFontClick();
    void titleFontClick();
    void footFontClick();
    void tableFontClick();

protected:
    void done(int result) override;

private:
    enum FontPart { chinesePart, englishPart, titlePart, footPart, tablePart, partCount };
    struct PartFont {
        QFont font;
        QColor colour;
    };

    void setPartFont(FontPart part, const QFont& font, const QColor& colour);
    void chooseFont(FontPart part);
    void selectPrinter(const QString& name);
    void showSample();
    // The message for the number field readSetup refused last, with that field selected.
    void refuseWrongNumber();

    std::unique_ptr<Ui::TPOSReceiptForm> ui;
    KesraBuffer texts;
    std::array<PartFont, partCount> fonts;
    std::unique_ptr<ReceiptBuilder> sample;
    QLabel* samplePage;
    int zoomPercent = 100;
    QLineEdit* wrongNumber = nullptr;
};
