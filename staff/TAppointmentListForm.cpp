#include "staff/TAppointmentListForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "ui/ActionGuard.h"
#include "ui/HelpPages.h"
#include "ui_TAppointmentListForm.h"

#include <QComboBox>
#include <QLocale>

namespace {

// The texts of an appointment's row; the cursors are kept across rows.
QStringList appointmentTexts(
    const Appointment& appointment, dbCursor<Employee>& employees, dbCursor<Member>& members)
{
    const QDateTime when = toDateTime(appointment.transDate);
    const Employee* employee = employees.at(appointment.employee);
    const Member* member = members.at(appointment.member);
    return { QLocale::system().toString(when.date(), QLocale::ShortFormat) + u' ' + when.toString(u"HH:mm"),
        employee ? QString::fromUtf8(employee->name) : QStringLiteral("未定"),
        member ? QString::fromUtf8(member->id) + u' ' + QString::fromUtf8(member->chinese)
               : QStringLiteral("非會員"),
        member ? QString::fromUtf8(member->mobile) : QString(), QString::fromUtf8(appointment.remark) };
}

} // namespace

TAppointmentListForm::TAppointmentListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TAppointmentListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns
            = { { "日期/時間", 100 }, { "員工", 100 }, { "會員", 200 }, { "電話", 100 }, { "備註", 200 } },
            .actions = ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::appointment,
            .marking = RowMarking::SeparateRows,
            .listModePicks = true,
            .refuseEmptyExport = true });
    const QDate today = toDateTime(dbDateTime::current()).date();
    ui->fromDate->setDate(today);
    ui->toDate->setDate(today.addDays(7));
    ui->employee->addItem(QStringLiteral("所有"));
    runAction(this, [this] { employees = bookEmployees(); });
    for (const BookEmployee& each : employees)
        ui->employee->addItem(each.name);
    ui->member->SetCharCase(ecUpperCase);

    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refreshList(); }));
    connect(ui->fromDate, &QDateTimeEdit::dateChanged, this, guarded(this, [this] { refreshList(); }));
    connect(ui->toDate, &QDateTimeEdit::dateChanged, this, guarded(this, [this] { refreshList(); }));
    connect(ui->employee, &QComboBox::currentIndexChanged, this, guarded(this, [this] { refreshList(); }));
    ui->member->setOnKeyPress([this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        runAction(this, [this] { refreshList(); });
    });
    setWindowState(windowState() | Qt::WindowMaximized);
    runAction(this, [this] { refreshList(); });
}

TAppointmentListForm::~TAppointmentListForm() = default;

TDatePicker* TAppointmentListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TAppointmentListForm::toDate() const
{
    return ui->toDate;
}
QComboBox* TAppointmentListForm::employee() const
{
    return ui->employee;
}
TALEdit* TAppointmentListForm::member() const
{
    return ui->member;
}
TXiButton* TAppointmentListForm::searchButton() const
{
    return ui->searchButton;
}

void TAppointmentListForm::refreshList()
{
    const int chosen = ui->employee->currentIndex() - 1;
    const dbReference<Employee> employee
        = chosen >= 0 && chosen < int(employees.size()) ? employees[chosen].ref : dbReference<Employee>();
    dbCursor<Employee> employeeRecords;
    dbCursor<Member> members;
    listRecords<Appointment>(
        appointmentSearchQuery(ui->fromDate->date(), ui->toDate->date(), employee, ui->member->text()),
        [&](const Appointment& appointment) {
            return appointmentTexts(appointment, employeeRecords, members);
        });
    mainDatabase.commit();
}

PrintLayout TAppointmentListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.title = companyName;
    layout.subtitle2 = "員工: " + ui->employee->currentText();
    layout.landscape = columnsWiderThan(701);
    return layout;
}
