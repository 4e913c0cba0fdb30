#include "staff/TAppointBaseForm.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "staff/AppointmentGrid.h"
#include "staff/TAppointmentForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <map>

TAppointBaseForm::TAppointBaseForm(QWidget* owner, const BookShape& bookShape)
    : QDialog(owner)
    , shape(bookShape)
{
}

TAppointBaseForm::~TAppointBaseForm() = default;

void TAppointBaseForm::setUpBook(const BookControls& controls)
{
    bookGrid = controls.grid;
    dateBox = controls.transDate;
    dateSearch = controls.searchButton;
    insertAction = controls.insertAction;
    updateAction = controls.updateAction;
    setWindowState(windowState() | Qt::WindowMaximized);
    controls.printButton->setAction(controls.printAction);
    controls.helpButton->setAction(controls.helpAction);
    controls.exitButton->setAction(controls.exitAction);
    const std::pair<QAction*, void (TAppointBaseForm::*)()> handlers[] = {
        { controls.printAction, &TAppointBaseForm::printActionExecute },
        { controls.helpAction, &TAppointBaseForm::helpActionExecute },
        { insertAction, &TAppointBaseForm::insertActionExecute },
        { updateAction, &TAppointBaseForm::updateActionExecute },
    };
    for (auto [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(controls.exitAction, &QAction::triggered, this, &TAppointBaseForm::exitActionExecute);
    connect(dateSearch, &QAbstractButton::clicked, this, guarded(this, [this] { refresh(); }));

    connect(bookGrid, &AppointmentGrid::selectionMoved, this, &TAppointBaseForm::updateActionStates);
    connect(bookGrid, &AppointmentGrid::cellChosen, this,
        [this](int slot, int column) { runAction(this, [=, this] { cellChosen(slot, column); }); });
    connect(bookGrid, &AppointmentGrid::appointmentDropped, this,
        [this](int fromSlot, int fromColumn, int toSlot, int toColumn) {
            runAction(this, [=, this] { appointmentDropped(fromSlot, fromColumn, toSlot, toColumn); });
        });

    dateBox->setDate(toDateTime(dbDateTime::current()).date());
    connect(dateBox, &QDateTimeEdit::dateChanged, this, guarded(this, [this] { refresh(); }));
}

QAction* TAppointBaseForm::action(const char* name) const
{
    return findChild<QAction*>(name);
}

QDate TAppointBaseForm::firstDay() const
{
    return dateBox->date();
}

void TAppointBaseForm::refresh()
{
    buildGrid();
    bookGrid->selectCell(0, 0);
    updateActionStates();
}

void TAppointBaseForm::buildGrid()
{
    bookSlots = BookSlots(bookSetting(), shape.markNextDay);
    employees = bookEmployees();
    QStringList labels;
    for (const BookSlot& slot : bookSlots.all())
        labels << slot.label;
    bookGrid->setHeadings(shape.cornerTitles, columnTitles(), labels);
    laidOut();
    fillAppointments();
}

void TAppointBaseForm::placeAppointments(dbReference<Employee> employee)
{
    bookGrid->clearKeys();
    const QDate first = firstDay();
    std::map<std::pair<qint64, oid_t>, int> columnOf;
    for (int column = 0; column < bookGrid->columnCount(); ++column) {
        const BookColumn shown = bookColumn(column);
        columnOf[{ shown.day, employeeAt(shown.employee).getOid() }] = column;
    }
    dbCursor<Appointment> appointments;
    dbCursor<Member> members;
    if (!bookSlots.empty()
        && appointments.select(bookQuery(
               bookSlots.firstMoment(first), bookSlots.lastMoment(first.addDays(shape.days - 1)), employee))
            > 0) {
        do {
            const dbDateTime when = appointments->transDate;
            const QDate day = bookSlots.bookDayOf(when);
            // The range begins with the previous day's slots after midnight, which no column shows.
            const auto column = columnOf.find({ first.daysTo(day), appointments->employee.getOid() });
            if (column == columnOf.end())
                continue;
            bookGrid->setKey(bookSlots.slotOf(day, when), column->second,
                cellKey(appointments.currentOid(), members.at(appointments->member)));
        } while (appointments.gotoNext());
    }
    updateActionStates();
    mainDatabase.commit();
}

dbReference<Employee> TAppointBaseForm::employeeAt(int position) const
{
    return position >= 0 && position < int(employees.size()) ? employees[position].ref
                                                             : dbReference<Employee>();
}

void TAppointBaseForm::updateActionStates()
{
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    const bool dataCell = slot >= 0 && column >= 0;
    const bool occupied = dataCell && bookGrid->isOccupied(slot, column);
    insertAction->setEnabled(employees.empty() || (dataCell && !occupied));
    updateAction->setEnabled(occupied);
    bookGrid->viewport()->update();
}

void TAppointBaseForm::cellChosen(int slot, int column)
{
    if (bookGrid->isOccupied(slot, column))
        updateActionExecute();
    else
        insertActionExecute();
}

void TAppointBaseForm::insertActionExecute()
{
    if (employees.empty()) {
        infoBox(QStringLiteral("請先按 [系統設定 -> 員工] 設定員工."), this);
        return;
    }
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    if (slot < 0 || column < 0 || bookGrid->isOccupied(slot, column))
        return;
    const BookColumn booked = bookColumn(column);
    if (TAppointmentForm::bookAppointment(
            this, bookSlots, firstDay().addDays(booked.day), slot, booked.employee))
        fillAppointments();
}

void TAppointBaseForm::updateActionExecute()
{
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    if (slot < 0 || column < 0 || !bookGrid->isOccupied(slot, column))
        return;
    const dbReference<Appointment> appointment(cellKeyAppointment(bookGrid->key(slot, column)));
    if (TAppointmentForm::changeAppointment(this, bookSlots, appointment))
        fillAppointments();
}

void TAppointBaseForm::appointmentDropped(int fromSlot, int fromColumn, int toSlot, int toColumn)
{
    // A booked cell takes no other appointment. The grid may still show one removed meanwhile:
    // that is told and the book refills.
    if (bookGrid->isOccupied(toSlot, toColumn)) {
        dbCursor<Appointment> booked;
        if (booked.at(dbReference<Appointment>(cellKeyAppointment(bookGrid->key(toSlot, toColumn)))))
            return;
        TAppointmentForm::appointmentGone(this);
        fillAppointments();
        return;
    }
    const dbReference<Appointment> appointment(cellKeyAppointment(bookGrid->key(fromSlot, fromColumn)));
    const BookColumn target = bookColumn(toColumn);
    if (!moveAppointment(appointment, employeeAt(target.employee),
            bookSlots.start(firstDay().addDays(target.day), toSlot)))
        TAppointmentForm::appointmentGone(this);
    fillAppointments();
}

void TAppointBaseForm::printActionExecute()
{
    StringGrid printed;
    bookGrid->copyTo(printed);
    TPrintPreviewForm preview(this);
    // Landscape when the grid is wider than a portrait page takes.
    if (bookGrid->totalWidth() > 700)
        preview.setLandscape(true);
    preview.printReportHeading(companyName, printHeading(), QString());
    preview.gridLines = true;
    preview.centreCells = true;
    preview.printGridToPreview(50, 130, printed, -1);
    preview.exec();
}

void TAppointBaseForm::helpActionExecute()
{
    openHelpPage(HelpPage::appointment);
}

void TAppointBaseForm::exitActionExecute()
{
    reject();
}
