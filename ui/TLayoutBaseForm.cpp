#include "ui/TLayoutBaseForm.h"

#include "controls/XiButton.h"
#include "data/TypedNumbers.h"
#include "platform/PrintDocument.h"
#include "platform/Printers.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/FontDialogs.h"
#include "ui/HelpPages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>

namespace {

constexpr int zoomStep = 10;
constexpr int largestZoom = 200;

} // namespace

int NumberReader::whole(QLineEdit* box, int lowest, int highest)
{
    const std::optional<int64_t> number = typedInteger(box->text(), lowest, highest);
    if (!number && !wrong)
        wrong = box;
    return int(number.value_or(0));
}

double NumberReader::decimal(QLineEdit* box, double lowest, double highest)
{
    if (const std::optional<double> held = heldFigure(box))
        return *held;
    const std::optional<double> number = typedDecimal(box->text(), lowest, highest);
    if (!number && !wrong)
        wrong = box;
    return number.value_or(0);
}

TLayoutBaseForm::TLayoutBaseForm(QWidget* owner)
    : QDialog(owner)
{
}

TLayoutBaseForm::~TLayoutBaseForm() = default;

void TLayoutBaseForm::setUpLayout(const LayoutControls& controls, const LayoutSetup& setup)
{
    helpPage = setup.helpPage;
    zoomPercent = setup.zoom;
    fontParts = setup.fontParts;
    fonts.resize(fontParts.size());
    printers = controls.printer;
    samplePage = new QLabel;
    samplePage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    controls.GmPreview1->setWidget(samplePage);

    const std::pair<TXiButton*, QAction*> buttons[] = {
        { controls.refresh, controls.updateAction },
        { controls.printButton, controls.printAction },
        { controls.helpButton, controls.helpAction },
        { controls.cCancel, controls.exitAction },
        { controls.zoomIn, controls.zoomInAction },
        { controls.zoomOut, controls.zoomOutAction },
    };
    for (auto [button, bound] : buttons)
        button->setAction(bound);
    connect(controls.updateAction, &QAction::triggered, this, guarded(this, [this] { refreshClick(); }));
    connect(controls.printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(controls.helpAction, &QAction::triggered, this, &TLayoutBaseForm::helpButtonClick);
    connect(controls.exitAction, &QAction::triggered, this, &TLayoutBaseForm::exitActionExecute);
    connect(controls.zoomInAction, &QAction::triggered, this, &TLayoutBaseForm::zoomInActionExecute);
    connect(controls.zoomOutAction, &QAction::triggered, this, &TLayoutBaseForm::zoomOutActionExecute);
    for (size_t part = 0; part < fontParts.size(); ++part)
        connect(fontParts[part].button, &QAbstractButton::clicked, this, [this, part] { chooseFont(part); });
}

void TLayoutBaseForm::listPrinters()
{
    printers->clear();
    printers->addItems(printerNames());
    printers->setCurrentIndex(printers->findText(currentPrinterName()));
}

void TLayoutBaseForm::showChoices(const LayoutChoices& choices)
{
    fonts = choices.fonts;
    showFonts();
    printers->setCurrentIndex(printers->findText(choices.printer));
}

LayoutChoices TLayoutBaseForm::choices() const
{
    return { fonts, printers->currentIndex() >= 0 ? printers->currentText() : QString() };
}

void TLayoutBaseForm::showFonts()
{
    for (size_t part = 0; part < fontParts.size(); ++part) {
        QWidget* field = fontParts[part].field;
        if (!field)
            continue;
        field->setFont(fonts[part].font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, fonts[part].colour);
        field->setPalette(palette);
    }
}

void TLayoutBaseForm::chooseFont(size_t part)
{
    LayoutFont& font = fonts[part];
    if (const std::optional<ChosenFont> chosen = askFont({ font.font, font.colour }, this))
        font = { chosen->font, chosen->colour.value_or(font.colour) };
    showFonts();
    refreshClick();
}

bool TLayoutBaseForm::accepted(QLineEdit* wrongBox)
{
    if (wrongBox)
        refuseBox(wrongBox, numberError);
    return !wrongBox;
}

bool TLayoutBaseForm::refreshClick()
{
    LayoutSample drawn = sampleOf(choices());
    if (!accepted(drawn.wrongBox))
        return false;
    shown = std::move(drawn);
    showSample();
    return true;
}

void TLayoutBaseForm::showSample()
{
    if (!shown)
        return;
    const QImage image = shown->page.pageImage(0, zoomPercent / 100.0);
    samplePage->setPixmap(QPixmap::fromImage(image));
    samplePage->resize(image.size());
}

void TLayoutBaseForm::zoomInActionExecute()
{
    zoomPercent = std::min(zoomPercent + zoomStep, largestZoom);
    showSample();
}

void TLayoutBaseForm::zoomOutActionExecute()
{
    if (zoomPercent > zoomStep)
        zoomPercent -= zoomStep;
    showSample();
}

void TLayoutBaseForm::helpButtonClick()
{
    openHelpPage(helpPage);
}

void TLayoutBaseForm::printActionExecute()
{
    if (!refreshClick())
        return;
    QString error;
    if (!shown->printed.printTo(choices().printer, &error))
        warningBox(error, this);
}

void TLayoutBaseForm::exitActionExecute()
{
    reject();
}
