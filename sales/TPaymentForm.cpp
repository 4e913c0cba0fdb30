#include "sales/TPaymentForm.h"

#include "controls/ModalResult.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui_TPaymentForm.h"

#include <limits>
#include <optional>

namespace {

// The fixed fee is a 16-bit field and never negative.
std::optional<int2> fixedFee(const QString& text)
{
    const std::optional<int64_t> fee = typedInteger(text, 0, std::numeric_limits<int2>::max());
    return fee ? std::optional<int2>(int2(*fee)) : std::nullopt;
}

} // namespace

TPaymentForm::TPaymentForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPaymentForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TPaymentForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TPaymentForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TPaymentForm::helpActionExecute);
    ui->method->setFocus();
}

TPaymentForm::~TPaymentForm() = default;

TALEdit* TPaymentForm::method() const
{
    return ui->method;
}
TALEdit* TPaymentForm::fixed() const
{
    return ui->fixed;
}
TALEdit* TPaymentForm::ratio() const
{
    return ui->ratio;
}

void TPaymentForm::showPayment(const Payment& payment)
{
    ui->method->setText(QString::fromUtf8(payment.method));
    ui->fixed->setText(QString::number(payment.fixed));
    showRate(ui->ratio, payment.ratio);
}

void TPaymentForm::readPayment(Payment& payment)
{
    payment.method = texts.add(ui->method->text().toUtf8().constData());
    payment.fixed = fixedFee(ui->fixed->text()).value_or(0);
    payment.ratio = rateIn(ui->ratio, percentHighest).value_or(0);
}

void TPaymentForm::saveActionExecute()
{
    if (ui->method->text().trimmed().isEmpty()) {
        infoBox(QStringLiteral("請輸入付款方式."), this);
        return;
    }
    // A fixed fee from 0 and a percentage from 0 to 100: no fee is negative or infinite.
    for (auto [field, valid] : { std::pair { ui->fixed, fixedFee(ui->fixed->text()).has_value() },
             std::pair { ui->ratio, rateIn(ui->ratio, percentHighest).has_value() } })
        if (!valid) {
            infoBox(QStringLiteral("數值錯誤."), this);
            field->selectAll();
            field->setFocus();
            return;
        }
    done(mrOk);
}

void TPaymentForm::cancelActionExecute()
{
    done(mrCancel);
}

void TPaymentForm::helpActionExecute()
{
    openHelpPage(HelpPage::other);
}
