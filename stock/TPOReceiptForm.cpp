#include "stock/TPOReceiptForm.h"

#include "ui_TPOReceiptForm.h"

#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/SettingRecords.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "ui/ActionGuard.h"
#include "ui/FigureBoxes.h"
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

// Where the row keeps the font and colour of each part, in the order of the window's font parts.
constexpr FontColumns<POReceiptSetup> fontColumns[] = {
    { &POReceiptSetup::chineseFont, &POReceiptSetup::chineseColor },
    { &POReceiptSetup::englishFont, &POReceiptSetup::englishColor },
    { &POReceiptSetup::addressFont, &POReceiptSetup::addressColor },
    { &POReceiptSetup::footFont, &POReceiptSetup::footColor },
    { &POReceiptSetup::titleFont, &POReceiptSetup::titleColor },
    { &POReceiptSetup::signFont, &POReceiptSetup::signColor },
    { &POReceiptSetup::tableFont, &POReceiptSetup::tableColor },
};

} // namespace

TPOReceiptForm::TPOReceiptForm(QWidget* owner)
    : TLayoutBaseForm(owner)
    , ui(std::make_unique<Ui::TPOReceiptForm>())
{
    ui->setupUi(this);
    setUpLayout(*ui,
        { .helpPage = HelpPage::a4,
            .zoom = 60,
            .fontParts = { { ui->chineseFont, ui->chinese }, { ui->englishFont, ui->english },
                { ui->addressFont, ui->address }, { ui->footFont, ui->foot }, { ui->titleFont, ui->title },
                { ui->signFont, ui->sign }, { ui->tableFont, nullptr } } });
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
    auto size = [](QLineEdit* field, double value) { showHeldFigure(field, value, exactDecimalText(value)); };
    size(ui->pageHeight, setup.pageHeight);
    size(ui->pageWidth, setup.pageWidth);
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

    LayoutChoices stored { .printer = QString::fromUtf8(setup.printer) };
    for (const auto& columns : fontColumns)
        stored.fonts.push_back(
            { layoutFont(setup.*columns.font), QColor::fromRgb(QRgb(setup.*columns.colour)) });
    showChoices(stored);

    setPicture(shownImage(setup.image));
}

QLineEdit* TPOReceiptForm::readSetup(
    POReceiptSetup& setup, const LayoutChoices& chosen, KesraBuffer& texts) const
{
    // Read into a copy: the row stays as it was when a box does not convert.
    POReceiptSetup read = setup;
    NumberReader number;
    auto size = [&number](QLineEdit* box) { return number.decimal(box, narrowestPageMm, largestPageMm); };
    auto position = [&number](QLineEdit* box) { return int2(number.whole(box, -farthestMm, farthestMm)); };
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
    read.row = int1(number.whole(ui->row, fewestRows, mostRows));
    read.tableHeight = int2(number.whole(ui->tableHeight, 1, tallestRowPixels));
    read.imageTop = position(ui->imageTop);
    read.imageLeft = position(ui->imageLeft);
    if (number.wrongBox())
        return number.wrongBox();

    auto kept = [&texts](const QString& text) { return texts.add(text.toUtf8().constData()); };
    read.chinese = kept(ui->chinese->text());
    read.english = kept(ui->english->text());
    read.address = kept(storedMemoText(ui->address->toPlainText()));
    read.foot = kept(storedMemoText(ui->foot->toPlainText()));
    read.title = kept(ui->title->text());
    read.sign = kept(ui->sign->text());
    for (size_t part = 0; part < std::size(fontColumns); ++part) {
        read.*fontColumns[part].font = layoutFontBytes(chosen.fonts[part].font);
        read.*fontColumns[part].colour = int4(chosen.fonts[part].colour.rgb());
    }
    read.printer = kept(chosen.printer);
    setup = read;
    return nullptr;
}

QLineEdit* TPOReceiptForm::readLayout(POLayout& layout, const LayoutChoices& chosen) const
{
    KesraBuffer texts;
    POReceiptSetup shown;
    if (QLineEdit* wrong = readSetup(shown, chosen, texts))
        return wrong;
    std::array<int, POLayout::columnCount> widths {};
    for (int col = 0; col < POLayout::columnCount; ++col)
        widths[col] = ui->table->colWidth(col);
    layout = poLayoutOf(shown, widths, image);
    return nullptr;
}

bool TPOReceiptForm::printOrder(
    const StringGrid& itemList, const PurchaseOrderTexts& orderTexts, QString* error)
{
    POLayout layout;
    if (readLayout(layout, choices())) {
        if (error)
            *error = numberError;
        return false;
    }
    return drawOrderPages(
        layout, itemList, orderTexts, [error](const PurchaseOrderPage& shown) { return shown.print(error); });
}

LayoutSample TPOReceiptForm::sampleOf(const LayoutChoices& chosen)
{
    POLayout layout;
    if (QLineEdit* wrong = readLayout(layout, chosen))
        return { .wrongBox = wrong };
    ui->table->setRowCount(layout.rows + 1);
    PurchaseOrderPage page(layout);
    drawSamplePOPage(page, layout.rows, QString::fromUtf8(toDateText(dbDateTime::current())));
    return { .page = page.document(), .printed = page.printedPage() };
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

QLineEdit* TPOReceiptForm::store()
{
    const LayoutChoices chosen = choices();
    KesraBuffer texts;
    POReceiptSetup checked;
    if (QLineEdit* wrong = readSetup(checked, chosen, texts))
        return wrong;
    dbQuery query;
    query = "type=", layoutType;
    dbCursor<POReceiptSetup> setup(dbCursorForUpdate);
    if (setup.select(query) > 0) {
        readSetup(*setup.get(), chosen, texts);
        setup->image = storedImage(image);
        setup.update();
    } else {
        checked.type = layoutType;
        checked.image = storedImage(image);
        insert(checked);
    }
    storeColumnWidths(tableWidthType, ui->table->columnWidths());
    return nullptr;
}

void TPOReceiptForm::done(int result)
{
    bool stored = !isVisible();
    if (!stored)
        runAction(this, [this, &stored] { stored = accepted(store()); });
    if (stored)
        TLayoutBaseForm::done(result);
}
