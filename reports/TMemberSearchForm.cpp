#include "reports/TMemberSearchForm.h"

#include "data/Dates.h"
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
    auto refused = [this](TALEdit* box, const QString& message) {
        infoBox(message, this);
        box->selectAll();
        box->setFocus();
    };
    if (!ui->month->text().trimmed().isEmpty() && !typedBirthMonth(ui->month->text()))
        return refused(ui->month, QStringLiteral("月份錯誤."));
    if (!ui->year->text().trimmed().isEmpty() && !typedBirthYear(ui->year->text()))
        return refused(ui->year, QStringLiteral("年份錯誤."));
    accept();
}

void TMemberSearchForm::cancelActionExecute()
{
    reject();
}
