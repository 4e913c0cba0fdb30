#include "sales/TProductSaleDiscountForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui_TProductSaleDiscountForm.h"

#include <algorithm>
#include <cmath>

namespace {

// A line may hold 1 to this many units: the quantity of a line is kept in one byte elsewhere.
constexpr int largestLineQuantity = 127;

} // namespace

TProductSaleDiscountForm::TProductSaleDiscountForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TProductSaleDiscountForm>())
    , highestAmount(amountHighest)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, guarded(this, [this] { saveActionExecute(); }));
    connect(ui->cancelAction, &QAction::triggered, this, &TProductSaleDiscountForm::cancelActionExecute);

    const std::pair<TXiButton*, int> quickButtons[] = { { ui->discount10Button, 10 },
        { ui->discount20Button, 20 }, { ui->discount30Button, 30 }, { ui->discount40Button, 40 } };
    for (auto [button, percent] : quickButtons)
        connect(button, &QAbstractButton::clicked, this,
            guarded(this, [this, percent] { discountButtonClick(percent); }));

    // Enter in any box moves on and recalculates.
    for (TALEdit* box : { ui->name, ui->quantity, ui->price, ui->discount, ui->discountPrice, ui->amount })
        guardedOnEnter(this, box, [this] {
            focusNextChild();
            recalculate();
        });
}

TProductSaleDiscountForm::~TProductSaleDiscountForm() = default;

void TProductSaleDiscountForm::showLine(const QString& name, const QString& quantity,
    const QString& listPrice, const QString& unitPrice, const QString& amount, double highestAmount)
{
    this->highestAmount = highestAmount;
    ui->name->setText(name);
    ui->quantity->setText(quantity);
    ui->price->setText(listPrice);
    ui->discountPrice->setText(unitPrice);
    ui->amount->setText(amount);
}

std::optional<TProductSaleDiscountForm::Line> TProductSaleDiscountForm::typedLine()
{
    // The boxes take thousands separators, as the line's texts may carry them.
    const std::optional<int64_t> quantity
        = typedInteger(ui->quantity->text(), int4Lowest, int4Highest, Grouping::Thousands);
    // A line of no units or of fewer than none would divide by zero or take stock back.
    if (!quantity || *quantity < 1) {
        refuse(QStringLiteral("數值錯誤."), ui->quantity);
        return std::nullopt;
    }
    if (*quantity > largestLineQuantity) {
        refuse(QStringLiteral("數量不能多個127."), ui->quantity);
        return std::nullopt;
    }
    const std::optional<double> price
        = typedDecimal(ui->price->text(), 0, amountHighest, Grouping::Thousands);
    if (!price) {
        refuse(QStringLiteral("數值錯誤."), ui->price);
        return std::nullopt;
    }
    // At most 100 % off: a line is free at the most, never a refund.
    const std::optional<double> discount
        = typedDecimal(ui->discount->text(), 0, percentHighest, Grouping::Thousands);
    if (!discount) {
        refuse(QStringLiteral("數值錯誤."), ui->discount);
        return std::nullopt;
    }
    // Rounded half up to a whole number, but never up past the money bound.
    const double discountPrice = std::min(
        parseRealText(formatDecimals((100 - *discount) * *price * 0.01, 0)), std::floor(amountHighest));
    const double amount = *quantity * discountPrice;
    if (!amountWithin(amount, highestAmount)) {
        refuse(QStringLiteral("數值錯誤."), ui->quantity);
        return std::nullopt;
    }
    return Line { int(*quantity), discountPrice, amount };
}

void TProductSaleDiscountForm::recalculate()
{
    if (const std::optional<Line> line = typedLine())
        showPrices(*line);
}

void TProductSaleDiscountForm::showPrices(const Line& line)
{
    ui->discountPrice->setText(formatDecimals(line.discountPrice, 0));
    ui->amount->setText(formatDecimals(line.amount, 0));
}

void TProductSaleDiscountForm::discountButtonClick(int percent)
{
    ui->discount->setText(QString::number(percent));
    recalculate();
}

void TProductSaleDiscountForm::saveActionExecute()
{
    const std::optional<Line> line = typedLine();
    if (!line)
        return;
    showPrices(*line);
    savedQuantity = line->quantity;
    savedDiscountPrice = line->discountPrice;
    savedAmount = line->amount;
    done(mrOk);
}

void TProductSaleDiscountForm::cancelActionExecute()
{
    done(mrCancel);
}

void TProductSaleDiscountForm::refuse(const QString& message, QLineEdit* field)
{
    infoBox(message, this);
    field->selectAll();
    field->setFocus();
}
