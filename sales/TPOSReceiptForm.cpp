#include "sales/TPOSReceiptForm.h"

#include "ui_TPOSReceiptForm.h"

#include "data/KesraDatabase.h"
#include "data/SettingRecords.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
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

} // namespace

const FontColumns<TPOSReceiptForm, POSReceiptSetup> TPOSReceiptForm::fontColumns[] = {
    { &TPOSReceiptForm::chineseFont, &POSReceiptSetup::chineseFont, &POSReceiptSetup::chineseColor },
    { &TPOSReceiptForm::englishFont, &POSReceiptSetup::englishFont, &POSReceiptSetup::englishColor },
    { &TPOSReceiptForm::titleFont, &POSReceiptSetup::titleFont, &POSReceiptSetup::titleColor },
    { &TPOSReceiptForm::footFont, &POSReceiptSetup::footFont, &POSReceiptSetup::footColor },
    { &TPOSReceiptForm::tableFont, &POSReceiptSetup::tableFont, &POSReceiptSetup::tableColor },
};

TPOSReceiptForm::TPOSReceiptForm(QWidget* owner)
    : TLayoutBaseForm(owner)
    , ui(std::make_unique<Ui::TPOSReceiptForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    setUpLayout(*ui,
        { .helpPage = HelpPage::pos,
            .fonts = { { ui->chineseFont, ui->chinese, &chineseFont },
                { ui->englishFont, ui->english, &englishFont }, { ui->titleFont, ui->title, &titleFont },
                { ui->footFont, ui->foot, &footFont }, { ui->tableFont, nullptr, &tableFont } },
            .sample = this,
            .store = [this] { return store(); } });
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

    for (const auto& columns : fontColumns)
        this->*columns.part
            = { layoutFont(setup.*columns.font), QColor::fromRgb(QRgb(setup.*columns.colour)) };
    showFonts();

    ui->charCount->setText(QString::number(std::max(int(setup.charCount), minimumCharCount)));
    selectPrinter(QString::fromUtf8(setup.printer));
    ui->autoPrintCount->setText(QString::number(setup.autoPrintCount));
    ui->dec_len->setCurrentIndex(std::clamp(int(setup.dec_len), 0, 2));
    ui->a4->setChecked(setup.a4);
}

QLineEdit* TPOSReceiptForm::readSetup(POSReceiptSetup& setup)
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

    read.chinese = keptText(ui->chinese->text());
    read.english = keptText(ui->english->text());
    read.title = keptText(ui->title->text());
    read.foot = keptText(storedMemoText(ui->foot->toPlainText()));
    for (const auto& columns : fontColumns) {
        read.*columns.font = layoutFontBytes((this->*columns.part).font);
        read.*columns.colour = int4((this->*columns.part).colour.rgb());
    }
    read.printer = keptText(chosenPrinter());
    read.dec_len = int1(ui->dec_len->currentIndex());
    read.a4 = ui->a4->isChecked();
    setup = read;
    return nullptr;
}

QLineEdit* TPOSReceiptForm::draw()
{
    if (typedInteger(ui->charCount->text(), byteMin, minimumCharCount - 1))
        ui->charCount->setText(QString::number(minimumCharCount));
    POSReceiptSetup shown;
    if (QLineEdit* wrong = readSetup(shown))
        return wrong;
    sample = std::make_unique<ReceiptBuilder>(receiptLayoutOf(shown));
    drawSampleReceipt(*sample);
    return nullptr;
}

const PrintDocument* TPOSReceiptForm::document() const
{
    return sample ? &sample->document() : nullptr;
}

bool TPOSReceiptForm::print(QString* error) const
{
    return sample->print(error);
}

QLineEdit* TPOSReceiptForm::store()
{
    dbCursor<POSReceiptSetup> setup(dbCursorForUpdate);
    if (setup.select() > 0) {
        if (QLineEdit* wrong = readSetup(*setup.get()))
            return wrong;
        setup.update();
    }
    mainDatabase.commit();
    return nullptr;
}
