#include "stock/TPOReceiptForm.h"

#include "ui_TPOReceiptForm.h"

#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "ui/ActionGuard.h"
#include "ui/FileDialogs.h"
#include "ui/HelpPages.h"

#include <QBuffer>
#include <limits>

namespace {

// ColWidth type of the item table's columns.
constexpr int tableWidthType = 18;

// What a printer takes: pages, positions and row heights within a metre.
constexpr double largestPageMm = 1000;
constexpr int farthestMm = 1000;
constexpr int tallestRowPixels = 1000;
constexpr int fewestRows = 1;
constexpr int mostRows = std::numeric_limits<int1>::max();

// The font and colour fields of each font part, in the order of the parts.
const std::pair<dbArray<int1> POReceiptSetup::*, int4 POReceiptSetup::*> partFields[] = {
    { &POReceiptSetup::chineseFont, &POReceiptSetup::chineseColor },
    { &POReceiptSetup::englishFont, &POReceiptSetup::englishColor },
    { &POReceiptSetup::addressFont, &POReceiptSetup::addressColor },
    { &POReceiptSetup::footFont, &POReceiptSetup::footColor },
    { &POReceiptSetup::titleFont, &POReceiptSetup::titleColor },
    { &POReceiptSetup::signFont, &POReceiptSetup::signColor },
    { &POReceiptSetup::tableFont, &POReceiptSetup::tableColor },
};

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
    : TLayoutBaseForm(owner, 60)
    , ui(std::make_unique<Ui::TPOReceiptForm>())
{
    ui->setupUi(this);
    setUpLayout(*ui, HelpPage::a4,
        { { ui->chineseFont, ui->chinese }, { ui->englishFont, ui->english },
            { ui->addressFont, ui->address }, { ui->footFont, ui->foot }, { ui->titleFont, ui->title },
            { ui->signFont, ui->sign }, { ui->tableFont, nullptr } });
    connect(ui->imageButton, &QAbstractButton::clicked, this, guarded(this, [this] { imageButtonClick(); }));
    connect(ui->deleteImageButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { deleteImageButtonClick(); }));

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
    listPrinters();
    dbQuery query;
    query = "type=", type;
    dbCursor<POReceiptSetup> setup;
    if (setup.select(query) > 0)
        showSetup(*setup.get());
    ui->table->setColumnWidths(
        restoreColumnWidths(tableWidthType, QList<int>(poDesignedWidths.begin(), poDesignedWidths.end())));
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

    for (int part = 0; part < int(std::size(partFields)); ++part) {
        const auto [font, colour] = partFields[part];
        setPartFont(part, layoutFont(setup.*font), QColor::fromRgb(QRgb(setup.*colour)));
    }

    setPicture(shownImage(setup.image));
    selectPrinter(QString::fromUtf8(setup.printer));
}

bool TPOReceiptForm::readSetup(POReceiptSetup& setup)
{
    // Read into a copy: the row stays as it was when a box does not convert.
    POReceiptSetup read = setup;
    startReading();
    auto size = [this](QLineEdit* box) { return decimalNumber(box, narrowestPageMm, largestPageMm); };
    auto position = [this](QLineEdit* box) { return int2(wholeNumber(box, -farthestMm, farthestMm)); };
    read.pageHeight = size(ui->pageHeight);
    read.pageWidth = size(ui->pageWidth);
    read.chineseTop = position(ui->chineseTop);
    read.chineseLeft = position(ui->chineseLeft);
    read.englishTop = position(ui->englishTop);
    read.englishLeft = position(ui->englishLeft);
    read.addressTop = position(ui->addressTop);
    read.addressLeft = position(ui->addressLeft);
    read.footTop = position(ui->footTop);
    read.footLeft = position(ui->footLeft);
    read.titleTop = position(ui->titleTop);
    read.titleLeft = position(ui->titleLeft);
    read.signTop = position(ui->signTop);
    read.signLeft = position(ui->signLeft);
    read.tableTop = position(ui->tableTop);
    read.tableLeft = position(ui->tableLeft);
    read.row = int1(wholeNumber(ui->row, fewestRows, mostRows));
    read.tableHeight = int2(wholeNumber(ui->tableHeight, 1, tallestRowPixels));
    read.imageTop = position(ui->imageTop);
    read.imageLeft = position(ui->imageLeft);
    if (readingRefused())
        return false;

    read.chinese = keptText(ui->chinese->text());
    read.english = keptText(ui->english->text());
    read.address = keptText(storedMemoText(ui->address->toPlainText()));
    read.foot = keptText(storedMemoText(ui->foot->toPlainText()));
    read.title = keptText(ui->title->text());
    read.sign = keptText(ui->sign->text());
    for (int part = 0; part < int(std::size(partFields)); ++part) {
        const auto [font, colour] = partFields[part];
        read.*font = layoutFontBytes(partFont(part));
        read.*colour = int4(partColour(part).rgb());
    }
    read.printer = keptText(chosenPrinter());
    setup = read;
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
    showSample();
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
    showSample();
    return true;
}

const PrintDocument* TPOReceiptForm::sampleDocument() const
{
    return page ? &page->document() : nullptr;
}

bool TPOReceiptForm::printSample(QString* error) const
{
    return printPOPage(error);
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
