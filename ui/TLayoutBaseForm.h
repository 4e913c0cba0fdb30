#pragma once

#include "data/dbTypes.h"
#include "platform/PrintDocument.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;
class TXiButton;

// Reads number boxes strictly (data/TypedNumbers) and keeps the first box that holds no plain number
// within its bounds, for the window to refuse. A decimal box that shows a stored figure
// (showHeldFigure of ui/FigureBoxes) gives it back whole while its text is unchanged: a stored value
// the user has not changed never keeps a layout from closing (one saved before the bounds were
// set), the bounds are for what is typed.
class NumberReader {
public:
    // The box's number; 0 when it holds none within [lowest, highest].
    int whole(QLineEdit* box, int lowest, int highest);
    // The figure the box holds, else its number; 0 when it holds neither.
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

// Where a layout row keeps the font and colour of one part of its printout.
template <class Row> struct FontColumns {
    dbArray<int1> Row::*font;
    int4 Row::*colour;
};

// A part of a printout with a font of its own: its font button and the box that shows its font
// (none for a part without one).
struct FontPart {
    QAbstractButton* button;
    QWidget* field;
};

// What a layout window states about itself.
struct LayoutSetup {
    // Its page for helpAction, one of HelpPage::...
    QString helpPage;
    // The sample's size at first, in percent.
    int zoom = 100;
    // Its parts with a font of their own, in the order of LayoutChoices::fonts.
    std::vector<FontPart> fontParts;
};

// What the user chose in the controls that every layout window has: the font of each part (in the
// order of LayoutSetup::fontParts) and the printer, empty for the default one.
struct LayoutChoices {
    std::vector<LayoutFont> fonts = {};
    QString printer = {};
};

// The sample page a layout window drew from its fields as they stand, or the first box that does
// not convert (nothing drawn).
struct LayoutSample {
    QLineEdit* wrongBox = nullptr;
    // The page on the layout's paper, shown beside the fields.
    PrintDocument page = {};
    // The page as it prints.
    PrintDocument printed = {};
};

// The base of the layout windows, which place a printout's texts, picture and table on paper in
// fonts of their own, with a sample page beside the fields: the receipt layout and the
// purchase-order layout.
//
// Actions: updateAction draws the sample, printAction draws it and prints it to the printer chosen,
// helpAction opens the window's help page, exitAction closes; zoomInAction and zoomOutAction show
// the sample 10 percent larger (up to 200) or smaller (while above 10). A font button opens the font
// dialog on its part's font and colour; the part's box shows what was chosen, and the sample is
// drawn again after a cancel too. Wherever a box does not convert, "數值錯誤." is shown and the box
// selected. The printer box lists the system's printers.
//
// Writing one: its .ui names the common controls as LayoutControls does. Its constructor calls
// setupUi, then setUpLayout; it shows a stored layout's fonts and printer with showChoices, and
// draws its sample in sampleOf from its fields and the choices it is given, which is all that the
// base asks of it. For example:
//
//   setUpLayout(*ui,
//       { .helpPage = HelpPage::pos,
//           .fontParts = { { ui->titleFont, ui->title }, { ui->tableFont, nullptr } } });
//
//   LayoutSample TMyLayoutForm::sampleOf(const LayoutChoices& chosen)
//   {
//       MyRow shown;
//       if (QLineEdit* wrong = readSetup(shown, chosen))   // boxes read with a NumberReader
//           return { .wrongBox = wrong };
//       MyPage page(shown);
//       return { .page = page.document(), .printed = page.printedPage() };
//   }
//
// A window that stores its layout on closing does so in its own done(), with choices().
class TLayoutBaseForm : public QDialog {
    Q_OBJECT

public:
    ~TLayoutBaseForm() override;

    int zoom() const { return zoomPercent; }
    // Draws the sample from the fields and shows it; false when a box does not convert.
    bool refreshClick();
    // The sample last drawn; null before the first.
    const LayoutSample* shownSample() const { return shown ? &*shown : nullptr; }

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

    // Fills the printer box with the system's printers and chooses the current one.
    void listPrinters();
    // Shows the fonts, one for each font part of the setup, in their parts' boxes and chooses the
    // printer (none when the printer box does not list it).
    void showChoices(const LayoutChoices& choices);
    // The fonts and the printer as chosen now.
    LayoutChoices choices() const;
    // True for no wrong box; else "數值錯誤." with the box selected.
    bool accepted(QLineEdit* wrongBox);

    // The sample from the fields as they stand and the choices: the window's part of every drawing.
    virtual LayoutSample sampleOf(const LayoutChoices& chosen) = 0;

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
    // The font dialog on a part's font; then the sample is drawn again.
    void chooseFont(size_t part);
    void showFonts();
    // Shows the sample at the zoom.
    void showSample();

    QString helpPage;
    std::vector<FontPart> fontParts;
    std::vector<LayoutFont> fonts;
    QComboBox* printers = nullptr;
    QLabel* samplePage = nullptr;
    std::optional<LayoutSample> shown;
    int zoomPercent = 100;
};
