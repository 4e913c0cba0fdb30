#include "reports/TDateBookForm.h"
#include "ui_TDateBookForm.h"

#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "reports/DailyTakings.h"
#include "ui/ActionGuard.h"
#include "ui/ReportGrid.h"

#include <QPainter>

namespace {

// A sum's text; empty for nothing taken.
QString amountText(double amount)
{
    const QString text = formatDecimals(amount);
    return text == QLatin1String("0") ? QString() : text;
}

} // namespace

TDateBookForm::TDateBookForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TDateBookForm>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    report = new ReportGrid(ui->grid);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    ui->grid->setFont(font);
    ui->grid->setRowHeight(18);
    // A thick rule on the left of every fourth column from the first method on.
    report->drawOver = [](QPainter& p, const QRect& cell, int col, int) {
        if (col % 4 == 1)
            p.fillRect(QRect(cell.left(), cell.top(), 2, cell.height()), Qt::black);
    };

    connect(ui->queryButton, &QAbstractButton::clicked, this, &TDateBookForm::queryButtonClick);
    connect(ui->printButton, &QAbstractButton::clicked, this, &TDateBookForm::printButtonClick);
    connect(ui->exportButton, &QAbstractButton::clicked, this, &TDateBookForm::exportButtonClick);
    connect(ui->closeButton, &QAbstractButton::clicked, this, &TDateBookForm::closeButtonClick);
}

TDateBookForm::~TDateBookForm() = default;

TDatePicker* TDateBookForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TDateBookForm::toDate() const
{
    return ui->toDate;
}
StringGrid* TDateBookForm::grid() const
{
    return ui->grid;
}
TXiButton* TDateBookForm::queryButton() const
{
    return ui->queryButton;
}
TXiButton* TDateBookForm::printButton() const
{
    return ui->printButton;
}
TXiButton* TDateBookForm::exportButton() const
{
    return ui->exportButton;
}
TXiButton* TDateBookForm::closeButton() const
{
    return ui->closeButton;
}

void TDateBookForm::queryButtonClick()
{
    runAction(this, [this] { query(); });
}

void TDateBookForm::query()
{
    const DailyTakings book
        = dailyTakings(toDbDateTime(ui->fromDate->dateTime()), toDbDateTime(ui->toDate->dateTime()));
    QList<ReportColumn> columns = { { QStringLiteral("Date"), 40 } };
    for (const PaymentChoice& method : book.methods)
        columns.append({ method.method, 100 });
    columns.append({ QStringLiteral("Total"), 100 });

    QList<QStringList> rows;
    for (int day = 1; day <= 31; ++day) {
        QStringList& row = rows.emplaceBack(QString::number(day));
        for (double cell : book.byMethod[day - 1])
            row.append(amountText(cell));
        row.append(amountText(book.total[day - 1]));
    }
    report->lastCol = 0;
    report->fill(columns, rows);
    ui->printButton->setEnabled(true);
    ui->exportButton->setEnabled(true);
    mainDatabase.commit();
}

void TDateBookForm::printButtonClick()
{
    const QString from = toDateText(toDbDateTime(ui->fromDate->dateTime()));
    const QString to = toDateText(toDbDateTime(ui->toDate->dateTime()));
    report->printWithOwnHeading(this,
        companyName + "      " + windowTitle() + "      日期由 " + from + " 至 " + to,
        ui->printButton->font());
}

void TDateBookForm::exportButtonClick()
{
    report->exportToSheet(this);
}

void TDateBookForm::closeButtonClick()
{
    close();
}
