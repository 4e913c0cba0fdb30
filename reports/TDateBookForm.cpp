#include "reports/TDateBookForm.h"
#include "ui_TDateBookForm.h"

#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "reports/DailyTakings.h"
#include "reports/ReportWindowGrid.h"
#include "ui/ActionGuard.h"
#include "ui/SpreadsheetTransfer.h"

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
    // A thick rule on the left of every fourth column from the first method on.
    useReportGridLook(*ui->grid, lastCol, [](QPainter& p, const QRect& cell, int col, int) {
        if (col % 4 == 1)
            p.fillRect(QRect(cell.left(), cell.top(), 2, cell.height()), Qt::black);
    });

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
    lastCol = 0;
    const int methods = int(book.methods.size());
    StringGrid& grid = *ui->grid;
    grid.setColCount(methods + 2);
    grid.setRowCount(32);
    grid.setCell(0, 0, QStringLiteral("Date"));
    grid.setColWidth(0, 40);
    for (int m = 0; m < methods; ++m) {
        grid.setCell(m + 1, 0, book.methods[m].method);
        grid.setColWidth(m + 1, 100);
    }
    grid.setCell(methods + 1, 0, QStringLiteral("Total"));
    grid.setColWidth(methods + 1, 100);

    for (int day = 1; day <= 31; ++day) {
        grid.setCell(0, day, QString::number(day));
        for (int m = 0; m < methods; ++m)
            grid.setCell(m + 1, day, amountText(book.byMethod[day - 1][size_t(m)]));
        grid.setCell(methods + 1, day, amountText(book.total[day - 1]));
    }
    ui->printButton->setEnabled(true);
    ui->exportButton->setEnabled(true);
    mainDatabase.commit();
}

void TDateBookForm::printButtonClick()
{
    int width = 0;
    for (int c = 0; c < ui->grid->colCount(); ++c)
        width += ui->grid->colWidth(c);
    const QString from = toDateText(toDbDateTime(ui->fromDate->dateTime()));
    const QString to = toDateText(toDbDateTime(ui->toDate->dateTime()));
    previewWithOwnHeading(this, *ui->grid, lastCol, width > 700,
        companyName + "      " + windowTitle() + "      日期由 " + from + " 至 " + to,
        ui->printButton->font());
}

void TDateBookForm::exportButtonClick()
{
    exportGridToSheet(*ui->grid, SheetColumns::All, this);
}

void TDateBookForm::closeButtonClick()
{
    close();
}
