#include "packages/TDiscountForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TDiscountForm.h"

#include <cmath>

namespace {

constexpr int64_t secondsPerDay = 86400;
constexpr int validDays = 365;

// The ratio field as stored: a percentage from 0 to 100, cut toward zero.
int1 ratioOf(const QString& text)
{
    const std::optional<double> ratio = typedPercent(text);
    if (!ratio)
        throw ConversionError(text);
    return int1(std::trunc(*ratio));
}

// The amount off, the points cost and the set price: from 0 to the highest amount.
double amountOf(const QString& text)
{
    const std::optional<double> amount = typedAmount(text);
    if (!amount)
        throw ConversionError(text);
    return *amount;
}

dbDateTime pickedDate(const QCheckBox* hasDate, const TDatePicker* picker)
{
    return hasDate->isChecked() ? toDbDateTime(picker->dateTime()) : dbDateTime(0);
}

void showDate(QCheckBox* hasDate, TDatePicker* picker, dbDateTime date)
{
    hasDate->setChecked(date.stamp != 0);
    if (date.stamp != 0)
        picker->setDateTime(toDateTime(date));
}

} // namespace

TDiscountForm::TDiscountForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TDiscountForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TDiscountForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TDiscountForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TDiscountForm::helpActionExecute);
    connect(ui->hasStartDate, &QCheckBox::toggled, ui->startDate, &QWidget::setVisible);
    connect(ui->hasEndDate, &QCheckBox::toggled, ui->endDate, &QWidget::setVisible);

    const QDate today = toDateTime(dbDateTime::current()).date();
    ui->startDate->setDateTime(QDateTime(today, QTime(0, 0)));
    dbDateTime end = toDbDateTime(QDateTime(today, QTime(0, 0)));
    setTimeOfDay(end, QStringLiteral("23:59"));
    end.stamp += validDays * secondsPerDay;
    ui->endDate->setDateTime(toDateTime(end));
    ui->name->setFocus();
}

TDiscountForm::~TDiscountForm() = default;

void TDiscountForm::showDiscount(const Discount& discount)
{
    ui->name->setText(QString::fromUtf8(discount.name));
    ui->company->setText(QString::fromUtf8(discount.company));
    ui->condition->setText(QString::fromUtf8(discount.condition));
    ui->remark->setPlainText(QString::fromUtf8(discount.remark));
    ui->fixed->setText(formatMoney(discount.fixed));
    ui->ratio->setText(formatMoney(discount.ratio));
    ui->markUse->setText(formatMoney(discount.markUse));
    ui->fixedPrice->setText(formatMoney(discount.fixedPrice));
    showDate(ui->hasStartDate, ui->startDate, discount.startDate);
    showDate(ui->hasEndDate, ui->endDate, discount.endDate);
    ui->oneOnly->setChecked(discount.oneOnly);
    ui->originalPrice->setChecked(discount.originalPrice);
}

void TDiscountForm::readDiscount(Discount& discount)
{
    discount.fixed = amountOf(ui->fixed->text());
    discount.ratio = ratioOf(ui->ratio->text());
    discount.markUse = amountOf(ui->markUse->text());
    discount.fixedPrice = amountOf(ui->fixedPrice->text());
    discount.name = buffer.add(ui->name->text().toUtf8().constData());
    discount.company = buffer.add(ui->company->text().toUtf8().constData());
    discount.condition = buffer.add(ui->condition->text().toUtf8().constData());
    discount.remark = buffer.add(ui->remark->toPlainText().toUtf8().constData());
    discount.startDate = pickedDate(ui->hasStartDate, ui->startDate);
    discount.endDate = pickedDate(ui->hasEndDate, ui->endDate);
    discount.oneOnly = ui->oneOnly->isChecked();
    discount.originalPrice = ui->originalPrice->isChecked();
}

TALEdit* TDiscountForm::wrongNumberField() const
{
    for (TALEdit* field : { ui->fixed, ui->ratio, ui->markUse, ui->fixedPrice }) {
        try {
            if (field == ui->ratio)
                ratioOf(field->text());
            else
                amountOf(field->text());
        } catch (const ConversionError&) {
            return field;
        }
    }
    return nullptr;
}

void TDiscountForm::saveActionExecute()
{
    if (ui->name->text().trimmed().isEmpty()) {
        infoBox(QStringLiteral("名稱錯誤."), this);
        ui->name->selectAll();
        ui->name->setFocus();
        return;
    }
    if (TALEdit* wrong = wrongNumberField()) {
        infoBox(QStringLiteral("數值錯誤."), this);
        wrong->selectAll();
        wrong->setFocus();
        return;
    }
    done(mrOk);
}

void TDiscountForm::cancelActionExecute()
{
    done(mrCancel);
}

void TDiscountForm::helpActionExecute()
{
    openHelpPage(HelpPage::other);
}
