#include "reports/TMemberSearchForm.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "ui/Dialogs.h"
#include "ui_TMemberSearchForm.h"

TMemberSearchForm::TMemberSearchForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TMemberSearchForm>())
{
    ui->setupUi(this);
    ui->uSave->setAction(ui->saveAction);
    ui->uCancel->setAction(ui->cancelAction);
    connect(ui->saveAction, &QAction::triggered, this, &TMemberSearchForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TMemberSearchForm::cancelActionExecute);
    // Enter in the month or the year moves on to the next field.
    for (TALEdit* field : { ui->month, ui->year })
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    dbDateTime dayEnd = dbDateTime::current();
    setTimeOfDay(dayEnd, QStringLiteral("23:59"));
    ui->toDate->setDateTime(toDateTime(dayEnd));
    ui->fromDate->setDateTime(toDateTime(validityCutOff(dayEnd)));
}

TMemberSearchForm::~TMemberSearchForm() = default;

MemberFilter TMemberSearchForm::filter() const
{
    MemberFilter filter;
    filter.month = ui->month->text();
    filter.year = ui->year->text();
    filter.sex = ui->sex->currentIndex() - 1;
    filter.sexText = ui->sex->currentText();
    filter.validOnly = ui->validMember->isChecked();
    filter.vipOnly = ui->vipMember->isChecked();
    filter.joinedInRange = ui->applyDate->isChecked();
    filter.joinedFrom = toDbDateTime(ui->fromDate->dateTime());
    filter.joinedTo = toDbDateTime(ui->toDate->dateTime());
    return filter;
}

void TMemberSearchForm::saveActionExecute()
{
    if (!ui->month->text().trimmed().isEmpty() && !typedWhole(ui->month->text(), 0, 12)) {
        infoBox(QStringLiteral("月份錯誤."), this);
        return;
    }
    if (!ui->year->text().trimmed().isEmpty() && !typedWhole(ui->year->text(), 0, 2200)) {
        infoBox(QStringLiteral("年份錯誤."), this);
        return;
    }
    accept();
}

void TMemberSearchForm::cancelActionExecute()
{
    reject();
}
