#include "reports/TTimeBookForm.h"
#include "ui_TTimeBookForm.h"

#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "reports/TimeUsage.h"
#include "ui/ActionGuard.h"
#include "ui/ReportGrid.h"

TTimeBookForm::TTimeBookForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TTimeBookForm>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    report = new ReportGrid(ui->grid);
    report->alwaysLandscape = true;
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    ui->grid->setFont(font);
    ui->grid->setRowHeight(18);

    ui->category->addItem(QStringLiteral("所有"));
    KesraCursor<ServiceCategory> named;
    if (named.select("order by name") > 0) {
        do {
            categories.push_back(dbReference<ServiceCategory>(named.currentOid()));
            ui->category->addItem(QString::fromUtf8(named->name));
        } while (named.gotoNext());
    }
    ui->category->setCurrentIndex(0);

    connect(ui->category, &QComboBox::currentIndexChanged, this, &TTimeBookForm::categoryChange);
    connect(ui->printButton, &QAbstractButton::clicked, this, &TTimeBookForm::printButtonClick);
    connect(ui->exportButton, &QAbstractButton::clicked, this, &TTimeBookForm::exportButtonClick);
    connect(ui->closeButton, &QAbstractButton::clicked, this, &TTimeBookForm::closeButtonClick);
}

TTimeBookForm::~TTimeBookForm() = default;

QComboBox* TTimeBookForm::category() const
{
    return ui->category;
}
QLabel* TTimeBookForm::title() const
{
    return ui->title;
}
StringGrid* TTimeBookForm::grid() const
{
    return ui->grid;
}
TXiButton* TTimeBookForm::printButton() const
{
    return ui->printButton;
}
TXiButton* TTimeBookForm::exportButton() const
{
    return ui->exportButton;
}
TXiButton* TTimeBookForm::closeButton() const
{
    return ui->closeButton;
}

void TTimeBookForm::buildReport(const QDateTime& from, const QDateTime& to)
{
    const dbDateTime start = toDbDateTime(from), end = toDbDateTime(to);
    reportFrom = from;
    reportTo = to;
    const QString fromText = toDateText(start);
    ui->title->setText(QStringLiteral("日期由 %1 至 %2").arg(fromText, toDateText(end)));

    QList<ReportColumn> columns = { { QStringLiteral("Date"), 40 } };
    for (int hour = firstOpeningHour; hour < firstOpeningHour + openingHourCount; ++hour)
        columns.append({ QStringLiteral("%1-%2").arg(hour).arg(hour + 1), 80 });

    const int chosen = ui->category->currentIndex();
    const ServiceHourTable hours = serviceHoursByDay(
        start, end, chosen > 0 ? categories[size_t(chosen - 1)] : dbReference<ServiceCategory>());
    QList<QStringList> rows;
    for (int day = 1; day <= 31; ++day) {
        QStringList& row = rows.emplaceBack(QString::number(day));
        for (double cell : hours[day - 1])
            row.append(formatDecimals(cell));
    }
    report->lastCol = 0;
    report->fill(columns, rows);
    ui->printButton->setEnabled(true);
    ui->exportButton->setEnabled(true);
    mainDatabase.commit();
}

void TTimeBookForm::categoryChange()
{
    runAction(this, [this] { buildReport(reportFrom, reportTo); });
}

void TTimeBookForm::printButtonClick()
{
    report->printWithOwnHeading(this,
        companyName + "      " + windowTitle() + "      " + ui->title->text()
            + "      服務: " + ui->category->currentText(),
        ui->printButton->font());
}

void TTimeBookForm::exportButtonClick()
{
    report->exportToSheet(this);
}

void TTimeBookForm::closeButtonClick()
{
    close();
}
