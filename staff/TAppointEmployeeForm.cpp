#include "staff/TAppointEmployeeForm.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "staff/AppointmentGrid.h"
#include "staff/TAppointMainForm.h"
#include "staff/TAppointmentForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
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
    : QDialog(owner)
    , ui(std::make_unique<Ui::TAppointEmployeeForm>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    ui->exitButton->setAction(ui->exitAction);
    const std::pair<QAction*, void (TAppointEmployeeForm::*)()> handlers[] = {
        { ui->printAction, &TAppointEmployeeForm::printActionExecute },
        { ui->helpAction, &TAppointEmployeeForm::helpActionExecute },
        { ui->insertAction, &TAppointEmployeeForm::insertActionExecute },
        { ui->updateAction, &TAppointEmployeeForm::updateActionExecute },
    };
    for (auto [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(ui->exitAction, &QAction::triggered, this, &TAppointEmployeeForm::exitActionExecute);
    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refresh(); }));

    AppointmentGrid* grid = ui->grid;
    grid->setDefaultColumnWidth(dayColumnWidth);
    grid->setColumnsResizable(false);
    connect(grid, &AppointmentGrid::selectionMoved, this, &TAppointEmployeeForm::updateActionStates);
    connect(grid, &AppointmentGrid::cellChosen, this,
        [this](int slot, int column) { runAction(this, [=, this] { cellChosen(slot, column); }); });
    connect(grid, &AppointmentGrid::appointmentDropped, this,
        [this](int fromSlot, int fromColumn, int toSlot, int toColumn) {
            runAction(this, [=, this] { appointmentDropped(fromSlot, fromColumn, toSlot, toColumn); });
        });
    ui->selGrid->setMinimumWidth(0);
    ui->splitter->setSizes({ width() - 121, 121 });
    connect(
        ui->selGrid, &QListWidget::currentRowChanged, this, guarded(this, [this] { fillAppointments(); }));

    ui->transDate->setDate(toDateTime(dbDateTime::current()).date());
    connect(ui->transDate, &QDateTimeEdit::dateChanged, this, guarded(this, [this] { refresh(); }));
    runAction(this, [this] { refresh(); });
}

TAppointEmployeeForm::~TAppointEmployeeForm() = default;

AppointmentGrid* TAppointEmployeeForm::grid() const
{
    return ui->grid;
}
QListWidget* TAppointEmployeeForm::selGrid() const
{
    return ui->selGrid;
}
TDatePicker* TAppointEmployeeForm::transDate() const
{
    return ui->transDate;
}
TXiButton* TAppointEmployeeForm::searchButton() const
{
    return ui->searchButton;
}
QAction* TAppointEmployeeForm::action(const char* name) const
{
    return findChild<QAction*>(name);
}

QDate TAppointEmployeeForm::firstDate() const
{
    return ui->transDate->date();
}

void TAppointEmployeeForm::refresh()
{
    buildGrid();
    ui->grid->selectCell(0, 0);
    updateActionStates();
}

void TAppointEmployeeForm::buildGrid()
{
    QList<QStringList> titles;
    for (int column = 0; column < weekDays; ++column) {
        const QDate day = firstDate().addDays(column);
        titles << QStringList { QLocale::system().toString(day, QLocale::ShortFormat), weekdayName(day) };
    }
    bookSlots = BookSlots(bookSetting(), false);
    QStringList labels;
    for (const BookSlot& slot : bookSlots.all())
        labels << slot.label;
    ui->grid->setHeadings({ QStringLiteral("日期"), QStringLiteral("時間") }, titles, labels);

    employees = bookEmployees();
    {
        const QSignalBlocker quiet(ui->selGrid);
        ui->selGrid->clear();
        for (const BookEmployee& employee : employees)
            ui->selGrid->addItem(employee.name);
        ui->selGrid->setCurrentRow(employees.empty() ? -1 : 0);
    }
    fillAppointments();
}

dbReference<Employee> TAppointEmployeeForm::chosenEmployee() const
{
    const int row = ui->selGrid->currentRow();
    return row >= 0 && row < int(employees.size()) ? employees[row].ref : dbReference<Employee>();
}

void TAppointEmployeeForm::fillAppointments()
{
    const dbReference<Employee> employee = chosenEmployee();
    if (employee.isNull())
        return;
    AppointmentGrid* grid = ui->grid;
    grid->clearKeys();
    const QDate first = firstDate();
    dbCursor<Appointment> appointments;
    dbCursor<Member> members;
    const dbQuery query = bookQuery(
        bookSlots.firstMoment(first), bookSlots.lastMoment(first.addDays(weekDays - 1)), employee);
    if (!bookSlots.empty() && appointments.select(query) > 0) {
        do {
            const dbDateTime when = appointments->transDate;
            const QDate day = bookSlots.bookDayOf(when);
            const qint64 column = first.daysTo(day);
            // One before the first day belongs to the previous day's slots after midnight.
            if (column < 0 || column >= weekDays)
                continue;
            grid->setKey(bookSlots.slotOf(day, when), int(column),
                cellKey(appointments.currentOid(), members.at(appointments->member)));
        } while (appointments.gotoNext());
    }
    updateActionStates();
    mainDatabase.commit();
}

void TAppointEmployeeForm::updateActionStates()
{
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    const bool dataCell = slot >= 0 && column >= 0;
    const bool occupied = dataCell && ui->grid->isOccupied(slot, column);
    // Without an employee F2 stays available to say that employees are needed.
    ui->insertAction->setEnabled(employees.empty() || (dataCell && !occupied));
    ui->updateAction->setEnabled(occupied);
    ui->grid->viewport()->update();
}

void TAppointEmployeeForm::cellChosen(int slot, int column)
{
    if (ui->grid->isOccupied(slot, column))
        updateActionExecute();
    else
        insertActionExecute();
}

void TAppointEmployeeForm::insertActionExecute()
{
    if (chosenEmployee().isNull()) {
        infoBox(QStringLiteral("請先按 [系統設定 -> 員工] 設定員工."), this);
        return;
    }
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    if (slot < 0 || column < 0 || ui->grid->isOccupied(slot, column))
        return;
    if (TAppointmentForm::bookAppointment(
            this, bookSlots, firstDate().addDays(column), slot, ui->selGrid->currentRow()))
        fillAppointments();
}

void TAppointEmployeeForm::updateActionExecute()
{
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    if (slot < 0 || column < 0 || !ui->grid->isOccupied(slot, column))
        return;
    const dbReference<Appointment> appointment(cellKeyAppointment(ui->grid->key(slot, column)));
    if (TAppointmentForm::changeAppointment(this, bookSlots, appointment))
        fillAppointments();
}

void TAppointEmployeeForm::appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn)
{
    const dbReference<Appointment> appointment(cellKeyAppointment(ui->grid->key(fromSlot, fromColumn)));
    if (!moveAppointment(
            appointment, chosenEmployee(), bookSlots.start(firstDate().addDays(toColumn), toSlot)))
        TAppointmentForm::appointmentGone(this);
    fillAppointments();
}

void TAppointEmployeeForm::printActionExecute()
{
    const QListWidgetItem* chosen = ui->selGrid->currentItem();
    TAppointMainForm::printBook(this, *ui->grid, "員工: " + (chosen ? chosen->text() : QString()));
}

void TAppointEmployeeForm::helpActionExecute()
{
    openHelpPage(HelpPage::appointment);
}

void TAppointEmployeeForm::exitActionExecute()
{
    reject();
}
