#pragma once

#include "data/KesraBuffer.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <vector>

class PrintDocument;
class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class TXiButton;

// The base of the layout windows, which place a printout's texts, picture and table on paper in
// fonts of their own, with a sample page beside the fields: the receipt layout and the
// purchase-order layout.
//
// Actions: updateAction draws the sample (refreshClick), printAction draws and prints it, helpAction
// opens the window's help page, exitAction closes; zoomInAction and zoomOutAction show the sample
// 10 percent larger (up to 200) or smaller (while above 10). A font button opens the font dialog on
// its part's font and colour; the part's field shows what was chosen, and the sample is drawn again
// after a cancel too. Closing the shown window stores the layout (FormClose); a number box that
// does not convert keeps it open. The printer box lists the system's printers.
//
// A layout window's .ui names its common controls as LayoutControls does. Its constructor calls
// setupUi, then setUpLayout with its font parts in the order of its own part numbers. Its readSetup
// reads its number boxes through startReading, wholeNumber and decimalNumber, and stops when
// readingRefused; refuseNumbers then tells the user which box is wrong.
class TLayoutBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TLayoutBaseForm() override;

    int zoom() const { return zoomPercent; }

    // Draws the sample from the fields; false, with the message shown, when a box does not convert.
    virtual bool refreshClick() = 0;
    // Stores the layout; false, with the message shown, when a box does not convert.
    virtual bool FormClose() = 0;

public slots:
    void updateActionExecute();
    void zoomInActionExecute();
    void zoomOutActionExecute();
    void helpButtonClick();
    void printActionExecute();
    void exitActionExecute();

protected:
    static inline const QString numberError = QStringLiteral("數值錯誤.");
    // The narrowest page a layout takes, in mm: a little below the narrowest till roll sold
    // (about 38 mm), so that every real roll or sheet passes while a slip such as 0.5 mm, which
    // prints every page as a blank strip, is refused.
    static constexpr double narrowestPageMm = 25;

    // A part of the printout with a font of its own: its font button and the field that shows its
    // font (none for a part without one).
    struct FontPart {
        QAbstractButton* button;
        QWidget* field;
    };

    // The sample is shown at `zoom` percent at first.
    TLayoutBaseForm(QWidget* owner, int zoom);

    // Shows the sample in GmPreview1, binds the buttons to their actions, connects the actions and
    // the font buttons. `helpPage` is one of HelpPage::...
    template <class Ui>
    void setUpLayout(Ui& ui, const QString& helpPage, const std::vector<FontPart>& fontParts)
    {
        setUpLayout({ ui.GmPreview1, ui.printer, ui.updateAction, ui.printAction, ui.helpAction,
                        ui.exitAction, ui.zoomInAction, ui.zoomOutAction, ui.refresh, ui.printButton,
                        ui.helpButton, ui.cCancel, ui.zoomIn, ui.zoomOut },
            helpPage, fontParts);
    }

    void setPartFont(int part, const QFont& font, const QColor& colour);
    const QFont& partFont(int part) const { return parts[part].font; }
    const QColor& partColour(int part) const { return parts[part].colour; }
    // The font dialog on a part's font; then the sample is drawn again.
    void chooseFont(int part);

    // Fills the printer box with the system's printers and chooses the current one.
    void listPrinters();
    // Chooses a printer by name; none when the system does not have it.
    void selectPrinter(const QString& name);
    // The printer chosen; empty for none (the default printer).
    QString chosenPrinter() const;

    // A text kept alive in the window's arena for a layout row.
    const char* keptText(const QString& text);

    // The sample last drawn; null before the first.
    virtual const PrintDocument* sampleDocument() const = 0;
    // Prints the sample last drawn; false with the reason in error.
    virtual bool printSample(QString* error) const = 0;
    // Shows the sample at the zoom.
    void showSample();

    // Reading number boxes: each read gives the box's number, or 0 when it holds no plain number
    // within [lowest, highest]; the first such box of a reading is kept for refuseNumbers.
    void startReading() { wrongBox = nullptr; }
    int wholeNumber(QLineEdit* box, int lowest, int highest);
    double decimalNumber(QLineEdit* box, double lowest, double highest);
    // Refuses a box that converted but is wrong all the same (the first refused stays).
    void refuseBox(QLineEdit* box);
    bool readingRefused() const { return wrongBox != nullptr; }
    // "數值錯誤." with the refused box selected.
    void refuseNumbers();

    // While shown, closing runs FormClose and stays open when it refuses.
    void done(int result) override;

private:
    struct LayoutControls {
        QScrollArea* GmPreview1;
        QComboBox* printer;
        QAction* updateAction;
        QAction* printAction;
        QAction* helpAction;
        QAction* exitAction;
        QAction* zoomInAction;
        QAction* zoomOutAction;
        TXiButton* refresh;
        TXiButton* printButton;
        TXiButton* helpButton;
        TXiButton* cCancel;
        TXiButton* zoomIn;
        TXiButton* zoomOut;
    };
    struct PartFont {
        QFont font;
        QColor colour;
        QWidget* field;
    };

    void setUpLayout(
        const LayoutControls& controls, const QString& helpPage, const std::vector<FontPart>& fontParts);

    QString helpPage;
    QComboBox* printers = nullptr;
    QLabel* samplePage = nullptr;
    std::vector<PartFont> parts;
    KesraBuffer texts;
    QLineEdit* wrongBox = nullptr;
    int zoomPercent;
};
