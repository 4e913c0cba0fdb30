#include "members/TRenewForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "data/dbCursor.h"
#include "members/Members.h"
#include "members/PointsRule.h"
#include "ui_TRenewForm.h"

TRenewForm::TRenewForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TRenewForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    connect(ui->saveAction, &QAction::triggered, this, &TRenewForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TRenewForm::cancelActionExecute);
    ui->member->setOnKeyPress([this](QChar& key) { memberKeyPress(key); });
    ui->transDate->setDateTime(toDateTime(firstOfNextMonth(dbDateTime::current())));
}

TRenewForm::~TRenewForm() = default;

void TRenewForm::prepareRenewal(dbReference<Member> member)
{
    memberRef = member;
    dbCursor<Member> members;
    const Member* shown = members.at(member);
    if (!shown)
        return;
    ui->member->setText(QString::fromUtf8(shown->id));
    ui->remark->setPlainText(QString::fromUtf8(shown->remark));
    ui->mark->setText(QString::number(shown->mark, 'g', 15));
    ui->renewDate->setDateTime(
        shown->renewDate.isValid() ? toDateTime(shown->renewDate) : ui->renewDate->minimumDateTime());
    ui->totalMark->setText(formatMoney(oneYearPoints(member, dbDateTime::current())));
}

bool TRenewForm::vipChosen() const
{
    return ui->vip->isChecked();
}

dbDateTime TRenewForm::newRenewDate() const
{
    return toDbDateTime(ui->transDate->dateTime());
}

void TRenewForm::saveActionExecute()
{
    done(mrOk);
}

void TRenewForm::cancelActionExecute()
{
    done(mrCancel);
}

void TRenewForm::memberKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    focusNextChild();
}

TALEdit* TRenewForm::member() const { return ui->member; }
TDatePicker* TRenewForm::renewDate() const { return ui->renewDate; }
TDatePicker* TRenewForm::transDate() const { return ui->transDate; }
TALEdit* TRenewForm::mark() const { return ui->mark; }
TALEdit* TRenewForm::totalMark() const { return ui->totalMark; }
QCheckBox* TRenewForm::vip() const { return ui->vip; }
QPlainTextEdit* TRenewForm::remark() const { return ui->remark; }
