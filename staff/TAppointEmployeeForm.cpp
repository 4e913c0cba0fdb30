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
    : TAppointBaseForm(owner)
    , ui(std::make_unique<Ui::TAppointEmployeeForm>())
{
    ui->setupUi(this);
    setUpBook(*ui);
    ui->grid->setDefaultColumnWidth(dayColumnWidth);
    ui->grid->setColumnsResizable(false);
    ui->selGrid->setMinimumWidth(0);
    ui->splitter->setSizes({ width() - 121, 121 });
    connect(ui->selGrid, &QListWidget::currentRowChanged, this, guarded(this, [this] { showWeek(); }));
    runAction(this, [this] { refresh(); });
}

TAppointEmployeeForm::~TAppointEmployeeForm() = default;

QListWidget* TAppointEmployeeForm::selGrid() const
{
    return ui->selGrid;
}

void TAppointEmployeeForm::buildGrid()
{
    employees = bookEmployees();
    {
        const QSignalBlocker quiet(ui->selGrid);
        ui->selGrid->clear();
        for (const BookEmployee& employee : employees)
            ui->selGrid->addItem(employee.name);
        ui->selGrid->setCurrentRow(employees.empty() ? -1 : 0);
    }
    showWeek();
}

void TAppointEmployeeForm::showWeek()
{
    const int chosen = ui->selGrid->currentRow();
    const BookEmployee employee
        = chosen >= 0 && chosen < int(employees.size()) ? employees[chosen] : BookEmployee {};
    QList<BookColumn> days;
    for (int column = 0; column < weekDays; ++column) {
        const QDate day = firstDay().addDays(column);
        BookColumn& shown = days.emplace_back();
        shown.titles
            = QStringList { QLocale::system().toString(day, QLocale::ShortFormat), weekdayName(day) };
        shown.day = column;
        shown.employee = employee.ref;
    }
    showBook({ .cornerTitles = { QStringLiteral("日期"), QStringLiteral("時間") },
        .columns = days,
        .printHeading = "員工: " + employee.name,
        .markNextDay = false });
}
