#include "ui/TPrintPreviewForm.h"

#include "ui_TPrintPreviewForm.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "platform/GridPrint.h"
#include "platform/ShellOpen.h"
#include "platform/StringGrid.h"
#include "platform/WaitCursor.h"
#include "ui/Dialogs.h"
#include "ui/FileDialogs.h"
#include "ui/GridExport.h"
#include "ui/PaperSetting.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace {

constexpr int customPaper = 8;
// A custom paper side is taken within these bounds; anything else leaves the paper as it was.
constexpr double smallestPaperMm = 20;
constexpr double largestPaperMm = 600;
// The preview's zoom stays within this range, in percent, so that the page image stays small.
constexpr int smallestZoom = 10;
constexpr int largestZoom = 400;
constexpr int zoomStep = 10;

QPageSize standardPaper(int index)
{
    static const QPageSize::PageSizeId ids[] = { QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::A6,
        QPageSize::B5, QPageSize::C5E, QPageSize::Letter, QPageSize::Legal };
    return QPageSize(ids[std::clamp(index, 0, 7)]);
}

QString millimetreText(double mm)
{
    return QString::number(qRound(mm * 10) / 10.0);
}

// The side typed in a size edit, when it is a number of millimetres a paper can have.
std::optional<double> paperSideOf(const QString& text)
{
    return typedDecimal(text, smallestPaperMm, largestPaperMm);
}

// A typed page number; its sign is for the paging to tell.
std::optional<int> integerOf(const QString& text)
{
    const std::optional<int64_t> n = typedInteger(text, int4Lowest, int4Highest);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

const QString exportFilter
    = QStringLiteral("Excel File (*.xls);;Comma 分隔檔案 (*.csv);;HTML (*.htm);;DOC (*.doc)");

} // namespace

TPrintPreviewForm::TPrintPreviewForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPrintPreviewForm>())
{
    ui->setupUi(this);
    addAction(ui->NoAction);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    pageView = new QLabel;
    pageView->setAlignment(Qt::AlignCenter);
    ui->GmPreview1->setWidget(pageView);
    pageCountPanel = new QLabel;
    pageNumberPanel = new QLabel;
    for (QLabel* panel : { pageCountPanel, pageNumberPanel }) {
        panel->setMinimumWidth(100);
        ui->StatusBar1->addWidget(panel);
    }

    connect(ui->zoomIn, &QPushButton::clicked, this, &TPrintPreviewForm::zoomInClick);
    connect(ui->zoomOut, &QPushButton::clicked, this, &TPrintPreviewForm::zoomOutClick);
    connect(ui->uFirst, &QPushButton::clicked, this, &TPrintPreviewForm::uFirstClick);
    connect(ui->uPrevious, &QPushButton::clicked, this, &TPrintPreviewForm::uPreviousClick);
    connect(ui->uNext, &QPushButton::clicked, this, &TPrintPreviewForm::uNextClick);
    connect(ui->uLast, &QPushButton::clicked, this, &TPrintPreviewForm::uLastClick);
    connect(ui->printButton, &QPushButton::clicked, this, &TPrintPreviewForm::printButtonClick);
    connect(ui->printCurrentButton, &QPushButton::clicked, this, &TPrintPreviewForm::printCurrentButtonClick);
    connect(ui->exportButton, &QPushButton::clicked, this, &TPrintPreviewForm::exportButtonClick);
    connect(ui->closeButton, &QPushButton::clicked, ui->NoAction, &QAction::trigger);
    connect(ui->NoAction, &QAction::triggered, this, &TPrintPreviewForm::NoActionExecute);
    connect(ui->fromPage, &QLineEdit::returnPressed, this, &TPrintPreviewForm::fromPageKeyPress);
    connect(ui->pageHeight, &QLineEdit::returnPressed, this, &TPrintPreviewForm::pageHeightKeyPress);
    connect(ui->pageWidth, &QLineEdit::returnPressed, this, &TPrintPreviewForm::pageHeightKeyPress);

    fillPrinters();
    ui->pageSize->setCurrentIndex(1);
    applyStoredPaper();
    connect(ui->pageSize, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::pageSizeChange);
    rebuild();
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::fillPrinters()
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    ui->printer->addItems(names);
    const int chosen = names.indexOf(QPrinterInfo::defaultPrinterName());
    ui->printer->setCurrentIndex(chosen >= 0 ? chosen : (names.isEmpty() ? -1 : 0));
}

void TPrintPreviewForm::applyStoredPaper()
{
    const std::optional<PaperSetting> stored = loadPaperSetting();
    if (stored) {
        ui->pageSize->setCurrentIndex(std::clamp(stored->pageSize, 0, customPaper));
        ui->pageHeight->setText(millimetreText(stored->pageHeight));
        ui->pageWidth->setText(millimetreText(stored->pageWidth));
    }
    pageSizeChange(ui->pageSize->currentIndex());
}

void TPrintPreviewForm::setLandscape(bool landscape)
{
    preview.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    rebuild();
}

void TPrintPreviewForm::printReportHeading(
    const QString& title, const QString& subtitle1, const QString& subtitle2)
{
    setWindowState(windowState() | Qt::WindowMaximized);
    headingTitle = title;
    headingSubtitle1 = subtitle1;
    headingSubtitle2 = subtitle2;
    hasHeading = true;
    rebuild();
}

void TPrintPreviewForm::printOwnHeading(const QString& text, const QFont& font)
{
    ownHeading = text;
    ownHeadingFont = PrintDocument::pointFont(font, 14);
    rebuild();
}

void TPrintPreviewForm::printGridToPreview(int x, int y, const StringGrid& grid, int lastColumn)
{
    lastCol = lastColumn == -1 ? grid.colCount() - 1 : lastColumn;
    gridAt = QPointF(x, y);
    sourceGrid = &grid;
    rebuild();
}

void TPrintPreviewForm::drawHeading()
{
    const QFont font = ui->printButton->font();
    const bool subtitle1 = !headingSubtitle1.trimmed().isEmpty();
    const bool subtitle2 = !headingSubtitle2.trimmed().isEmpty();
    preview.drawCentredText(0, 50, headingTitle, PrintDocument::pointFont(font, 18));
    if (subtitle1)
        preview.drawCentredText(0, 75, headingSubtitle1, PrintDocument::pointFont(font, 14));
    if (subtitle2)
        preview.drawCentredText(0, 100, headingSubtitle2, PrintDocument::pointFont(font, 12));
    const double ruleY = subtitle1 && subtitle2 ? 120 : subtitle1 ? 100 : 80;
    const double right = preview.pagePixels().width() - 50;
    preview.drawLine(0, QLineF(50, ruleY, right, ruleY));
    preview.drawLine(0, QLineF(50, ruleY + 5, right, ruleY + 5));
}

// The document is drawn again from its parts whenever the paper or orientation changes.
void TPrintPreviewForm::rebuild()
{
    preview.clear();
    preview.addPage();
    if (hasHeading)
        drawHeading();
    GridPrintOptions options { .lastCol = lastCol, .gridLines = gridLines, .centreCells = centreCells };
    if (!ownHeading.isEmpty()) {
        preview.drawCentredText(0, 40, ownHeading, ownHeadingFont);
        options.footerBand = 0.01;
    }
    if (sourceGrid)
        printGridToDocument(preview, printGridOf(*sourceGrid), gridAt, options);
    current = std::clamp(current, 1, preview.pageCount());
    if (isVisible())
        showFromFirstPage();
}

void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showFromFirstPage();
    ui->exportButton->setVisible(sourceGrid != nullptr);
}

void TPrintPreviewForm::showFromFirstPage()
{
    pageCountPanel->setText(QStringLiteral("總 %1 頁").arg(preview.pageCount()));
    ui->toPage->setText(QString::number(preview.pageCount()));
    goToPage(1);
}

void TPrintPreviewForm::goToPage(int page)
{
    current = std::clamp(page, 1, preview.pageCount());
    showPage();
    updatePagingButtons();
}

void TPrintPreviewForm::updatePagingButtons()
{
    const bool first = current == 1;
    const bool last = current == preview.pageCount();
    ui->uFirst->setEnabled(!first);
    ui->uPrevious->setEnabled(!first);
    ui->uNext->setEnabled(!last);
    ui->uLast->setEnabled(!last);
}

void TPrintPreviewForm::showPage()
{
    const double scale = zoomPercent / 100.0;
    QImage image((preview.pagePixels() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    preview.render(painter, current - 1, scale);
    painter.end();
    pageView->setPixmap(QPixmap::fromImage(image));
    pageView->resize(image.size());
    pageNumberPanel->setText(QStringLiteral("第 %1 頁").arg(current));
}

void TPrintPreviewForm::uFirstClick()
{
    goToPage(1);
}

void TPrintPreviewForm::uPreviousClick()
{
    goToPage(current - 1);
}

void TPrintPreviewForm::uNextClick()
{
    goToPage(current + 1);
}

void TPrintPreviewForm::uLastClick()
{
    goToPage(preview.pageCount());
}

void TPrintPreviewForm::zoomInClick()
{
    zoomPercent = std::min(zoomPercent + zoomStep, largestZoom);
    showPage();
}

void TPrintPreviewForm::zoomOutClick()
{
    if (zoomPercent > smallestZoom)
        zoomPercent = std::max(zoomPercent - zoomStep, smallestZoom);
    showPage();
}

bool TPrintPreviewForm::isPageOfDocument(int page)
{
    if (page <= 0) {
        infoBox(QStringLiteral("頁數不能少過零."), this);
        return false;
    }
    if (page > preview.pageCount()) {
        infoBox(QStringLiteral("頁數不能太過總頁數."), this);
        return false;
    }
    return true;
}

void TPrintPreviewForm::fromPageKeyPress()
{
    const std::optional<int> n = integerOf(ui->fromPage->text());
    if (n && isPageOfDocument(*n))
        goToPage(*n);
}

void TPrintPreviewForm::showPaperSize(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    ui->pageHeight->setText(millimetreText(mm.height()));
    ui->pageWidth->setText(millimetreText(mm.width()));
}

void TPrintPreviewForm::setSizeEditsWritable(bool writable)
{
    const QString background = writable ? QStringLiteral("background-color: white;")
                                        : QStringLiteral("background-color: rgb(192, 192, 192);");
    for (QLineEdit* edit : { ui->pageHeight, ui->pageWidth }) {
        edit->setReadOnly(!writable);
        edit->setStyleSheet(background);
    }
}

bool TPrintPreviewForm::setCustomSizeFromEdits()
{
    const std::optional<double> height = paperSideOf(ui->pageHeight->text());
    const std::optional<double> width = paperSideOf(ui->pageWidth->text());
    if (!height || !width)
        return false;
    preview.setPageSize(
        QPageSize(QSizeF(*width, *height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    rebuild();
    return true;
}

void TPrintPreviewForm::pageSizeChange(int index)
{
    if (index == customPaper) {
        setSizeEditsWritable(true);
        setCustomSizeFromEdits();
        return;
    }
    const QPageSize paper = standardPaper(index);
    preview.setPageSize(paper);
    showPaperSize(paper);
    setSizeEditsWritable(false);
    rebuild();
}

void TPrintPreviewForm::pageHeightKeyPress()
{
    // Choosing "自定" in the list passes over sizes still being typed; Enter says why it sets none.
    if (!setCustomSizeFromEdits())
        warningBox(QStringLiteral("數值錯誤."), this);
}

bool TPrintPreviewForm::printPages(int first, int last)
{
    QString error;
    bool printed = false;
    if (!printOutputFile.isEmpty()) {
        printed = preview.writePdf(printOutputFile, first, last, &error);
    } else if (ui->printer->currentIndex() < 0) {
        error = QStringLiteral("沒有列印機.");
    } else {
        QPrinter printer(QPrinterInfo::printerInfo(ui->printer->currentText()), QPrinter::HighResolution);
        printed = preview.print(printer, first, last, &error);
    }
    if (!printed)
        warningBox(error, this);
    return printed;
}

void TPrintPreviewForm::printButtonClick()
{
    const QSizeF mm = preview.pageSize().size(QPageSize::Millimeter);
    if (preview.pageSize().id() == QPageSize::Custom && sameReal(mm.height(), 297)
        && sameReal(mm.width(), 210))
        preview.setPageSize(QPageSize(QPageSize::A4));
    const std::optional<int> from = integerOf(ui->fromPage->text());
    const std::optional<int> to = integerOf(ui->toPage->text());
    if (!from || !to) {
        warningBox(QStringLiteral("頁數不正確."), this);
        return;
    }
    if (isPageOfDocument(*from))
        printPages(*from, std::min(*to, preview.pageCount()));
}

void TPrintPreviewForm::printCurrentButtonClick()
{
    printPages(current, current);
}

void TPrintPreviewForm::fillExportGrid(StringGrid& grid, int& textColumns) const
{
    QList<int> kept;
    for (int col = 0; col < sourceGrid->colCount(); ++col)
        if (sourceGrid->colWidth(col) > 5)
            kept << col;
    textColumns = int(std::count_if(kept.cbegin(), kept.cend(), [this](int col) { return col <= lastCol; }));

    QStringList headings;
    for (const QString& line : { headingTitle, headingSubtitle1, headingSubtitle2 })
        if (!line.isEmpty())
            headings << line;
    const int headingRows = headings.isEmpty() ? 0 : int(headings.size()) + 2;

    // Column 0 of the export grid is its hidden identifier column, which its writers leave out.
    grid.setColCount(std::max(int(kept.size()), 1) + 1);
    grid.setRowCount(headingRows + sourceGrid->rowCount());
    for (int i = 0; i < headings.size(); ++i)
        grid.setCell(1, i, headings[i]);
    for (int k = 0; k < kept.size(); ++k) {
        grid.setColWidth(k + 1, sourceGrid->colWidth(kept[k]));
        if (kept[k] > lastCol)
            grid.setColumnAlignment(k + 1, Qt::AlignRight | Qt::AlignVCenter);
        for (int row = 0; row < sourceGrid->rowCount(); ++row)
            grid.setCell(k + 1, headingRows + row, sourceGrid->cells(kept[k], row));
    }
}

void TPrintPreviewForm::exportButtonClick()
{
    if (!sourceGrid) {
        infoBox(QStringLiteral("無法使用這功能."), this);
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = exportFilter;
    request.defaultSuffix = QStringLiteral("xls");
    const std::optional<QString> chosen = askFileName(request, this);
    if (!chosen)
        return;
    const QString fileName = *chosen;
    const ExportType type = exportTypeOf(fileName);
    if (type == ExportType::None) {
        warningBox(QStringLiteral("不支援的檔案類型, 請用 .xls, .csv, .htm 或 .doc."), this);
        return;
    }
    if (QFileInfo::exists(fileName) && !confirmBox(QStringLiteral("檔案存在, 取代它嗎?"), this))
        return;

    QString error;
    bool written = false;
    {
        WaitCursor wait;
        StringGrid exportGrid;
        int textColumns = 0;
        fillExportGrid(exportGrid, textColumns);
        written = writeGridFile(exportGrid, fileName, type, textColumns, &error);
    }

    if (!written) {
        warningBox(error, this);
        return;
    }
    const QString question = QString::number(sourceGrid->rowCount() - 1)
        + QStringLiteral(" 個資料已成功輸出到") + fileName + QStringLiteral(", 開啟嗎?");
    if (confirmBox(question, this))
        openLocalFile(fileName);
}

void TPrintPreviewForm::NoActionExecute()
{
    close();
}

void TPrintPreviewForm::done(int result)
{
    // A size edit that holds no usable size is stored as the paper in use, which it left unchanged.
    const QSizeF inUse = preview.pageSize().size(QPageSize::Millimeter);
    storePaperSetting(
        { ui->pageSize->currentIndex(), paperSideOf(ui->pageHeight->text()).value_or(inUse.height()),
            paperSideOf(ui->pageWidth->text()).value_or(inUse.width()) });
    QDialog::done(result);
}
