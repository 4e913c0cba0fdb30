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

TLayoutBaseForm::TLayoutBaseForm(QWidget* owner, int zoom)
    : QDialog(owner)
    , zoomPercent(zoom)
{
}

TLayoutBaseForm::~TLayoutBaseForm() = default;

void TLayoutBaseForm::setUpLayout(
    const LayoutControls& controls, const QString& page, const std::vector<FontPart>& fontParts)
{
    helpPage = page;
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
    connect(
        controls.updateAction, &QAction::triggered, this, guarded(this, [this] { updateActionExecute(); }));
    connect(controls.printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(controls.helpAction, &QAction::triggered, this, &TLayoutBaseForm::helpButtonClick);
    connect(controls.exitAction, &QAction::triggered, this, &TLayoutBaseForm::exitActionExecute);
    connect(controls.zoomInAction, &QAction::triggered, this, &TLayoutBaseForm::zoomInActionExecute);
    connect(controls.zoomOutAction, &QAction::triggered, this, &TLayoutBaseForm::zoomOutActionExecute);

    for (const FontPart& part : fontParts) {
        const int index = int(parts.size());
        parts.push_back({ QFont(), QColor(), part.field });
        connect(part.button, &QAbstractButton::clicked, this, [this, index] { chooseFont(index); });
    }
}

void TLayoutBaseForm::setPartFont(int part, const QFont& font, const QColor& colour)
{
    parts[part].font = font;
    parts[part].colour = colour;
    if (QWidget* field = parts[part].field) {
        field->setFont(font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, colour);
        field->setPalette(palette);
    }
}

void TLayoutBaseForm::chooseFont(int part)
{
    const std::optional<ChosenFont> chosen = askFont({ partFont(part), partColour(part) }, this);
    if (chosen)
        setPartFont(part, chosen->font, chosen->colour.value_or(partColour(part)));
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

void TLayoutBaseForm::showSample()
{
    const PrintDocument* sample = sampleDocument();
    if (!sample)
        return;
    const QImage image = sample->pageImage(0, zoomPercent / 100.0);
    samplePage->setPixmap(QPixmap::fromImage(image));
    samplePage->resize(image.size());
}

int TLayoutBaseForm::wholeNumber(QLineEdit* box, int lowest, int highest)
{
    const std::optional<int64_t> number = typedInteger(box->text(), lowest, highest);
    if (!number)
        refuseBox(box);
    return int(number.value_or(0));
}

double TLayoutBaseForm::decimalNumber(QLineEdit* box, double lowest, double highest)
{
    const std::optional<double> number = typedDecimal(box->text(), lowest, highest);
    if (!number)
        refuseBox(box);
    return number.value_or(0);
}

void TLayoutBaseForm::refuseBox(QLineEdit* box)
{
    if (!wrongBox)
        wrongBox = box;
}

void TLayoutBaseForm::refuseNumbers()
{
    infoBox(numberError, this);
    if (wrongBox) {
        wrongBox->selectAll();
        wrongBox->setFocus();
    }
}

void TLayoutBaseForm::updateActionExecute()
{
    refreshClick();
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
    if (!printSample(&error))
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
        runAction(this, [this, &mayClose] { mayClose = FormClose(); });
        if (!mayClose)
            return;
    }
    QDialog::done(result);
}
