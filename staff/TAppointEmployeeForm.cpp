#include "staff/TAppointEmployeeForm.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "staff/AppointmentGrid.h"
#include "ui/ActionGuard.h"
#include "ui_TAppointEmployeeForm.h"

#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>

namespace {

constexpr int weekDays = 7;
constexpr int dayColumnWidth = 107;

QString weekdayName(QDate day)
{
    static const char* const names[]
        = { "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六" };
    return QString::fromUtf8(names[day.dayOfWeek() % 7]);
}

} // namespace

TAppointEmployeeForm::TAppointEmployeeForm(QWidget* owner)
    : TAppointBaseForm(owner,
        { .days = weekDays,
            .markNextDay = false,
            .cornerTitles = { QStringLiteral("日期"), QStringLiteral("時間") } })
    , ui(std::make_unique<Ui::TAppointEmployeeForm>())
{
    ui->setupUi(this);
    setUpBook(*ui);
    ui->grid->setDefaultColumnWidth(dayColumnWidth);
    ui->grid->setColumnsResizable(false);
    ui->selGrid->setMinimumWidth(0);
    ui->splitter->setSizes({ width() - 121, 121 });
    connect(
        ui->selGrid, &QListWidget::currentRowChanged, this, guarded(this, [this] { fillAppointments(); }));
    runAction(this, [this] { refresh(); });
}

TAppointEmployeeForm::~TAppointEmployeeForm() = default;

QListWidget* TAppointEmployeeForm::selGrid() const
{
    return ui->selGrid;
}

QList<QStringList> TAppointEmployeeForm::columnTitles() const
{
    QList<QStringList> titles;
    for (int column = 0; column < weekDays; ++column) {
        const QDate day = firstDay().addDays(column);
        titles << QStringList { QLocale::system().toString(day, QLocale::ShortFormat), weekdayName(day) };
    }
    return titles;
}

void TAppointEmployeeForm::laidOut()
{
    const QSignalBlocker quiet(ui->selGrid);
    ui->selGrid->clear();
    for (const BookEmployee& employee : employees)
        ui->selGrid->addItem(employee.name);
    ui->selGrid->setCurrentRow(employees.empty() ? -1 : 0);
}

void TAppointEmployeeForm::fillAppointments()
{
    const dbReference<Employee> employee = employeeAt(ui->selGrid->currentRow());
    if (!employee.isNull())
        placeAppointments(employee);
}

TAppointBaseForm::BookColumn TAppointEmployeeForm::bookColumn(int column) const
{
    return { column, ui->selGrid->currentRow() };
}

QString TAppointEmployeeForm::printHeading() const
{
    const QListWidgetItem* chosen = ui->selGrid->currentItem();
    return "員工: " + (chosen ? chosen->text() : QString());
}
