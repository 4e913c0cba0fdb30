#include "sales/TPOSReceiptForm.h"

#include "ui_TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
#include "ui/ActionGuard.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace {

// What a receipt printer takes: a roll at most this wide, and the positions on it.
constexpr double widestPageMm = 1000;
constexpr int farthestMm = 1000;
// Table rows and columns are screen pixels (96 to the inch): at most the widest page.
constexpr int widestPixels = int(widestPageMm * 96 / 25.4);
// Counts kept in one signed byte; the line length below its least is raised to it.
constexpr int byteMin = std::numeric_limits<int1>::min();
constexpr int byteMax = std::numeric_limits<int1>::max();

// Where the row keeps the font and colour of each part, in the order of the window's font parts.
constexpr FontColumns<POSReceiptSetup> fontColumns[] = {
    { &POSReceiptSetup::chineseFont, &POSReceiptSetup::chineseColor },
    { &POSReceiptSetup::englishFont, &POSReceiptSetup::englishColor },
    { &POSReceiptSetup::titleFont, &POSReceiptSetup::titleColor },
    { &POSReceiptSetup::footFont, &POSReceiptSetup::footColor },
    { &POSReceiptSetup::tableFont, &POSReceiptSetup::tableColor },
};

} // namespace

TPOSReceiptForm::TPOSReceiptForm(QWidget* owner)
    : TLayoutBaseForm(owner)
    , ui(std::make_unique<Ui::TPOSReceiptForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    setUpLayout(*ui,
        { .helpPage = HelpPage::pos,
            .fontParts = { { ui->chineseFont, ui->chinese }, { ui->englishFont, ui->english },
                { ui->titleFont, ui->title }, { ui->footFont, ui->foot }, { ui->tableFont, nullptr } } });
    listPrinters();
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

void TPOSReceiptForm::showSetup(const POSReceiptSetup& setup)
{
    showHeldFigure(ui->pageWidth, setup.pageWidth, exactDecimalText(setup.pageWidth));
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

    LayoutChoices stored { .printer = QString::fromUtf8(setup.printer) };
    for (const auto& columns : fontColumns)
        stored.fonts.push_back(
            { layoutFont(setup.*columns.font), QColor::fromRgb(QRgb(setup.*columns.colour)) });
    showChoices(stored);

    ui->charCount->setText(QString::number(std::max(int(setup.charCount), minimumCharCount)));
    ui->autoPrintCount->setText(QString::number(setup.autoPrintCount));
    ui->dec_len->setCurrentIndex(std::clamp(int(setup.dec_len), 0, 2));
    ui->a4->setChecked(setup.a4);
}

QLineEdit* TPOSReceiptForm::readSetup(
    POSReceiptSetup& setup, const LayoutChoices& chosen, KesraBuffer& texts) const
{
    // Read into a copy: the row stays as it was when a box does not convert.
    POSReceiptSetup read = setup;
    NumberReader number;
    read.pageWidth = number.decimal(ui->pageWidth, narrowestPageMm, widestPageMm);
    // A top of 0 or less prints no name or title, a foot left of 0 or less no foot lines.
    read.chineseLeft = int2(number.whole(ui->chineseLeft, 0, farthestMm));
    read.chineseTop = int2(number.whole(ui->chineseTop, -farthestMm, farthestMm));
    read.englishLeft = int2(number.whole(ui->englishLeft, 0, farthestMm));
    read.englishTop = int2(number.whole(ui->englishTop, -farthestMm, farthestMm));
    read.titleLeft = int2(number.whole(ui->titleLeft, 0, farthestMm));
    read.titleTop = int2(number.whole(ui->titleTop, -farthestMm, farthestMm));
    read.footLeft = int2(number.whole(ui->footLeft, -farthestMm, farthestMm));
    read.tableLeft = number.whole(ui->tableLeft, 0, farthestMm);
    read.tableTop = int2(number.whole(ui->tableTop, 0, farthestMm));
    read.tableHeight = int2(number.whole(ui->tableHeight, 1, widestPixels));
    read.idWidth = int2(number.whole(ui->idWidth, 0, widestPixels));
    read.productWidth = int2(number.whole(ui->productWidth, 0, widestPixels));
    read.quantityWidth = int2(number.whole(ui->quantityWidth, 0, widestPixels));
    read.priceWidth = int2(number.whole(ui->priceWidth, 0, widestPixels));
    read.charCount = int1(std::max(number.whole(ui->charCount, byteMin, byteMax), minimumCharCount));
    read.autoPrintCount = int1(number.whole(ui->autoPrintCount, byteMin, byteMax));
    if (number.wrongBox())
        return number.wrongBox();

    auto kept = [&texts](const QString& text) { return texts.add(text.toUtf8().constData()); };
    read.chinese = kept(ui->chinese->text());
    read.english = kept(ui->english->text());
    read.title = kept(ui->title->text());
    read.foot = kept(storedMemoText(ui->foot->toPlainText()));
    for (size_t part = 0; part < std::size(fontColumns); ++part) {
        read.*fontColumns[part].font = layoutFontBytes(chosen.fonts[part].font);
        read.*fontColumns[part].colour = int4(chosen.fonts[part].colour.rgb());
    }
    read.printer = kept(chosen.printer);
    read.dec_len = int1(ui->dec_len->currentIndex());
    read.a4 = ui->a4->isChecked();
    setup = read;
    return nullptr;
}

LayoutSample TPOSReceiptForm::sampleOf(const LayoutChoices& chosen)
{
    if (typedInteger(ui->charCount->text(), byteMin, minimumCharCount - 1))
        ui->charCount->setText(QString::number(minimumCharCount));
    KesraBuffer texts;
    POSReceiptSetup shown;
    if (QLineEdit* wrong = readSetup(shown, chosen, texts))
        return { .wrongBox = wrong };
    ReceiptBuilder receipt(receiptLayoutOf(shown));
    drawSampleReceipt(receipt);
    return { .page = receipt.document(), .printed = receipt.printedPage() };
}

QLineEdit* TPOSReceiptForm::store()
{
    KesraBuffer texts;
    dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
    if (setup.select() > 0) {
        if (QLineEdit* wrong = readSetup(*setup.get(), choices(), texts))
            return wrong;
        setup.update();
    }
    mainDatabase.commit();
    return nullptr;
}

void TPOSReceiptForm::done(int result)
{
    bool stored = !isVisible();
    if (!stored)
        runAction(this, [this, &stored] { stored = accepted(store()); });
    if (stored)
        TLayoutBaseForm::done(result);
}
