#include "stock/TPOReceiptForm.h"

#include "ui_TPOReceiptForm.h"

#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/SettingRecords.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/FontDialogs.h"
#include "ui/HelpPages.h"

#include <QBuffer>
#include <QLabel>
#include <limits>

namespace {

const QString numberError = QStringLiteral("數值錯誤.");

// ColWidth type of the item table's columns.
constexpr int tableWidthType = 18;

constexpr int zoomStep = 10;
constexpr int largestZoom = 200;

// What a printer takes: pages, positions and row heights within a metre.
constexpr double smallestPageMm = 1;
constexpr double largestPageMm = 1000;
constexpr int farthestMm = 1000;
constexpr int tallestRowPixels = 1000;
constexpr int fewestRows = 1;
constexpr int mostRows = std::numeric_limits<int1>::max();

QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

dbArray<int1> storedImage(const QImage& image)
{
    const QByteArray bytes = jpegBytes(image);
    return dbArray<int1>(reinterpret_cast<const int1*>(bytes.constData()), size_t(bytes.size()));
}

QImage shownImage(const dbArray<int1>& stored)
{
    if (stored.empty())
        return {};
    return QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(stored.base()), qsizetype(stored.length())), "JPG");
}

} // namespace

TPOReceiptForm::TPOReceiptForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPOReceiptForm>())
{
    ui->setupUi(this);
    pageView = new QLabel;
    pageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui->GmPreview1->setWidget(pageView);

    ui->refresh->setAction(ui->updateAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    ui->cCancel->setAction(ui->exitAction);
    ui->zoomIn->setAction(ui->zoomInAction);
    ui->zoomOut->setAction(ui->zoomOutAction);
    connect(ui->updateAction, &QAction::triggered, this, guarded(this, [this] { refreshClick(); }));
    connect(ui->printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(ui->helpAction, &QAction::triggered, this, &TPOReceiptForm::helpButtonClick);
    connect(ui->exitAction, &QAction::triggered, this, &TPOReceiptForm::exitActionExecute);
    connect(ui->zoomInAction, &QAction::triggered, this, &TPOReceiptForm::zoomInActionExecute);
    connect(ui->zoomOutAction, &QAction::triggered, this, &TPOReceiptForm::zoomOutActionExecute);
    connect(ui->imageButton, &QAbstractButton::clicked, this, guarded(this, [this] { imageButtonClick(); }));
    connect(ui->deleteImageButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { deleteImageButtonClick(); }));
    connect(ui->chineseFont, &QAbstractButton::clicked, this, &TPOReceiptForm::chineseFontClick);
    connect(ui->englishFont, &QAbstractButton::clicked, this, &TPOReceiptForm::englishFontClick);
    connect(ui->addressFont, &QAbstractButton::clicked, this, &TPOReceiptForm::addressFontClick);
    connect(ui->footFont, &QAbstractButton::clicked, this, &TPOReceiptForm::footFontClick);
    connect(ui->tableFont, &QAbstractButton::clicked, this, &TPOReceiptForm::tableFontClick);
    connect(ui->titleFont, &QAbstractButton::clicked, this, &TPOReceiptForm::titleFontClick);
    connect(ui->signFont, &QAbstractButton::clicked, this, &TPOReceiptForm::signFootClick);

    ui->table->setColCount(POLayout::columnCount);
    for (int col = 0; col < POLayout::columnCount; ++col) {
        ui->table->setCell(col, 0, QString::fromUtf8(poColumnHeaders[col]));
        ui->table->setColWidth(col, poDesignedWidths[col]);
    }
    ui->table->setColumnsSizable(true);

    KesraBuffer designedTexts;
    showSetup(designedPOSetup(designedTexts));
}

TPOReceiptForm::~TPOReceiptForm() = default;

StringGrid* TPOReceiptForm::table() const
{
    return ui->table;
}

void TPOReceiptForm::loadPOLayout(int type)
{
    layoutType = type;
    ui->printer->clear();
    ui->printer->addItems(printerNames());
    selectPrinter(currentPrinterName());
    dbQuery query;
    query = "type=", type;
    dbCursor<POReceiptSetup> setup;
    if (setup.select(query) > 0)
        showSetup(*setup.get());
    ui->table->setColumnWidths(
        restoreColumnWidths(tableWidthType, QList<int>(poDesignedWidths.begin(), poDesignedWidths.end())));
}

void TPOReceiptForm::selectPrinter(const QString& name)
{
    ui->printer->setCurrentIndex(ui->printer->findText(name));
}

void TPOReceiptForm::setPartFont(FontPart part, const QFont& font, const QColor& colour)
{
    fonts[part] = { font, colour };
    QWidget* shownIn[] = { ui->chinese, ui->english, ui->address, ui->foot, ui->title, ui->sign, nullptr };
    if (QWidget* field = shownIn[part]) {
        field->setFont(font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, colour);
        field->setPalette(palette);
    }
}

void TPOReceiptForm::setPicture(const QImage& picture)
{
    image = picture;
    ui->imageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TPOReceiptForm::showSetup(const POReceiptSetup& setup)
{
    auto number = [](QLineEdit* field, double value) { field->setText(QString::number(value)); };
    number(ui->pageHeight, setup.pageHeight);
    number(ui->pageWidth, setup.pageWidth);
    ui->chinese->setText(QString::fromUtf8(setup.chinese));
    number(ui->chineseTop, setup.chineseTop);
    number(ui->chineseLeft, setup.chineseLeft);
    ui->english->setText(QString::fromUtf8(setup.english));
    number(ui->englishTop, setup.englishTop);
    number(ui->englishLeft, setup.englishLeft);
    ui->address->setPlainText(memoText(QString::fromUtf8(setup.address)));
    number(ui->addressTop, setup.addressTop);
    number(ui->addressLeft, setup.addressLeft);
    ui->foot->setPlainText(memoText(QString::fromUtf8(setup.foot)));
    number(ui->footTop, setup.footTop);
    number(ui->footLeft, setup.footLeft);
    ui->title->setText(QString::fromUtf8(setup.title));
    number(ui->titleTop, setup.titleTop);
    number(ui->titleLeft, setup.titleLeft);
    ui->sign->setText(QString::fromUtf8(setup.sign));
    number(ui->signTop, setup.signTop);
    number(ui->signLeft, setup.signLeft);
    number(ui->tableTop, setup.tableTop);
    number(ui->tableLeft, setup.tableLeft);
    number(ui->row, setup.row);
    number(ui->tableHeight, setup.tableHeight);
    number(ui->imageTop, setup.imageTop);
    number(ui->imageLeft, setup.imageLeft);

    auto colour = [](int4 rgb) { return QColor::fromRgb(QRgb(rgb)); };
    setPartFont(chinesePart, layoutFont(setup.chineseFont), colour(setup.chineseColor));
    setPartFont(englishPart, layoutFont(setup.englishFont), colour(setup.englishColor));
    setPartFont(addressPart, layoutFont(setup.addressFont), colour(setup.addressColor));
    setPartFont(footPart, layoutFont(setup.footFont), colour(setup.footColor));
    setPartFont(titlePart, layoutFont(setup.titleFont), colour(setup.titleColor));
    setPartFont(signPart, layoutFont(setup.signFont), colour(setup.signColor));
    setPartFont(tablePart, layoutFont(setup.tableFont), colour(setup.tableColor));

    setPicture(shownImage(setup.image));
    selectPrinter(QString::fromUtf8(setup.printer));
}

bool TPOReceiptForm::readSetup(POReceiptSetup& setup)
{
    wrongBox = nullptr;
    auto refuse = [this](QLineEdit* field) {
        if (!wrongBox)
            wrongBox = field;
    };
    auto size = [&refuse](QLineEdit* field) {
        const std::optional<double> value = typedDecimal(field->text(), smallestPageMm, largestPageMm);
        if (!value)
            refuse(field);
        return value.value_or(0);
    };
    auto number = [&refuse](QLineEdit* field, int low = -farthestMm, int high = farthestMm) {
        const std::optional<int64_t> value = typedInteger(field->text(), low, high);
        if (!value)
            refuse(field);
        return int(value.value_or(0));
    };
    const double pageHeight = size(ui->pageHeight);
    const double pageWidth = size(ui->pageWidth);
    const int chineseTop = number(ui->chineseTop);
    const int chineseLeft = number(ui->chineseLeft);
    const int englishTop = number(ui->englishTop);
    const int englishLeft = number(ui->englishLeft);
    const int addressTop = number(ui->addressTop);
    const int addressLeft = number(ui->addressLeft);
    const int footTop = number(ui->footTop);
    const int footLeft = number(ui->footLeft);
    const int titleTop = number(ui->titleTop);
    const int titleLeft = number(ui->titleLeft);
    const int signTop = number(ui->signTop);
    const int signLeft = number(ui->signLeft);
    const int tableTop = number(ui->tableTop);
    const int tableLeft = number(ui->tableLeft);
    const int rows = number(ui->row, fewestRows, mostRows);
    const int tableHeight = number(ui->tableHeight, 1, tallestRowPixels);
    const int imageTop = number(ui->imageTop);
    const int imageLeft = number(ui->imageLeft);
    if (wrongBox)
        return false;

    auto text = [this](const QString& shown) { return texts.add(shown.toUtf8().constData()); };
    setup.chinese = text(ui->chinese->text());
    setup.english = text(ui->english->text());
    setup.address = text(storedMemoText(ui->address->toPlainText()));
    setup.foot = text(storedMemoText(ui->foot->toPlainText()));
    setup.title = text(ui->title->text());
    setup.sign = text(ui->sign->text());
    setup.pageHeight = pageHeight;
    setup.pageWidth = pageWidth;
    setup.chineseTop = int2(chineseTop);
    setup.chineseLeft = int2(chineseLeft);
    setup.englishTop = int2(englishTop);
    setup.englishLeft = int2(englishLeft);
    setup.addressTop = int2(addressTop);
    setup.addressLeft = int2(addressLeft);
    setup.footTop = int2(footTop);
    setup.footLeft = int2(footLeft);
    setup.titleTop = int2(titleTop);
    setup.titleLeft = int2(titleLeft);
    setup.signTop = int2(signTop);
    setup.signLeft = int2(signLeft);
    setup.tableTop = int2(tableTop);
    setup.tableLeft = int2(tableLeft);
    setup.row = int1(rows);
    setup.tableHeight = int2(tableHeight);
    setup.imageTop = int2(imageTop);
    setup.imageLeft = int2(imageLeft);

    auto store = [this](FontPart part, dbArray<int1>& font, int4& colour) {
        font = layoutFontBytes(fonts[part].font);
        colour = int4(fonts[part].colour.rgb());
    };
    store(chinesePart, setup.chineseFont, setup.chineseColor);
    store(englishPart, setup.englishFont, setup.englishColor);
    store(addressPart, setup.addressFont, setup.addressColor);
    store(footPart, setup.footFont, setup.footColor);
    store(titlePart, setup.titleFont, setup.titleColor);
    store(signPart, setup.signFont, setup.signColor);
    store(tablePart, setup.tableFont, setup.tableColor);

    setup.printer = text(ui->printer->currentIndex() >= 0 ? ui->printer->currentText() : QString());
    return true;
}

std::optional<POLayout> TPOReceiptForm::shownLayout()
{
    POReceiptSetup shown;
    if (!readSetup(shown))
        return std::nullopt;
    std::array<int, POLayout::columnCount> widths {};
    for (int col = 0; col < POLayout::columnCount; ++col)
        widths[col] = ui->table->colWidth(col);
    return poLayoutOf(shown, widths, image);
}

bool TPOReceiptForm::renderPOPage(const POItems& items)
{
    const std::optional<POLayout> layout = shownLayout();
    if (!layout) {
        refuseNumbers();
        return false;
    }
    page = std::make_unique<PurchaseOrderPage>(*layout);
    page->drawPage(items);
    showPage();
    return true;
}

bool TPOReceiptForm::printPOPage(QString* error) const
{
    return page && page->print(error);
}

bool TPOReceiptForm::printOrder(
    const StringGrid& itemList, const PurchaseOrderTexts& orderTexts, QString* error)
{
    const std::optional<POLayout> layout = shownLayout();
    if (!layout) {
        if (error)
            *error = numberError;
        return false;
    }
    return drawOrderPages(*layout, itemList, orderTexts,
        [error](const PurchaseOrderPage& shown) { return shown.print(error); });
}

void TPOReceiptForm::refuseNumbers()
{
    infoBox(numberError, this);
    if (wrongBox) {
        wrongBox->selectAll();
        wrongBox->setFocus();
    }
}

bool TPOReceiptForm::refreshClick()
{
    const std::optional<POLayout> layout = shownLayout();
    if (!layout) {
        refuseNumbers();
        return false;
    }
    ui->table->setRowCount(layout->rows + 1);
    page = std::make_unique<PurchaseOrderPage>(*layout);
    drawSamplePOPage(*page, layout->rows, QString::fromUtf8(toDateText(dbDateTime::current())));
    showPage();
    return true;
}

void TPOReceiptForm::showPage()
{
    if (!page)
        return;
    const QImage shown = page->document().pageImage(0, zoomPercent / 100.0);
    pageView->setPixmap(QPixmap::fromImage(shown));
    pageView->resize(shown.size());
}

void TPOReceiptForm::zoomInActionExecute()
{
    zoomPercent = std::min(zoomPercent + zoomStep, largestZoom);
    showPage();
}

void TPOReceiptForm::zoomOutActionExecute()
{
    if (zoomPercent > zoomStep)
        zoomPercent -= zoomStep;
    showPage();
}

void TPOReceiptForm::helpButtonClick()
{
    openHelpPage(HelpPage::a4);
}

void TPOReceiptForm::printActionExecute()
{
    if (!refreshClick())
        return;
    QString error;
    if (!printPOPage(&error))
        warningBox(error, this);
}

void TPOReceiptForm::exitActionExecute()
{
    reject();
}

void TPOReceiptForm::imageButtonClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("JPeg Image (*.jpg);;Bitmap (*.bmp)");
    const std::optional<QString> chosen = askFileName(request, this);
    if (!chosen)
        return;
    const QString kind = chosen->right(4).toUpper();
    if (kind == QStringLiteral(".BMP") || kind == QStringLiteral(".JPG")) {
        QImage loaded;
        if (loaded.load(*chosen, kind == QStringLiteral(".BMP") ? "BMP" : "JPG"))
            setPicture(loaded);
    }
    refreshClick();
}

void TPOReceiptForm::deleteImageButtonClick()
{
    setPicture(QImage());
    refreshClick();
}

void TPOReceiptForm::chooseFont(FontPart part)
{
    const std::optional<ChosenFont> chosen = askFont({ fonts[part].font, fonts[part].colour }, this);
    if (chosen)
        setPartFont(part, chosen->font, chosen->colour.value_or(fonts[part].colour));
    refreshClick();
}

void TPOReceiptForm::chineseFontClick()
{
    chooseFont(chinesePart);
}

void TPOReceiptForm::englishFontClick()
{
    chooseFont(englishPart);
}

void TPOReceiptForm::addressFontClick()
{
    chooseFont(addressPart);
}

void TPOReceiptForm::footFontClick()
{
    chooseFont(footPart);
}

void TPOReceiptForm::tableFontClick()
{
    chooseFont(tablePart);
}

void TPOReceiptForm::titleFontClick()
{
    chooseFont(titlePart);
}

void TPOReceiptForm::signFootClick()
{
    chooseFont(signPart);
}

bool TPOReceiptForm::FormClose()
{
    POReceiptSetup checked;
    if (!readSetup(checked)) {
        refuseNumbers();
        return false;
    }
    dbQuery query;
    query = "type=", layoutType;
    dbCursor<POReceiptSetup> setup(dbCursorForUpdate);
    if (setup.select(query) > 0) {
        readSetup(*setup.get());
        setup->image = storedImage(image);
        setup.update();
    } else {
        checked.type = layoutType;
        checked.image = storedImage(image);
        insert(checked);
    }
    storeColumnWidths(tableWidthType, ui->table->columnWidths());
    return true;
}

void TPOReceiptForm::done(int result)
{
    if (isVisible()) {
        bool mayClose = false;
        runAction(this, [this, &mayClose] { mayClose = FormClose(); });
        if (!mayClose)
            return;
    }
    QDialog::done(result);
}
