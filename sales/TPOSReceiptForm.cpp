#include "sales/TPOSReceiptForm.h"

#include "ui_TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "platform/Printers.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FontDialogs.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <limits>

namespace {

const QString numberError = QStringLiteral("數值錯誤.");

constexpr int zoomStep = 10;
constexpr int largestZoom = 200;

// What a receipt printer takes: a roll at most this wide, and the positions on it.
constexpr double widestPageMm = 1000;
constexpr int farthestMm = 1000;
// Table rows and columns are screen pixels (96 to the inch): at most the widest page.
constexpr int widestPixels = int(widestPageMm * 96 / 25.4);
// Counts kept in one signed byte; the line length below its least is raised to it.
constexpr int byteMin = std::numeric_limits<int1>::min();
constexpr int byteMax = std::numeric_limits<int1>::max();

} // namespace

TPOSReceiptForm::TPOSReceiptForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPOSReceiptForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    samplePage = new QLabel;
    samplePage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui->GmPreview1->setWidget(samplePage);

    ui->refresh->setAction(ui->updateAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    ui->cCancel->setAction(ui->exitAction);
    connect(ui->updateAction, &QAction::triggered, this, &TPOSReceiptForm::updateActionExecute);
    connect(ui->printAction, &QAction::triggered, this, &TPOSReceiptForm::printActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TPOSReceiptForm::helpButtonClick);
    connect(ui->exitAction, &QAction::triggered, this, &TPOSReceiptForm::exitActionExecute);
    connect(ui->zoomIn, &QAbstractButton::clicked, this, &TPOSReceiptForm::zoomInActionExecute);
    connect(ui->zoomOut, &QAbstractButton::clicked, this, &TPOSReceiptForm::zoomOutActionExecute);
    connect(ui->chineseFont, &QAbstractButton::clicked, this, &TPOSReceiptForm::chineseFontClick);
    connect(ui->englishFont, &QAbstractButton::clicked, this, &TPOSReceiptForm::englishFontClick);
    connect(ui->titleFont, &QAbstractButton::clicked, this, &TPOSReceiptForm::titleFontClick);
    connect(ui->footFont, &QAbstractButton::clicked, this, &TPOSReceiptForm::footFontClick);
    connect(ui->tableFont, &QAbstractButton::clicked, this, &TPOSReceiptForm::tableFontClick);

    ui->printer->addItems(printerNames());
    selectPrinter(currentPrinterName());
    ui->dec_len->setCurrentIndex(1);

    insertDefaultReceiptSetup();
    dbCursor<POSReceiptSetup> setup;
    setup.select();
    showSetup(*setup.get());
}

TPOSReceiptForm::~TPOSReceiptForm() = default;

QComboBox* TPOSReceiptForm::dec_len() const
{
    return ui->dec_len;
}

void TPOSReceiptForm::selectPrinter(const QString& name)
{
    ui->printer->setCurrentIndex(ui->printer->findText(name));
}

void TPOSReceiptForm::setPartFont(FontPart part, const QFont& font, const QColor& colour)
{
    fonts[part] = { font, colour };
    QWidget* shownIn[] = { ui->chinese, ui->english, ui->title, ui->foot, nullptr };
    if (QWidget* field = shownIn[part]) {
        field->setFont(font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, colour);
        field->setPalette(palette);
    }
}

void TPOSReceiptForm::showSetup(const POSReceiptSetup& setup)
{
    ui->pageWidth->setText(QString::number(setup.pageWidth));
    ui->chineseLeft->setText(QString::number(setup.chineseLeft));
    ui->chineseTop->setText(QString::number(setup.chineseTop));
    ui->englishLeft->setText(QString::number(setup.englishLeft));
    ui->englishTop->setText(QString::number(setup.englishTop));
    ui->titleLeft->setText(QString::number(setup.titleLeft));
    ui->titleTop->setText(QString::number(setup.titleTop));
    ui->chinese->setText(QString::fromUtf8(setup.chinese));
    ui->english->setText(QString::fromUtf8(setup.english));
    ui->title->setText(QString::fromUtf8(setup.title));
    ui->foot->setPlainText(memoText(QString::fromUtf8(setup.foot)));
    ui->footLeft->setText(QString::number(setup.footLeft));
    ui->tableLeft->setText(QString::number(setup.tableLeft));
    ui->tableTop->setText(QString::number(setup.tableTop));
    ui->tableHeight->setText(QString::number(setup.tableHeight));
    ui->idWidth->setText(QString::number(setup.idWidth));
    ui->productWidth->setText(QString::number(setup.productWidth));
    ui->quantityWidth->setText(QString::number(setup.quantityWidth));
    ui->priceWidth->setText(QString::number(setup.priceWidth));

    setPartFont(chinesePart, layoutFont(setup.chineseFont), QColor::fromRgb(QRgb(setup.chineseColor)));
    setPartFont(englishPart, layoutFont(setup.englishFont), QColor::fromRgb(QRgb(setup.englishColor)));
    setPartFont(titlePart, layoutFont(setup.titleFont), QColor::fromRgb(QRgb(setup.titleColor)));
    setPartFont(footPart, layoutFont(setup.footFont), QColor::fromRgb(QRgb(setup.footColor)));
    setPartFont(tablePart, layoutFont(setup.tableFont), QColor::fromRgb(QRgb(setup.tableColor)));

    ui->charCount->setText(QString::number(std::max(int(setup.charCount), minimumCharCount)));
    selectPrinter(QString::fromUtf8(setup.printer));
    ui->autoPrintCount->setText(QString::number(setup.autoPrintCount));
    ui->dec_len->setCurrentIndex(std::clamp(int(setup.dec_len), 0, 2));
    ui->a4->setChecked(setup.a4);
}

bool TPOSReceiptForm::readSetup(POSReceiptSetup& setup)
{
    wrongNumber = nullptr;
    const std::optional<double> pageWidth = typedDecimal(ui->pageWidth->text(), 0, widestPageMm);
    if (!pageWidth || *pageWidth <= 0)
        wrongNumber = ui->pageWidth;
    auto number = [this](QLineEdit* field, int low, int high) {
        const std::optional<int64_t> n = typedInteger(field->text(), low, high);
        if (!n && !wrongNumber)
            wrongNumber = field;
        return int(n.value_or(0));
    };
    // A top of 0 or less prints no name or title, a foot left of 0 or less no foot lines.
    const int chineseLeft = number(ui->chineseLeft, 0, farthestMm);
    const int chineseTop = number(ui->chineseTop, -farthestMm, farthestMm);
    const int englishLeft = number(ui->englishLeft, 0, farthestMm);
    const int englishTop = number(ui->englishTop, -farthestMm, farthestMm);
    const int titleLeft = number(ui->titleLeft, 0, farthestMm);
    const int titleTop = number(ui->titleTop, -farthestMm, farthestMm);
    const int footLeft = number(ui->footLeft, -farthestMm, farthestMm);
    const int tableLeft = number(ui->tableLeft, 0, farthestMm);
    const int tableTop = number(ui->tableTop, 0, farthestMm);
    const int tableHeight = number(ui->tableHeight, 1, widestPixels);
    const int idWidth = number(ui->idWidth, 0, widestPixels);
    const int productWidth = number(ui->productWidth, 0, widestPixels);
    const int quantityWidth = number(ui->quantityWidth, 0, widestPixels);
    const int priceWidth = number(ui->priceWidth, 0, widestPixels);
    const int charCount = number(ui->charCount, byteMin, byteMax);
    const int autoPrintCount = number(ui->autoPrintCount, byteMin, byteMax);
    if (wrongNumber)
        return false;

    setup.chinese = texts.add(ui->chinese->text().toUtf8().constData());
    setup.english = texts.add(ui->english->text().toUtf8().constData());
    setup.title = texts.add(ui->title->text().toUtf8().constData());
    setup.foot = texts.add(storedMemoText(ui->foot->toPlainText()).toUtf8().constData());
    setup.pageWidth = *pageWidth;
    setup.chineseLeft = int2(chineseLeft);
    setup.chineseTop = int2(chineseTop);
    setup.englishLeft = int2(englishLeft);
    setup.englishTop = int2(englishTop);
    setup.titleLeft = int2(titleLeft);
    setup.titleTop = int2(titleTop);
    setup.footLeft = int2(footLeft);
    setup.tableLeft = tableLeft;
    setup.tableTop = int2(tableTop);
    setup.tableHeight = int2(tableHeight);
    setup.idWidth = int2(idWidth);
    setup.productWidth = int2(productWidth);
    setup.quantityWidth = int2(quantityWidth);
    setup.priceWidth = int2(priceWidth);

    setup.chineseFont = layoutFontBytes(fonts[chinesePart].font);
    setup.chineseColor = int4(fonts[chinesePart].colour.rgb());
    setup.englishFont = layoutFontBytes(fonts[englishPart].font);
    setup.englishColor = int4(fonts[englishPart].colour.rgb());
    setup.titleFont = layoutFontBytes(fonts[titlePart].font);
    setup.titleColor = int4(fonts[titlePart].colour.rgb());
    setup.footFont = layoutFontBytes(fonts[footPart].font);
    setup.footColor = int4(fonts[footPart].colour.rgb());
    setup.tableFont = layoutFontBytes(fonts[tablePart].font);
    setup.tableColor = int4(fonts[tablePart].colour.rgb());

    setup.charCount = int1(std::max(charCount, minimumCharCount));
    setup.printer
        = texts.add(ui->printer->currentIndex() >= 0 ? ui->printer->currentText().toUtf8().constData() : "");
    setup.autoPrintCount = int1(autoPrintCount);
    setup.dec_len = int1(ui->dec_len->currentIndex());
    setup.a4 = ui->a4->isChecked();
    return true;
}

bool TPOSReceiptForm::refreshClick()
{
    if (typedInteger(ui->charCount->text(), byteMin, minimumCharCount - 1))
        ui->charCount->setText(QString::number(minimumCharCount));
    POSReceiptSetup shown;
    if (!readSetup(shown)) {
        refuseWrongNumber();
        return false;
    }
    sample = std::make_unique<ReceiptBuilder>(receiptLayoutOf(shown));
    drawSampleReceipt(*sample);
    showSample();
    return true;
}

void TPOSReceiptForm::showSample()
{
    if (!sample)
        return;
    const QImage image = sample->document().pageImage(0, zoomPercent / 100.0);
    samplePage->setPixmap(QPixmap::fromImage(image));
    samplePage->resize(image.size());
}

void TPOSReceiptForm::updateActionExecute()
{
    refreshClick();
}

void TPOSReceiptForm::zoomInActionExecute()
{
    zoomPercent = std::min(zoomPercent + zoomStep, largestZoom);
    showSample();
}

void TPOSReceiptForm::zoomOutActionExecute()
{
    if (zoomPercent > zoomStep)
        zoomPercent -= zoomStep;
    showSample();
}

void TPOSReceiptForm::helpButtonClick()
{
    openHelpPage(HelpPage::pos);
}

void TPOSReceiptForm::printActionExecute()
{
    if (!refreshClick())
        return;
    QString error;
    if (!sample->print(&error))
        warningBox(error, this);
}

void TPOSReceiptForm::exitActionExecute()
{
    reject();
}

void TPOSReceiptForm::chooseFont(FontPart part)
{
    const std::optional<ChosenFont> chosen = askFont({ fonts[part].font, fonts[part].colour }, this);
    if (chosen)
        setPartFont(part, chosen->font, chosen->colour.value_or(fonts[part].colour));
    refreshClick();
}

void TPOSReceiptForm::chineseFontClick()
{
    chooseFont(chinesePart);
}

void TPOSReceiptForm::englishFontClick()
{
    chooseFont(englishPart);
}

void TPOSReceiptForm::titleFontClick()
{
    chooseFont(titlePart);
}

void TPOSReceiptForm::footFontClick()
{
    chooseFont(footPart);
}

void TPOSReceiptForm::tableFontClick()
{
    chooseFont(tablePart);
}

bool TPOSReceiptForm::FormClose()
{
    dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
    if (setup.select() > 0) {
        if (!readSetup(*setup.get())) {
            refuseWrongNumber();
            return false;
        }
        setup.update();
    }
    mainDatabase.commit();
    return true;
}

void TPOSReceiptForm::refuseWrongNumber()
{
    infoBox(numberError, this);
    wrongNumber->selectAll();
    wrongNumber->setFocus();
}

void TPOSReceiptForm::done(int result)
{
    bool mayClose = false;
    runAction(this, [this, &mayClose] { mayClose = FormClose(); });
    if (mayClose)
        QDialog::done(result);
}
