#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <functional>
#include <vector>

class PrintDocument;
class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;
class TXiButton;

// Reads number boxes strictly (data/TypedNumbers) and keeps the first box that holds no plain number
// within its bounds, for the window to refuse.
class NumberReader {
public:
    // The box's number; 0 when it holds none within [lowest, highest].
    int whole(QLineEdit* box, int lowest, int highest);
    double decimal(QLineEdit* box, double lowest, double highest);
    // The first box read that held no number; null while every one did.
    QLineEdit* wrongBox() const { return wrong; }

private:
    QLineEdit* wrong = nullptr;
};

// The font and colour of a part of a printout.
struct LayoutFont {
    QFont font;
    QColor colour;
};

// Where a layout row keeps the font and colour of one of the window's parts.
template <class Window, class Row> struct FontColumns {
    LayoutFont Window::*part;
    dbArray<int1> Row::*font;
    int4 Row::*colour;
};

// The sample page of a layout window, which its base shows and prints.
class LayoutSample {
public:
    // Draws the sample from the fields as they stand: null, or the first number box that does not
    // convert (nothing drawn).
    virtual QLineEdit* draw() = 0;
    // The sample last drawn; null before the first.
    virtual const PrintDocument* document() const = 0;
    // Prints the sample last drawn; false with the reason in error.
    virtual bool print(QString* error) const = 0;

protected:
    ~LayoutSample() = default;
};

// A part of a printout with a font of its own: its font button, the field that shows its font (none
// for a part without one) and the window's font of it.
struct FontPart {
    QAbstractButton* button;
    QWidget* field;
    LayoutFont* font;
};

// What a layout window states about itself.
struct LayoutSetup {
    // Its page for helpAction, one of HelpPage::...
    QString helpPage;
    // The sample's size at first, in percent.
    int zoom = 100;
    std::vector<FontPart> fonts;
    LayoutSample* sample = nullptr;
    // Stores the fields on closing: null, or the first number box that does not convert (nothing
    // stored).
    std::function<QLineEdit*()> store;
};

// The base of the layout windows, which place a printout's texts, picture and table on paper in
// fonts of their own, with a sample page beside the fields: the receipt layout and the
// purchase-order layout.
//
// Actions: updateAction draws the sample, printAction draws and prints it, helpAction opens the
// window's help page, exitAction closes; zoomInAction and zoomOutAction show the sample 10 percent
// larger (up to 200) or smaller (while above 10). A font button opens the font dialog on its part's
// font and colour; the part's field shows what was chosen, and the sample is drawn again after a
// cancel too. Closing the shown window stores the layout; a number box that does not convert keeps
// it open. Wherever a box does not convert, "數值錯誤." is shown and the box selected. The printer
// box lists the system's printers.
//
// Writing one: its .ui names the common controls as LayoutControls does. The window is its own
// LayoutSample; its constructor calls setupUi, then setUpLayout, for example:
//
//   setUpLayout(*ui,
//       { .helpPage = HelpPage::pos,
//           .fonts = { { ui->titleFont, ui->title, &titleFont }, { ui->tableFont, nullptr, &tableFont } },
//           .sample = this,
//           .store = [this] { return store(); } });
//
// Its readSetup reads the number boxes with a NumberReader and returns the reader's wrong box.
class TLayoutBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TLayoutBaseForm() override;

    int zoom() const { return zoomPercent; }
    // Draws the sample from the fields and shows it; false when a box does not convert.
    bool refreshClick();

public slots:
    void zoomInActionExecute();
    void zoomOutActionExecute();
    void helpButtonClick();
    void exitActionExecute();

protected:
    static inline const QString numberError = QStringLiteral("數值錯誤.");
    // The narrowest page a layout takes, in mm: a little below the narrowest till roll sold
    // (about 38 mm), so that every real roll or sheet passes while a slip such as 0.5 mm, which
    // prints every page as a blank strip, is refused.
    static constexpr double narrowestPageMm = 25;

    explicit TLayoutBaseForm(QWidget* owner);

    // Shows the sample in GmPreview1, binds the buttons to their actions, connects the actions and
    // the font buttons.
    template <class Ui> void setUpLayout(Ui& ui, const LayoutSetup& setup)
    {
        setUpLayout({ ui.GmPreview1, ui.printer, ui.updateAction, ui.printAction, ui.helpAction,
                        ui.exitAction, ui.zoomInAction, ui.zoomOutAction, ui.refresh, ui.printButton,
                        ui.helpButton, ui.cCancel, ui.zoomIn, ui.zoomOut },
            setup);
    }

    // Shows each part's font in its field, after the window set the fonts.
    void showFonts();
    // The font dialog on a part's font; then the sample is drawn again.
    void chooseFont(LayoutFont& part);

    // Fills the printer box with the system's printers and chooses the current one.
    void listPrinters();
    // Chooses a printer by name; none when the system does not have it.
    void selectPrinter(const QString& name);
    // The printer chosen; empty for none (the default printer).
    QString chosenPrinter() const;

    // A text kept alive in the window's arena for a layout row.
    const char* keptText(const QString& text);

    // While shown, closing stores the layout and stays open when a box does not convert.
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

    void setUpLayout(const LayoutControls& controls, const LayoutSetup& setup);
    void printActionExecute();
    // Shows the sample at the zoom.
    void showSample();
    // True for no wrong box; else "數值錯誤." with the box selected.
    bool accepted(QLineEdit* wrongBox);

    LayoutSetup layoutSetup;
    QComboBox* printers = nullptr;
    QLabel* samplePage = nullptr;
    KesraBuffer texts;
    int zoomPercent = 100;
};
