#include "staff/TAppointMainForm.h"

#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "staff/AppointmentGrid.h"
#include "staff/TAppointEmployeeForm.h"
#include "staff/TAppointSettingForm.h"
#include "staff/TAppointmentForm.h"
#include "staff/TAppointmentListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TPrintPreviewForm.h"
#include "ui_TAppointMainForm.h"

#include <QLocale>
#include <QSignalBlocker>
#include <map>

TAppointMainForm::TAppointMainForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TAppointMainForm>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    const std::pair<TXiButton*, QAction*> buttons[] = {
        { ui->searchActionButton, ui->searchAction },
        { ui->employeeButton, ui->employeeAction },
        { ui->settingButton, ui->settingAction },
        { ui->printButton, ui->printAction },
        { ui->helpButton, ui->helpAction },
        { ui->exitButton, ui->exitAction },
    };
    for (auto [button, bound] : buttons)
        button->setAction(bound);
    const std::pair<QAction*, void (TAppointMainForm::*)()> handlers[] = {
        { ui->searchAction, &TAppointMainForm::searchActionExecute },
        { ui->employeeAction, &TAppointMainForm::employeeActionExecute },
        { ui->settingAction, &TAppointMainForm::settingActionExecute },
        { ui->printAction, &TAppointMainForm::printActionExecute },
        { ui->helpAction, &TAppointMainForm::helpActionExecute },
        { ui->insertAction, &TAppointMainForm::insertActionExecute },
        { ui->updateAction, &TAppointMainForm::updateActionExecute },
    };
    for (auto [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(ui->exitAction, &QAction::triggered, this, &TAppointMainForm::exitActionExecute);
    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refresh(); }));
    connect(ui->showAllButton, &QAbstractButton::clicked, this, &TAppointMainForm::showAllButtonClick);

    AppointmentGrid* grid = ui->grid;
    grid->setColumnsResizable(true);
    connect(grid, &AppointmentGrid::selectionMoved, this, &TAppointMainForm::updateActionStates);
    connect(grid, &AppointmentGrid::cellChosen, this,
        [this](int slot, int column) { runAction(this, [=, this] { cellChosen(slot, column); }); });
    connect(grid, &AppointmentGrid::appointmentDropped, this,
        [this](int fromSlot, int fromColumn, int toSlot, int toColumn) {
            runAction(this, [=, this] { appointmentDropped(fromSlot, fromColumn, toSlot, toColumn); });
        });

    ui->transDate->setDate(toDateTime(dbDateTime::current()).date());
    connect(ui->transDate, &QDateTimeEdit::dateChanged, this, guarded(this, [this] { refresh(); }));
    runAction(this, [this] {
        bookSetting();
        refresh();
    });
}

TAppointMainForm::~TAppointMainForm() = default;

AppointmentGrid* TAppointMainForm::grid() const
{
    return ui->grid;
}
TDatePicker* TAppointMainForm::transDate() const
{
    return ui->transDate;
}
TXiButton* TAppointMainForm::searchButton() const
{
    return ui->searchButton;
}
TXiButton* TAppointMainForm::showAllButton() const
{
    return ui->showAllButton;
}
QAction* TAppointMainForm::action(const char* name) const
{
    return findChild<QAction*>(name);
}

QDate TAppointMainForm::bookDate() const
{
    return ui->transDate->date();
}

void TAppointMainForm::refresh()
{
    buildGrid();
    ui->grid->selectCell(0, 0);
    updateActionStates();
}

void TAppointMainForm::buildGrid()
{
    bookSlots = BookSlots(bookSetting());
    employees = bookEmployees();
    QStringList labels;
    for (const BookSlot& slot : bookSlots.all())
        labels << slot.label;
    QList<QStringList> titles;
    for (const BookEmployee& employee : employees)
        titles << QStringList { employee.name };
    ui->grid->setHeadings({ QStringLiteral("時間\\員工") }, titles, labels);
    // The widths before the fill, whose commit ends every read.
    for (const auto& [column, width] : storedBookWidths())
        if (column >= 1 && column <= int(employees.size()))
            ui->grid->setWidthOf(column - 1, width);
    fillAppointments();
}

void TAppointMainForm::fillAppointments()
{
    AppointmentGrid* grid = ui->grid;
    grid->clearKeys();
    const QDate day = bookDate();
    std::map<oid_t, int> columnOf;
    for (int column = 0; column < int(employees.size()); ++column)
        columnOf[employees[column].ref.getOid()] = column;
    dbCursor<Appointment> appointments;
    dbCursor<Member> members;
    if (!bookSlots.empty()
        && appointments.select(bookQuery(bookSlots.firstMoment(day), bookSlots.lastMoment(day))) > 0) {
        do {
            const auto column = columnOf.find(appointments->employee.getOid());
            const dbDateTime when = appointments->transDate;
            if (column == columnOf.end() || bookSlots.bookDayOf(when) != day)
                continue;
            grid->setKey(bookSlots.slotOf(day, when), column->second,
                cellKey(appointments.currentOid(), members.at(appointments->member)));
        } while (appointments.gotoNext());
    }
    updateActionStates();
    mainDatabase.commit();
}

void TAppointMainForm::updateActionStates()
{
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    const bool dataCell = slot >= 0 && column >= 0;
    const bool occupied = dataCell && ui->grid->isOccupied(slot, column);
    // Without employee columns F2 stays available to say that employees are needed.
    ui->insertAction->setEnabled(employees.empty() || (dataCell && !occupied));
    ui->updateAction->setEnabled(occupied);
    ui->grid->viewport()->update();
}

void TAppointMainForm::cellChosen(int slot, int column)
{
    if (ui->grid->isOccupied(slot, column))
        updateActionExecute();
    else
        insertActionExecute();
}

void TAppointMainForm::insertActionExecute()
{
    if (employees.empty()) {
        infoBox(QStringLiteral("請先按 [系統設定 -> 員工] 設定員工."), this);
        return;
    }
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    if (slot < 0 || column < 0 || ui->grid->isOccupied(slot, column))
        return;
    if (TAppointmentForm::bookAppointment(this, bookSlots, bookDate(), slot, column))
        fillAppointments();
}

void TAppointMainForm::updateActionExecute()
{
    const int slot = ui->grid->selectedSlot();
    const int column = ui->grid->selectedColumn();
    if (slot < 0 || column < 0 || !ui->grid->isOccupied(slot, column))
        return;
    const dbReference<Appointment> appointment(cellKeyAppointment(ui->grid->key(slot, column)));
    if (TAppointmentForm::changeAppointment(this, bookSlots, appointment))
        fillAppointments();
}

void TAppointMainForm::appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn)
{
    const dbReference<Appointment> appointment(cellKeyAppointment(ui->grid->key(fromSlot, fromColumn)));
    if (!moveAppointment(appointment, employees[toColumn].ref, bookSlots.start(bookDate(), toSlot)))
        TAppointmentForm::appointmentGone(this);
    fillAppointments();
}

void TAppointMainForm::searchActionExecute()
{
    TAppointmentListForm list(this);
    if (list.exec() != mrOk)
        return;
    const dbReference<Appointment> chosen(list.chosenId());
    dbCursor<Appointment> appointment;
    if (!appointment.at(chosen))
        return;
    {
        const QSignalBlocker quiet(ui->transDate);
        ui->transDate->setDate(bookSlots.bookDayOf(appointment->transDate));
    }
    buildGrid();
    int slot = 0, column = 0;
    if (ui->grid->findAppointment(chosen.getOid(), slot, column))
        ui->grid->selectCell(slot, column);
}

void TAppointMainForm::employeeActionExecute()
{
    {
        TAppointEmployeeForm week(this);
        week.exec();
    }
    refresh();
}

void TAppointMainForm::settingActionExecute()
{
    {
        TAppointSettingForm setting(this);
        setting.exec();
    }
    buildGrid();
}

void TAppointMainForm::printActionExecute()
{
    printBook(this, *ui->grid, "日期: " + QLocale::system().toString(bookDate(), QLocale::ShortFormat));
}

void TAppointMainForm::printBook(QWidget* owner, const AppointmentGrid& grid, const QString& secondHeading)
{
    StringGrid tmpGrid;
    grid.copyTo(tmpGrid);
    TPrintPreviewForm preview(owner);
    if (grid.totalWidth() > 700)
        preview.setLandscape(true);
    preview.printReportHeading(companyName, secondHeading, QString());
    preview.gridLines = true;
    preview.centreCells = true;
    preview.printGridToPreview(50, 130, tmpGrid, -1);
    preview.exec();
}

void TAppointMainForm::helpActionExecute()
{
    openHelpPage(HelpPage::appointment);
}

void TAppointMainForm::exitActionExecute()
{
    reject();
}

void TAppointMainForm::showAllButtonClick()
{
    for (int column = 0; column < ui->grid->columnCount(); ++column)
        ui->grid->setWidthOf(column, 70);
}

void TAppointMainForm::done(int result)
{
    runAction(this, [this] {
        QList<int> widths;
        for (int column = 0; column < ui->grid->columnCount(); ++column)
            widths << ui->grid->widthOf(column);
        storeBookWidths(widths);
        mainDatabase.commit();
    });
    QDialog::done(result);
}
