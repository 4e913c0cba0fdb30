#include "reports/TReportForm.h"

#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "staff/TWorkReportForm.h"
#include "ui/ActionGuard.h"
#include "ui/HelpPages.h"
#include "ui_TReportForm.h"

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
    for (QAction* action : { ui->timeAction, ui->dateBookAction })
        action->setEnabled(false);
    for (TXiButton* button : { ui->XiButton1, ui->poDetailButton, ui->po_no_inButton })
        button->setEnabled(false);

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

// The launchers of other report windows: each opens its window with this window's dates once that
// window is part of the program, and enables its button then.
void TReportForm::timeActionExecute()
{
}

void TReportForm::dateBookActionExecute()
{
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
}

void TReportForm::poDetailButtonClick()
{
}

void TReportForm::po_no_inButtonClick()
{
}
