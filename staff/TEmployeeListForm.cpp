#include "staff/TEmployeeListForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "staff/Employees.h"
#include "staff/TEmployeeForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TEmployeeListForm.h"

#include <QShowEvent>

namespace {

QStringList employeeRow(const Employee& employee)
{
    return { QString::fromUtf8(employee.id), QString::fromUtf8(employee.name),
        QString::fromUtf8(employee.telephone) };
}

} // namespace

TEmployeeListForm::TEmployeeListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TEmployeeListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "編號", 60 }, { "名稱", 300 }, { "電話", 200 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::employee,
            .widthType = widthType });
    ui->id->SetCharCase(ecUpperCase);
    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refreshList(); }));
    for (TALEdit* box : { ui->id, ui->name }) {
        box->setOnKeyPress([this](QChar& key) {
            if (key != QChar(13))
                return;
            key = QChar();
            runAction(this, [this] { refreshList(); });
        });
    }
}

TEmployeeListForm::~TEmployeeListForm() = default;

TALEdit* TEmployeeListForm::id() const
{
    return ui->id;
}
TALEdit* TEmployeeListForm::name() const
{
    return ui->name;
}
TXiButton* TEmployeeListForm::searchButton() const
{
    return ui->searchButton;
}

void TEmployeeListForm::showEvent(QShowEvent* event)
{
    TListBaseForm::showEvent(event);
    if (!event->spontaneous())
        runAction(this, [this] { refreshList(); });
}

void TEmployeeListForm::refreshList()
{
    listRecords<Employee>(employeeListQuery(ui->id->text(), ui->name->text(), roleFilter), employeeRow);
}

void TEmployeeListForm::insertRecord()
{
    TEmployeeForm dialog(this);
    dialog.id()->setText(nextEmployeeNumber());
    runRecordDialog(dialog, [&] {
        if (employeeNumberTaken(dialog.id()->text().toStdString())) {
            infoBox(QStringLiteral("編號已存在"), this);
            return false;
        }
        Employee employee;
        dialog.readEmployee(employee);
        dialog.storeCommissions(insert(employee));
        refreshList();
        return true;
    });
}

void TEmployeeListForm::updateRecord(int row, oid_t id)
{
    TEmployeeForm dialog(this);
    dialog.employeeRef = dbReference<Employee>(id);
    {
        dbCursor<Employee> employee;
        const Employee* stored = employee.at(dialog.employeeRef);
        if (!stored)
            return;
        dialog.showEmployee(*stored);
    }
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        if (employeeNumberTaken(dialog.id()->text().toStdString(), dialog.employeeRef)) {
            infoBox(QStringLiteral("編號已存在"), this);
            return false;
        }
        dbCursor<Employee> employee(dbCursorForUpdate);
        Employee* stored = employee.at(dialog.employeeRef);
        if (!stored)
            return true;
        dialog.readEmployee(*stored);
        employee.update();
        dialog.storeCommissions(dialog.employeeRef);
        setRowTexts(row, employeeRow(*stored));
        return true;
    });
}

QString TEmployeeListForm::deleteQuestion(int, oid_t id)
{
    dbCursor<Employee> employee;
    const Employee* stored = employee.at(dbReference<Employee>(id));
    return "刪除員工編號 '" + (stored ? QString::fromUtf8(stored->id) : QString()) + "' 嗎?";
}

bool TEmployeeListForm::deleteRecord(int, oid_t id)
{
    const dbReference<Employee> ref(id);
    if (!accepted(employeeDeleteRefusal(ref)))
        return false;
    removeEmployee(ref);
    return true;
}

PrintLayout TEmployeeListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.commitFirst = true;
    return layout;
}

dbReference<Employee> pickEmployee(QWidget* owner, uint8_t roleFilter)
{
    TEmployeeListForm list(owner);
    list.roleFilter = roleFilter;
    list.actionPanel->hide();
    if (list.exec() != mrOk)
        return {};
    return dbReference<Employee>(list.chosenId());
}
