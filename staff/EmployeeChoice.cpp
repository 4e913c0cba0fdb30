#include "staff/EmployeeChoice.h"

#include "controls/ALEdit.h"
#include "data/dbCursor.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <utility>

EmployeeChoice::EmployeeChoice(QWidget* window, TALEdit* id, TALEdit* name, Picker pick)
    : window(window)
    , id(id)
    , name(name)
    , picker(std::move(pick))
{
}

void EmployeeChoice::connect(QAbstractButton* pickButton, const std::function<void()>& chosen)
{
    guardedOnEnter(window, id, [this, chosen] {
        if (lookUp())
            chosen();
    });
    QObject::connect(pickButton, &QAbstractButton::clicked, window, guarded(window, [this, chosen] {
        if (pick())
            chosen();
    }));
}

bool EmployeeChoice::lookUp()
{
    const QString number = id->text();
    show({});
    if (number.isEmpty())
        return false;
    dbQuery query;
    query = "id=", number;
    dbCursor<Employee> employees;
    if (employees.select(query) == 0) {
        infoBox(QStringLiteral("找不到員工編號."), window);
        return false;
    }
    show(employees.currentId());
    return true;
}

bool EmployeeChoice::pick()
{
    show(picker());
    return !chosen.isNull();
}

void EmployeeChoice::show(dbReference<Employee> employee)
{
    dbCursor<Employee> employees;
    const Employee* record = employees.at(employee);
    chosen = record ? employee : dbReference<Employee>();
    id->setText(record ? QString::fromUtf8(record->id) : QString());
    name->setText(record ? QString::fromUtf8(record->name) : QString());
}
