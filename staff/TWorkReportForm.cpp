#include "staff/TWorkReportForm.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "platform/StringGrid.h"
#include "staff/WorkReports.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/ReportGrid.h"
#include "ui_TWorkReportForm.h"

TWorkReportForm::TWorkReportForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TWorkReportForm>())
{
    ui->setupUi(this);
    report = new ReportGrid(ui->grid);
    ui->grid->setColCount(0);
    const std::pair<QAbstractButton*, void (TWorkReportForm::*)()> handlers[] = {
        { ui->queryButton, &TWorkReportForm::queryButtonClick },
        { ui->priceButton, &TWorkReportForm::priceButtonClick },
        { ui->comissionButton, &TWorkReportForm::comissionButtonClick },
        { ui->productSaleButton, &TWorkReportForm::productSaleButtonClick },
        { ui->productButton, &TWorkReportForm::productButtonClick },
        { ui->packageButton, &TWorkReportForm::packageButtonClick },
        { ui->printButton, &TWorkReportForm::printButtonClick },
        { ui->exportButton, &TWorkReportForm::exportButtonClick },
    };
    for (auto [button, handler] : handlers)
        connect(
            button, &QAbstractButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(ui->closeButton, &QAbstractButton::clicked, this, &TWorkReportForm::closeButtonClick);
}

TWorkReportForm::~TWorkReportForm() = default;

TDatePicker* TWorkReportForm::fromDate() const
{
    return ui->fromDate;
}

TDatePicker* TWorkReportForm::toDate() const
{
    return ui->toDate;
}

StringGrid* TWorkReportForm::grid() const
{
    return ui->grid;
}

int TWorkReportForm::lastCol() const
{
    return report->lastCol;
}

void TWorkReportForm::queryButtonClick()
{
    showReport(QStringLiteral("工作記錄時間日期由 "), minutesAndVisitsReport, Layout::EmployeeColumns, 1);
}

void TWorkReportForm::priceButtonClick()
{
    showReport(QStringLiteral("工作記錄金額日期由 "), amountsReport, Layout::EmployeeColumns, 1);
}

void TWorkReportForm::comissionButtonClick()
{
    showReport(QStringLiteral("工作服務佣金日期由 "), serviceCommissionReport, Layout::EmployeeColumns, 1);
}

void TWorkReportForm::productSaleButtonClick()
{
    showReport(QStringLiteral("銷售佣金日期由 "), salesCommissionReport, Layout::Listing, 1);
}

void TWorkReportForm::productButtonClick()
{
    showReport(QStringLiteral("貨品銷售日期由 "), productSalesReport, Layout::Listing, 4);
}

void TWorkReportForm::packageButtonClick()
{
    showReport(QStringLiteral("套票銷售日期由 "), packageSalesReport, Layout::Listing, 4);
}

void TWorkReportForm::showReport(
    const QString& title, WorkReport (*make)(dbDateTime, dbDateTime), Layout layout, int lastCol)
{
    const dbDateTime from = toDbDateTime(ui->fromDate->dateTime());
    const dbDateTime to = toDbDateTime(ui->toDate->dateTime());
    setWindowTitle(title + QString::fromUtf8(toDateText(from)) + QStringLiteral(" 至 ")
        + QString::fromUtf8(toDateText(to)));
    ui->grid->setFocus();

    const WorkReport made = make(from, to);
    QList<ReportColumn> columns;
    for (const WorkReport::Column& c : made.columns)
        columns.append({ c.title, c.width > 0 ? c.width : StringGrid::defaultColWidth });
    ui->grid->setFixedCols(0);
    if (!made.refusal.isEmpty()) {
        // A report that cannot be made leaves its header alone, nothing to print or export.
        report->fill(columns, {});
        ui->printButton->setEnabled(false);
        ui->exportButton->setEnabled(false);
        infoBox(made.refusal, this);
        return;
    }
    report->lastCol = lastCol;
    report->fill(columns, made.rows);
    if (layout == Layout::EmployeeColumns) {
        const bool any = ui->grid->rowCount() >= 2;
        ui->printButton->setEnabled(any);
        ui->exportButton->setEnabled(any);
        ui->grid->setFixedCols(any ? 2 : 0);
    }
    mainDatabase.commit();
}

void TWorkReportForm::printButtonClick()
{
    QFont font = ui->printButton->font();
    font.setPointSize(14);
    report->printWithOwnHeading(this, companyName + QStringLiteral("      ") + windowTitle(), font);
}

void TWorkReportForm::exportButtonClick()
{
    report->exportToSheet(this);
}

void TWorkReportForm::closeButtonClick()
{
    close();
}
