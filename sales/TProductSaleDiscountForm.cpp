#include "sales/TProductSaleDiscountForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui_TProductSaleDiscountForm.h"

namespace {

// A line may hold 1 to this many units: the quantity of a line is kept in one byte elsewhere.
constexpr int largestLineQuantity = 127;

} // namespace

TProductSaleDiscountForm::TProductSaleDiscountForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TProductSaleDiscountForm>())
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
    const QString& listPrice, const QString& unitPrice, const QString& amount)
{
    ui->name->setText(name);
    ui->quantity->setText(quantity);
    ui->price->setText(listPrice);
    ui->discountPrice->setText(unitPrice);
    ui->amount->setText(amount);
}

void TProductSaleDiscountForm::recalculate()
{
    const double discount = parseRealText(ui->discount->text());
    const double price = parseRealText(ui->price->text());
    ui->discountPrice->setText(formatDecimals((100 - discount) * price * 0.01, 0));
    const int quantity = parseIntText(ui->quantity->text());
    ui->amount->setText(formatDecimals(quantity * parseRealText(ui->discountPrice->text()), 0));
}

void TProductSaleDiscountForm::discountButtonClick(int percent)
{
    ui->discount->setText(QString::number(percent));
    recalculate();
}

void TProductSaleDiscountForm::saveActionExecute()
{
    int quantity = 0;
    try {
        recalculate();
        quantity = parseIntText(ui->quantity->text());
        savedDiscountPrice = parseRealText(ui->discountPrice->text());
        savedAmount = parseRealText(ui->amount->text());
    } catch (const ConversionError&) {
        infoBox(QStringLiteral("數值錯誤."), this);
        return;
    }
    // A line of no units or of fewer than none would divide by zero or take stock back.
    if (quantity < 1) {
        infoBox(QStringLiteral("數值錯誤."), this);
        return;
    }
    if (quantity > largestLineQuantity) {
        infoBox(QStringLiteral("數量不能多個127."), this);
        return;
    }
    savedQuantity = quantity;
    done(mrOk);
}

void TProductSaleDiscountForm::cancelActionExecute()
{
    done(mrCancel);
}
