#include "reports/TReportForm.h"

#include "controls/ModalResult.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "reports/DailyTakings.h"
#include "reports/MemberReports.h"
#include "reports/PackageReports.h"
#include "reports/PurchaseReports.h"
#include "reports/TDateBookForm.h"
#include "reports/TMemberSearchForm.h"
#include "reports/TTimeBookForm.h"
#include "reports/TakingsReports.h"
#include "staff/TWorkReportForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TYesNoForm.h"
#include "ui_TReportForm.h"

namespace {

const QList<ReportColumn> serviceColumns { { "服務", 200 }, { "服務編號", 100 }, { "類型", 50 },
    { "分鐘", 80 }, { "次數", 50 }, { "總金額", 100 }, { "總分鐘", 100 } };
const QList<ReportColumn> memberColumns { { "會員編號", 50 }, { "英文名稱", 150 }, { "中文名稱", 60 },
    { "地址一", 150 }, { "地址二", 140 }, { "地址三", 100 } };

const TReportForm::ReportLayout incomeLayout { "收入報表", 2, 0,
    { { "收入種類", 200 }, { "次數", 100 }, { "金額", 100 } } };
const TReportForm::ReportLayout packageBuyLayout { "套票購買報表", 4, 3,
    { { "服務", 200 }, { "服務編號", 100 }, { "類型", 50 }, { "分鐘", 60 }, { "次數", 50 }, { "總金額", 60 },
        { "贈送金額", 60 }, { "總分鐘", 60 }, { "贈送分鐘", 60 } } };
const TReportForm::ReportLayout packageUseLayout { "套票使用報表", 2, 3, serviceColumns };
const TReportForm::ReportLayout packageRealizeLayout { "套票對現報表", 2, 3, serviceColumns };
const TReportForm::ReportLayout saleLayout { "單次消費報表", 2, 3, serviceColumns };
const TReportForm::ReportLayout beautyLayout { "美容貨品報表", 2, 0,
    { { "美容貨品名稱", 400 }, { "銷售數量", 100 } } };
const TReportForm::ReportLayout productSaleLayout { "銷售貨品報表", 2, 1,
    { { "貨品編號", 100 }, { "貨品名稱", 280 }, { "銷售數量", 60 }, { "金額", 70 }, { "利潤", 60 },
        { "套票金額", 70 }, { "剩餘數量", 60 } } };
const TReportForm::ReportLayout memberLayout { "會員報表", 10, 5,
    memberColumns
        + QList<ReportColumn> {
            { "年", 40 }, { "月", 40 }, { "日", 40 }, { "剩餘值分", 50 }, { "入會日期", 70 } } };
const TReportForm::ReportLayout absenceLayout { "會員沒有報表", 10, 6,
    memberColumns
        + QList<ReportColumn> { { "電話", 80 }, { "年", 40 }, { "月", 40 }, { "日", 40 }, { "剩餘值分", 50 },
            { "消費日期", 70 }, { "日數", 50 }, { "套票到期", 70 }, { "套票餘額", 70 } } };
const QList<ReportColumn> packageColumnsAfterName { { "套票類型", 250 }, { "購買日期", 80 },
    { "到期日期", 80 }, { "分鐘", 50 }, { "金額", 50 }, { "剩餘分鐘", 50 }, { "剩餘金額", 50 } };
const TReportForm::ReportLayout balanceLayout { "套票剩餘報表", 11, 4,
    QList<ReportColumn> { { "會員編號", 60 }, { "會員名稱", 80 }, { "套票編號", 80 } }
        + packageColumnsAfterName };
const TReportForm::ReportLayout expiryLayout { "套票到期報表", 17, 4,
    QList<ReportColumn> { { "會員編號", 60 }, { "會員名稱", 80 }, { "手提電話", 80 } }
        + packageColumnsAfterName };

QString dateText(dbDateTime date)
{
    return QString::fromUtf8(toDateText(date));
}

// The purchase reports keep each row's record identifier in column 0, one pixel wide.
const TReportForm::ReportLayout purchasePayments { "採購付款報表", 9, 3,
    { { "ID", 1 }, { "採購類別", 100 }, { "付款方式", 200 }, { "現金", 50 }, { "採購數量", 80 },
        { "採購金額", 80 } } };
const TReportForm::ReportLayout purchaseDetail { "採購詳表", 18, 5,
    { { "ID", 1 }, { "日期", 90 }, { "採購編號", 70 }, { "供應商", 100 }, { "貨號", 70 }, { "貨名", 100 },
        { "單價", 70 }, { "採購數量", 70 }, { "存入數量", 70 }, { "總金額", 70 } } };
const TReportForm::ReportLayout unreceivedPurchases { "採購未存", 16, 4,
    { { "ID", 1 }, { "採購日期", 80 }, { "採購編號", 90 }, { "貨品編號", 90 }, { "貨品名稱", 290 },
        { "採購數量", 70 }, { "未存數量", 70 } } };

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

    const std::pair<QAction*, void (TReportForm::*)()> reports[] = { { ui->incomeAction,
                                                                         &TReportForm::incomeActionExecute },
        { ui->pbAction, &TReportForm::pbActionExecute }, { ui->puAction, &TReportForm::puActionExecute },
        { ui->puRealizeAction, &TReportForm::puRealizeActionExecute },
        { ui->saleAction, &TReportForm::saleActionExecute }, { ui->buAction, &TReportForm::buActionExecute },
        { ui->psReport, &TReportForm::psReportExecute },
        { ui->memberAction, &TReportForm::memberActionExecute },
        { ui->pbLeftAction, &TReportForm::pbLeftActionExecute } };
    for (const auto& [action, handler] : reports)
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(ui->pbExpireButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { pbExpireButtonClick(); }));
    connect(
        ui->noComeButton, &QAbstractButton::clicked, this, guarded(this, [this] { noComeButtonClick(); }));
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

dbDateTime TReportForm::fromMoment() const
{
    return toDbDateTime(ui->fromDate->dateTime());
}

dbDateTime TReportForm::toMoment() const
{
    return toDbDateTime(ui->toDate->dateTime());
}

QString TReportForm::rangeTitle() const
{
    return QStringLiteral("日期由 ") + dateText(fromMoment()) + QStringLiteral(" 至 ") + dateText(toMoment());
}

void TReportForm::incomeActionExecute()
{
    runReport(incomeLayout, rangeTitle(), [this] { return incomeReport(fromMoment(), toMoment()); });
}

void TReportForm::pbActionExecute()
{
    runReport(packageBuyLayout, rangeTitle(), [this] { return packageBuyReport(fromMoment(), toMoment()); });
}

void TReportForm::puActionExecute()
{
    runReport(packageUseLayout, rangeTitle(), [this] { return packageUseReport(fromMoment(), toMoment()); });
}

void TReportForm::puRealizeActionExecute()
{
    runReport(packageRealizeLayout, rangeTitle(),
        [this] { return packageRealizeReport(fromMoment(), toMoment()); });
}

void TReportForm::saleActionExecute()
{
    runReport(saleLayout, rangeTitle(), [this] { return saleReport(fromMoment(), toMoment()); });
}

void TReportForm::buActionExecute()
{
    runReport(beautyLayout, rangeTitle(), [this] { return beautyReport(fromMoment(), toMoment()); });
}

void TReportForm::psReportExecute()
{
    runReport(
        productSaleLayout, rangeTitle(), [this] { return productSaleReport(fromMoment(), toMoment()); });
}

void TReportForm::memberActionExecute()
{
    TMemberSearchForm search(this);
    if (search.exec() != QDialog::Accepted)
        return;
    const MemberFilter filter = search.filter();
    const QString description = memberFilterDescription(filter, dateText(toMoment()));
    QList<QStringList> found;
    runReport(memberLayout, QString(), [&] {
        found = memberReport(filter, toMoment());
        return found;
    });
    if (!found.isEmpty())
        ui->title->setText(description + QStringLiteral("   總數: ") + QString::number(found.size()));
}

void TReportForm::noComeButtonClick()
{
    const QString title
        = QStringLiteral("日期: 由") + dateText(fromMoment()) + QStringLiteral("至") + dateText(toMoment());
    QList<QStringList> found;
    runReport(absenceLayout, title, [&] {
        refreshMemberPackageSummary();
        found = absenceReport(fromMoment(), toMoment(), dbDateTime::current());
        return found;
    });
    if (!found.isEmpty())
        ui->title->setText(title + QStringLiteral("   總數: ") + QString::number(found.size()));
}

void TReportForm::pbLeftActionExecute()
{
    dbDateTime asOf = toMoment();
    setTimeOfDay(asOf, QStringLiteral("23:59"));
    runReport(balanceLayout, QStringLiteral("直至日期: ") + dateText(asOf),
        [asOf] { return packageBalanceReport(asOf); });
}

void TReportForm::pbExpireButtonClick()
{
    runReport(expiryLayout,
        QStringLiteral("日期: 由") + dateText(fromMoment()) + QStringLiteral("至") + dateText(toMoment()),
        [this] { return packageExpiryReport(fromMoment(), toMoment()); });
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
    const MonthRange month = monthOf(toMoment());
    TDateBookForm book(this);
    book.fromDate()->setDateTime(toDateTime(month.from));
    book.toDate()->setDateTime(toDateTime(month.to));
    book.queryButtonClick();
    book.exec();
}

void TReportForm::workReportActionExecute()
{
    TWorkReportForm form(this);
    form.fromDate()->setDateTime(ui->fromDate->dateTime());
    form.toDate()->setDateTime(ui->toDate->dateTime());
    form.exec();
}

void TReportForm::XiButton1Click()
{
    runReport(
        purchasePayments, rangeTitle(), [this] { return purchasePaymentRows(fromMoment(), toMoment()); });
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
    runReport(purchaseDetail, rangeTitle(),
        [this, order] { return purchaseDetailRows(fromMoment(), toMoment(), order); });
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
