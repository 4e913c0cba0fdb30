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
#include <algorithm>
#include <map>
#include <set>

TAppointBaseForm::TAppointBaseForm(QWidget* owner)
    : QDialog(owner)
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

void TAppointBaseForm::showBook(const BookView& view)
{
    shown = view;
    bookSlots = BookSlots(bookSetting(), view.markNextDay);
    QStringList labels;
    for (const BookSlot& slot : bookSlots.all())
        labels << slot.label;
    QList<QStringList> titles;
    for (const BookColumn& column : view.columns)
        titles << column.titles;
    bookGrid->setHeadings(view.cornerTitles, titles, labels);
    for (int column = 0; column < int(view.columns.size()); ++column)
        if (const std::optional<int> width = view.columns[column].width)
            bookGrid->setWidthOf(column, *width);
    placeAppointments();
}

void TAppointBaseForm::placeAppointments()
{
    bookGrid->clearKeys();
    const QDate first = firstDay();
    std::map<std::pair<qint64, oid_t>, int> columnOf;
    int lastDay = 0;
    std::set<oid_t> employees;
    for (int column = 0; column < int(shown.columns.size()); ++column) {
        const BookColumn& shownColumn = shown.columns[column];
        if (shownColumn.employee.isNull())
            continue;
        columnOf[{ shownColumn.day, shownColumn.employee.getOid() }] = column;
        lastDay = std::max(lastDay, shownColumn.day);
        employees.insert(shownColumn.employee.getOid());
    }
    // When the columns show one employee, only that one's appointments are read.
    const dbReference<Employee> onlyEmployee(employees.size() == 1 ? *employees.begin() : 0);
    dbCursor<Appointment> appointments;
    dbCursor<Member> members;
    if (!bookSlots.empty() && !employees.empty()
        && appointments.select(bookQuery(
               bookSlots.firstMoment(first), bookSlots.lastMoment(first.addDays(lastDay)), onlyEmployee))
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

bool TAppointBaseForm::booksForAnEmployee() const
{
    return std::ranges::any_of(
        shown.columns, [](const BookColumn& column) { return !column.employee.isNull(); });
}

void TAppointBaseForm::updateActionStates()
{
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    const bool dataCell = slot >= 0 && column >= 0;
    const bool occupied = dataCell && bookGrid->isOccupied(slot, column);
    insertAction->setEnabled(!booksForAnEmployee() || (dataCell && !occupied));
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
    if (!booksForAnEmployee()) {
        infoBox(QStringLiteral("請先按 [系統設定 -> 員工] 設定員工."), this);
        return;
    }
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    if (slot < 0 || column < 0 || bookGrid->isOccupied(slot, column))
        return;
    const BookColumn& booked = shown.columns[column];
    if (TAppointmentForm::bookAppointment(
            this, bookSlots, firstDay().addDays(booked.day), slot, booked.employee))
        placeAppointments();
}

void TAppointBaseForm::updateActionExecute()
{
    const int slot = bookGrid->selectedSlot();
    const int column = bookGrid->selectedColumn();
    if (slot < 0 || column < 0 || !bookGrid->isOccupied(slot, column))
        return;
    const dbReference<Appointment> appointment(cellKeyAppointment(bookGrid->key(slot, column)));
    if (TAppointmentForm::changeAppointment(this, bookSlots, appointment))
        placeAppointments();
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
        placeAppointments();
        return;
    }
    const dbReference<Appointment> appointment(cellKeyAppointment(bookGrid->key(fromSlot, fromColumn)));
    const BookColumn& target = shown.columns[toColumn];
    if (!moveAppointment(
            appointment, target.employee, bookSlots.start(firstDay().addDays(target.day), toSlot)))
        TAppointmentForm::appointmentGone(this);
    placeAppointments();
}

void TAppointBaseForm::printActionExecute()
{
    StringGrid printed;
    bookGrid->copyTo(printed);
    TPrintPreviewForm preview(this);
    // Landscape when the grid is wider than a portrait page takes.
    if (bookGrid->totalWidth() > 700)
        preview.setLandscape(true);
    preview.printReportHeading(companyName, shown.printHeading, QString());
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
