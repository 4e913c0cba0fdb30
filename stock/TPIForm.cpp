#include "stock/TPIForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "stock/Products.h"
#include "stock/TProductListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui_TPIForm.h"

#include <QTimer>
#include <cmath>

namespace {

// A typed quantity that fits the 4-byte fields once truncated; nothing for any other text. Its
// sign is for the save check to tell.
std::optional<double> typedQuantity(const QString& text)
{
    return typedDecimal(text, int4Lowest, int4Highest);
}

} // namespace

TPIForm::TPIForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPIForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->id->SetCharCase(ecUpperCase);
    ui->yesButton->setAction(ui->YesAction);
    ui->noButton->setAction(ui->NoAction);
    connect(ui->YesAction, &QAction::triggered, this, guarded(this, [this] { YesActionExecute(); }));
    connect(ui->NoAction, &QAction::triggered, this, &TPIForm::NoActionExecute);
    connect(ui->selectProductButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectProductButtonClick(); }));
    guardedOnEnter(this, ui->id, [this] { idEnter(); });
    guardedOnEnter(this, ui->ordered, [this] { orderedEnter(); });
    ui->quantity->setOnKeyDown([this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Up) {
            key = 0;
            ui->price->setFocus();
        }
    });
}

TPIForm::~TPIForm() = default;

void TPIForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A new line starts in the product picker.
    if (ui->selectProductButton->isVisibleTo(this))
        QTimer::singleShot(0, this, guarded(this, [this] { selectProductButtonClick(); }));
}

void TPIForm::setProduct(dbReference<Product> product)
{
    dbCursor<Product> stored;
    if (!stored.at(product))
        return;
    productRef = product;
    ui->id->setText(QString::fromUtf8(stored->id));
    ui->name->setText(QString::fromUtf8(stored->name));
    dbCursor<ProductUnit> unit;
    ui->unit->setText(unit.at(stored->unit) ? QString::fromUtf8(unit->name) : QString());
    showUnitPrice(ui->price, stored->purchasePrice);
}

void TPIForm::showLine(const PurchaseItem& line)
{
    setProduct(line.product);
    showUnitPrice(ui->price, line.price);
    ui->ordered->setText(formatMoney(line.ordered));
    ui->quantity->setText(formatMoney(line.quantity));
    ui->selectProductButton->hide();
    ui->id->setEnabled(false);
}

PurchaseEntry TPIForm::entry() const
{
    return { productRef, int(std::trunc(typedQuantity(ui->ordered->text()).value_or(0))),
        int(std::trunc(typedQuantity(ui->quantity->text()).value_or(0))),
        unitPriceIn(ui->price).value_or(0) };
}

void TPIForm::selectProductButtonClick()
{
    if (!productPicker || productPicker->exec() != mrOk)
        return;
    setProduct(dbReference<Product>(productPicker->chosenId()));
    ui->ordered->setFocus();
}

void TPIForm::idEnter()
{
    if (ui->id->text().isEmpty()) {
        selectProductButtonClick();
        return;
    }
    const dbReference<Product> product = recordNumbered<Product>(ui->id->text());
    if (product.isNull())
        return;
    setProduct(product);
    ui->ordered->setFocus();
}

void TPIForm::orderedEnter()
{
    ui->quantity->setText(ui->ordered->text());
    ui->quantity->setFocus();
    ui->quantity->selectAll();
}

void TPIForm::YesActionExecute()
{
    auto refuse = [this](const char* message, TALEdit* field) {
        infoBox(QString::fromUtf8(message), this);
        if (field) {
            field->selectAll();
            field->setFocus();
        }
    };
    if (productRef.isNull())
        return refuse("未選擇貨品", nullptr);
    if (ui->id->text().isEmpty())
        return refuse("貨號錯誤", nullptr);
    if (!unitPriceIn(ui->price))
        return refuse("單價必須是數值.", ui->price);
    // The sign and order checks look only at quantities that convert; the others are refused last.
    const double unknown = std::nan("");
    const double received = typedQuantity(ui->quantity->text()).value_or(unknown);
    const double ordered = typedQuantity(ui->ordered->text()).value_or(unknown);
    // Comparisons with an unknown quantity are false.
    if (received < 0)
        return refuse("存入數量必須是正數.", ui->quantity);
    if (ordered < 0)
        return refuse("採購數量必須是正數.", ui->ordered);
    if (ordered < received)
        return refuse("存入數量不能大過採購數量.", ui->quantity);
    if (std::isnan(received) || std::isnan(ordered))
        return refuse("數量必須是數值.", std::isnan(received) ? ui->quantity : ui->ordered);
    done(mrOk);
}

void TPIForm::NoActionExecute()
{
    done(mrCancel);
}
