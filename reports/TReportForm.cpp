#include "reports/TReportForm.h"

#include "controls/ModalResult.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "reports/DailyTakings.h"
#include "reports/PurchaseReports.h"
#include "reports/TDateBookForm.h"
#include "reports/TTimeBookForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TYesNoForm.h"
#include "ui_TReportForm.h"

namespace {

// The purchase reports keep each row's record identifier in column 0, one pixel wide.
const TReportForm::ReportLayout purchasePayments { QStringLiteral("採購付款報表"), 9, 3,
    { { "ID", 1 }, { "採購類別", 100 }, { "付款方式", 200 }, { "現金", 50 }, { "採購數量", 80 },
        { "採購金額", 80 } } };
const TReportForm::ReportLayout purchaseDetail { QStringLiteral("採購詳表"), 18, 5,
    { { "ID", 1 }, { "日期", 90 }, { "採購編號", 70 }, { "供應商", 100 }, { "貨號", 70 }, { "貨名", 100 },
        { "單價", 70 }, { "採購數量", 70 }, { "存入數量", 70 }, { "總金額", 70 } } };
const TReportForm::ReportLayout unreceivedPurchases { QStringLiteral("採購未存"), 16, 4,
    { { "ID", 1 }, { "採購日期", 80 }, { "採購編號", 90 }, { "貨品編號", 90 }, { "貨品名稱", 290 },
        { "採購數量", 70 }, { "未存數量", 70 } } };

QString rangeTitle(dbDateTime from, dbDateTime to)
{
    const QString fromText = toDateText(from);
    return QStringLiteral("日期由 %1 至 %2").arg(fromText, toDateText(to));
}

} // namespace

TReportForm::TReportForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TReportForm>())
{
    ui->setupUi(this);
    report = new ReportGrid(ui->grid);
    QFont windowFont(QStringLiteral("細明體"));
    windowFont.setPixelSize(16);
    setFont(windowFont);
    QFont gridFont(QStringLiteral("細明體"));
    gridFont.setPixelSize(11);
    ui->grid->setFont(gridFont);
    ui->grid->setRowHeight(21);
    ui->grid->setDisjunctRowSelect(true);
    ui->grid->setColCount(1);

    const QDate today = toDateTime(dbDateTime::current()).date();
    dbDateTime dayStart = toDbDateTime(QDateTime(today, QTime(0, 0)));
    dbDateTime dayEnd = dayStart;
    setTimeOfDay(dayEnd, QStringLiteral("23:59"));
    ui->fromDate->setDateTime(toDateTime(dayStart));
    ui->toDate->setDateTime(toDateTime(dayEnd));

    const std::pair<TXiButton*, QAction*> bound[] = { { ui->incomeButton, ui->incomeAction },
        { ui->pbButton, ui->pbAction }, { ui->puButton, ui->puAction },
        { ui->puRealizeButton, ui->puRealizeAction }, { ui->saleButton, ui->saleAction },
        { ui->timeButton, ui->timeAction }, { ui->buButton, ui->buAction }, { ui->psButton, ui->psReport },
        { ui->memberButton, ui->memberAction }, { ui->pbLeftButton, ui->pbLeftAction },
        { ui->dateBookButton, ui->dateBookAction }, { ui->workReportButton, ui->workReportAction },
        { ui->helpButton, ui->helpAction }, { ui->closeButton, ui->closeAction } };
    for (const auto& [button, action] : bound)
        button->setAction(action);

    connect(ui->printButton, &QAbstractButton::clicked, this, guarded(this, [this] { printButtonClick(); }));
    connect(
        ui->exportButton, &QAbstractButton::clicked, this, guarded(this, [this] { exportButtonClick(); }));
    connect(ui->helpAction, &QAction::triggered, this, guarded(this, [this] { helpActionExecute(); }));
    connect(ui->closeAction, &QAction::triggered, this, &TReportForm::closeActionExecute);

    connect(ui->timeAction, &QAction::triggered, this, guarded(this, [this] { timeActionExecute(); }));
    connect(
        ui->dateBookAction, &QAction::triggered, this, guarded(this, [this] { dateBookActionExecute(); }));
    connect(ui->workReportAction, &QAction::triggered, this,
        guarded(this, [this] { workReportActionExecute(); }));
    connect(ui->XiButton1, &QAbstractButton::clicked, this, guarded(this, [this] { XiButton1Click(); }));
    connect(ui->poDetailButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { poDetailButtonClick(); }));
    connect(ui->po_no_inButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { po_no_inButtonClick(); }));
    ui->workReportAction->setEnabled(false);

    setWindowState(Qt::WindowMaximized);
}

TReportForm::~TReportForm() = default;

void TReportForm::runReport(
    const ReportLayout& layout, const QString& title, const std::function<QList<QStringList>()>& rows)
{
    setWindowTitle(layout.caption);
    kind = layout.kind;
    if (!title.isNull())
        ui->title->setText(title);
    ui->grid->setFocus();
    report->lastCol = layout.lastCol;
    report->sorting = kind == 10 ? ReportGrid::Sorting::AllRows
        : kind == 11             ? ReportGrid::Sorting::AllButLastRow
                                 : ReportGrid::Sorting::None;
    report->fill(layout.columns, {});
    setPrintable(false);
    const QList<QStringList> found = rows();
    report->fill(layout.columns, found);
    setPrintable(!found.isEmpty());
    mainDatabase.commit();
}

void TReportForm::setPrintable(bool on)
{
    ui->printButton->setEnabled(on);
    ui->exportButton->setEnabled(on);
}

void TReportForm::printButtonClick()
{
    report->print(this, companyName, windowTitle(), ui->title->text());
}

void TReportForm::exportButtonClick()
{
    report->exportToSheet(this);
}

void TReportForm::helpActionExecute()
{
    openHelpPage(HelpPage::report);
}

void TReportForm::closeActionExecute()
{
    reject();
}

// Launchers: each opens its window with this window's dates, modally, and commits nothing itself.
void TReportForm::timeActionExecute()
{
    TTimeBookForm book(this);
    book.buildReport(ui->fromDate->dateTime(), ui->toDate->dateTime());
    book.exec();
}

void TReportForm::dateBookActionExecute()
{
    const MonthRange month = monthOf(toDbDateTime(ui->toDate->dateTime()));
    TDateBookForm book(this);
    book.fromDate()->setDateTime(toDateTime(month.from));
    book.toDate()->setDateTime(toDateTime(month.to));
    book.queryButtonClick();
    book.exec();
}

// The work report's window is not part of the program yet: its button stays disabled.
void TReportForm::workReportActionExecute()
{
}

void TReportForm::XiButton1Click()
{
    const dbDateTime from = toDbDateTime(ui->fromDate->dateTime()), to = toDbDateTime(ui->toDate->dateTime());
    runReport(purchasePayments, rangeTitle(from, to), [&] { return purchasePaymentRows(from, to); });
    tellWhenEmpty();
}

void TReportForm::poDetailButtonClick()
{
    TYesNoForm ask(this);
    ask.msg()->setText(QStringLiteral("請選擇排序資料:"));
    ask.YesAction()->setText(QStringLiteral("日期"));
    ask.NoAction()->setText(QStringLiteral("供應商"));
    const PurchaseDetailOrder order
        = ask.exec() == mrOk ? PurchaseDetailOrder::byDate : PurchaseDetailOrder::bySupplierThenDate;
    const dbDateTime from = toDbDateTime(ui->fromDate->dateTime()), to = toDbDateTime(ui->toDate->dateTime());
    runReport(purchaseDetail, rangeTitle(from, to), [&] { return purchaseDetailRows(from, to, order); });
    tellWhenEmpty();
}

void TReportForm::po_no_inButtonClick()
{
    runReport(unreceivedPurchases, QStringLiteral(""), [] { return unreceivedPurchaseRows(); });
    tellWhenEmpty();
}

// The purchase reports say when no order matched.
void TReportForm::tellWhenEmpty()
{
    if (ui->grid->rowCount() < 2)
        infoBox(QStringLiteral("沒有資料."), this);
}
