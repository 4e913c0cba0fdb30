#include "staff/TAppointmentForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/EnterKey.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "members/TMemberForm.h"
#include "members/TMemberListForm.h"
#include "packages/TServiceListForm.h"
#include "platform/StringGrid.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TAppointmentForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const QString noEmployeeMessage = QStringLiteral("請先按 [系統設定 -> 員工] 設定員工.");

} // namespace

TAppointmentForm::TAppointmentForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TAppointmentForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    ui->deleteButton->hide();
    connect(ui->saveAction, &QAction::triggered, this, &TAppointmentForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TAppointmentForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TAppointmentForm::helpActionExecute);
    connect(ui->deleteButton, &QAbstractButton::clicked, this, &TAppointmentForm::deleteButtonClick);
    ui->serviceButton->setAction(ui->serviceAction);
    connect(ui->serviceAction, &QAction::triggered, this, guarded(this, [this] { serviceActionExecute(); }));
    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    connect(
        ui->insertButton, &QAbstractButton::clicked, this, guarded(this, [this] { insertButtonClick(); }));
    ui->member_id->SetCharCase(ecUpperCase);
    ui->member_id->setOnKeyPress([this](QChar& key) { memberIdKeyPress(key); });
    enterMovesOn({ ui->employee, ui->transDate, ui->transTime });

    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
    runAction(this, [this] { employees = bookEmployees(); });
    for (const BookEmployee& each : employees)
        ui->employee->addItem(each.name);
    setMember({});
    ui->member_id->setFocus();
}

TAppointmentForm::~TAppointmentForm() = default;

TDatePicker* TAppointmentForm::transDate() const
{
    return ui->transDate;
}
QComboBox* TAppointmentForm::transTime() const
{
    return ui->transTime;
}
QComboBox* TAppointmentForm::employee() const
{
    return ui->employee;
}
TALEdit* TAppointmentForm::member_id() const
{
    return ui->member_id;
}
TALEdit* TAppointmentForm::member_name() const
{
    return ui->member_name;
}
QPlainTextEdit* TAppointmentForm::remark() const
{
    return ui->remark;
}
TXiButton* TAppointmentForm::deleteButton() const
{
    return ui->deleteButton;
}
TXiButton* TAppointmentForm::searchButton() const
{
    return ui->searchButton;
}
TXiButton* TAppointmentForm::insertButton() const
{
    return ui->insertButton;
}

void TAppointmentForm::setSlots(const BookSlots& offered)
{
    bookSlots = offered;
    ui->transTime->clear();
    for (const BookSlot& slot : bookSlots.all())
        ui->transTime->addItem(slot.start);
}

void TAppointmentForm::showDeleteButton()
{
    ui->deleteButton->show();
}

void TAppointmentForm::setMember(dbReference<Member> member)
{
    dbCursor<Member> record;
    const Member* shown = member.isNull() ? nullptr : record.at(member);
    memberRef = shown ? member : dbReference<Member>();
    if (!shown) {
        ui->member_id->clear();
        ui->member_name->setText(QStringLiteral("非會員"));
    } else {
        ui->member_id->setText(QString::fromUtf8(shown->id));
        const QString chinese = QString::fromUtf8(shown->chinese);
        ui->member_name->setText(chinese.trimmed().isEmpty() ? QString::fromUtf8(shown->english) : chinese);
    }
    if (isVisible())
        focusRemark();
}

void TAppointmentForm::focusRemark()
{
    ui->remark->setFocus();
    ui->remark->selectAll();
}

void TAppointmentForm::chooseEmployee(dbReference<Employee> employee)
{
    int chosen = -1;
    for (int index = 0; index < int(employees.size()); ++index)
        if (employees[index].ref == employee)
            chosen = index;
    ui->employee->setCurrentIndex(chosen);
}

void TAppointmentForm::showAppointment(const Appointment& appointment)
{
    chooseEmployee(appointment.employee);
    setMember(appointment.member);

    int slot = bookSlots.empty() ? -1 : 0;
    const QString time = timeOfDayText(appointment.transDate);
    for (int index = 0; index < bookSlots.size(); ++index) {
        if (bookSlots[index].start == time) {
            slot = index;
            break;
        }
    }
    ui->transTime->setCurrentIndex(slot);
    const int dayOffset = slot >= 0 ? bookSlots[slot].dayOffset : 0;
    ui->transDate->setDateTime(toDateTime(appointment.transDate).addDays(-dayOffset));
    ui->remark->setPlainText(QString::fromUtf8(appointment.remark));
}

void TAppointmentForm::readAppointment(Appointment& appointment)
{
    appointment.member = memberRef;
    const int slot = ui->transTime->currentIndex();
    appointment.transDate = slot >= 0 && slot < bookSlots.size()
        ? bookSlots.start(ui->transDate->date(), slot)
        : toDbDateTime(ui->transDate->dateTime());
    const int chosen = ui->employee->currentIndex();
    appointment.employee
        = chosen >= 0 && chosen < int(employees.size()) ? employees[chosen].ref : dbReference<Employee>();
    appointment.remark = buffer.add(ui->remark->toPlainText().toUtf8().constData());
}

void TAppointmentForm::memberIdKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    runAction(this, [this] {
        const QString number = ui->member_id->text().trimmed();
        if (number.isEmpty()) {
            setMember({});
            focusRemark();
            return;
        }
        dbCursor<Member> found;
        dbQuery query;
        query = "id=", number, "order by _oid";
        if (found.select(query) == 0) {
            infoBox(QStringLiteral("找不到會員."), this);
            ui->member_id->selectAll();
            return;
        }
        setMember(found.currentId());
    });
}

void TAppointmentForm::saveActionExecute()
{
    if (ui->employee->currentIndex() < 0) {
        infoBox(noEmployeeMessage, this);
        return;
    }
    done(mrOk);
}

void TAppointmentForm::cancelActionExecute()
{
    done(mrCancel);
}

void TAppointmentForm::deleteButtonClick()
{
    done(mrAbort);
}

void TAppointmentForm::searchButtonClick()
{
    TMemberListForm list(this);
    list.actionPanel->hide();
    if (list.exec() == mrOk)
        setMember(dbReference<Member>(list.chosenId()));
}

void TAppointmentForm::insertButtonClick()
{
    TMemberForm card(this);
    while (card.exec() == mrOk) {
        if (!card.checkDuplicates())
            continue;
        dbReference<Member> added;
        // A points field that is no number is told, and the card comes back.
        if (!runAction(this, [&] {
                Member member;
                card.readMember(member);
                added = insert(member);
            }))
            continue;
        setMember(added);
        return;
    }
}

void TAppointmentForm::serviceActionExecute()
{
    TServiceListForm list(this);
    list.actionPanel->hide();
    if (list.exec() != mrOk)
        return;
    QList<int> rows = list.grid->selectedRows();
    if (rows.size() < 2)
        rows = { list.chosenRow() };
    for (int row : rows)
        ui->remark->appendPlainText(list.grid->cells(1, row));
}

void TAppointmentForm::helpActionExecute()
{
    openHelpPage(HelpPage::appointment);
}

bool TAppointmentForm::bookAppointment(
    QWidget* owner, const BookSlots& bookSlots, QDate day, int slot, dbReference<Employee> employee)
{
    TAppointmentForm dialog(owner);
    dialog.setSlots(bookSlots);
    dialog.transDate()->setDate(day);
    dialog.transTime()->setCurrentIndex(slot);
    dialog.chooseEmployee(employee);
    if (dialog.exec() != mrOk)
        return false;
    Appointment appointment;
    dialog.readAppointment(appointment);
    insert(appointment);
    return true;
}

bool TAppointmentForm::changeAppointment(
    QWidget* owner, const BookSlots& bookSlots, dbReference<Appointment> appointment)
{
    dbCursor<Appointment> record(dbCursorForUpdate);
    if (!record.at(appointment)) {
        appointmentGone(owner);
        return true;
    }
    TAppointmentForm dialog(owner);
    dialog.showDeleteButton();
    dialog.setSlots(bookSlots);
    dialog.showAppointment(*record.get());
    for (;;) {
        const int result = dialog.exec();
        if (result == mrAbort)
            return deleteAppointment(owner, appointment);
        if (result != mrOk)
            return false;
        dialog.readAppointment(*record.get());
        if (!appointmentTaken(record->transDate, record->employee, appointment)) {
            record.update();
            return true;
        }
        infoBox(QStringLiteral("員工在這時間已有預約, 不能更改."), owner);
    }
}

bool TAppointmentForm::deleteAppointment(QWidget* owner, dbReference<Appointment> appointment)
{
    dbCursor<Appointment> record(dbCursorForUpdate);
    if (!record.at(appointment) || !confirmBox(QStringLiteral("刪除這個預約資料嗎?"), owner))
        return false;
    record.remove();
    return true;
}

void TAppointmentForm::appointmentGone(QWidget* owner)
{
    infoBox(QStringLiteral("這個預約已被刪除."), owner);
}
