#include "ui/TLayoutBaseForm.h"

#include "controls/XiButton.h"
#include "data/TypedNumbers.h"
#include "platform/PrintDocument.h"
#include "platform/Printers.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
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
    layoutSetup = setup;
    zoomPercent = setup.zoom;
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

    for (const FontPart& part : layoutSetup.fonts)
        connect(
            part.button, &QAbstractButton::clicked, this, [this, font = part.font] { chooseFont(*font); });
}

void TLayoutBaseForm::showFonts()
{
    for (const FontPart& part : layoutSetup.fonts) {
        if (!part.field)
            continue;
        part.field->setFont(part.font->font);
        QPalette palette = part.field->palette();
        palette.setColor(QPalette::Text, part.font->colour);
        part.field->setPalette(palette);
    }
}

void TLayoutBaseForm::chooseFont(LayoutFont& part)
{
    if (const std::optional<ChosenFont> chosen = askFont({ part.font, part.colour }, this))
        part = { chosen->font, chosen->colour.value_or(part.colour) };
    showFonts();
    refreshClick();
}

void TLayoutBaseForm::listPrinters()
{
    printers->clear();
    printers->addItems(printerNames());
    selectPrinter(currentPrinterName());
}

void TLayoutBaseForm::selectPrinter(const QString& name)
{
    printers->setCurrentIndex(printers->findText(name));
}

QString TLayoutBaseForm::chosenPrinter() const
{
    return printers->currentIndex() >= 0 ? printers->currentText() : QString();
}

const char* TLayoutBaseForm::keptText(const QString& text)
{
    return texts.add(text.toUtf8().constData());
}

bool TLayoutBaseForm::accepted(QLineEdit* wrongBox)
{
    if (wrongBox)
        refuseBox(wrongBox, numberError);
    return !wrongBox;
}

bool TLayoutBaseForm::refreshClick()
{
    if (!accepted(layoutSetup.sample->draw()))
        return false;
    showSample();
    return true;
}

void TLayoutBaseForm::showSample()
{
    const PrintDocument* sample = layoutSetup.sample->document();
    if (!sample)
        return;
    const QImage image = sample->pageImage(0, zoomPercent / 100.0);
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
    openHelpPage(layoutSetup.helpPage);
}

void TLayoutBaseForm::printActionExecute()
{
    if (!refreshClick())
        return;
    QString error;
    if (!layoutSetup.sample->print(&error))
        warningBox(error, this);
}

void TLayoutBaseForm::exitActionExecute()
{
    reject();
}

void TLayoutBaseForm::done(int result)
{
    if (isVisible()) {
        bool mayClose = false;
        runAction(this, [this, &mayClose] { mayClose = accepted(layoutSetup.store()); });
        if (!mayClose)
            return;
    }
    QDialog::done(result);
}
