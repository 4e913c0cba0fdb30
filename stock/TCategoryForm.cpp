#include "stock/TCategoryForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "ui/Dialogs.h"
#include "ui_TCategoryForm.h"
#include "ui_TPaymentCategoryForm.h"

namespace {

// Both dialogs refuse a blank name the same way; true when the name may be saved.
bool nameTyped(TALEdit* name, QWidget* owner)
{
    if (!name->text().trimmed().isEmpty())
        return true;
    infoBox(QStringLiteral("請先輸入資料."), owner);
    name->setFocus();
    return false;
}

} // namespace

TCategoryForm::TCategoryForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TCategoryForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->initString->SetCharCase(ecUpperCase);
    connect(ui->uSave, &QAbstractButton::clicked, this, &TCategoryForm::uSaveClick);
    connect(ui->uClose, &QAbstractButton::clicked, this, [this] { done(mrCancel); });
}

TCategoryForm::~TCategoryForm() = default;

void TCategoryForm::showCategory(const SupplierCategory& category)
{
    ui->name->setText(QString::fromUtf8(category.name));
    ui->initString->setText(QString::fromUtf8(category.initString));
    ui->count->setText(QString::number(category.count));
}

void TCategoryForm::readCategory(SupplierCategory& category)
{
    category.name = buffer.add(ui->name->text().toUtf8().constData());
    category.initString = buffer.add(ui->initString->text().toUtf8().constData());
    category.count = parsePlainInt(ui->count->text());
}

QString TCategoryForm::categoryName() const
{
    return ui->name->text();
}

void TCategoryForm::uSaveClick()
{
    if (!nameTyped(ui->name, this))
        return;
    try {
        parsePlainInt(ui->count->text());
    } catch (const ConversionError&) {
        infoBox(QStringLiteral("數值錯誤."), this);
        ui->count->setFocus();
        return;
    }
    done(mrOk);
}

TPaymentCategoryForm::TPaymentCategoryForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPaymentCategoryForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->uSave, &QAbstractButton::clicked, this, &TPaymentCategoryForm::uSaveClick);
    connect(ui->uClose, &QAbstractButton::clicked, this, [this] { done(mrCancel); });
}

TPaymentCategoryForm::~TPaymentCategoryForm() = default;

void TPaymentCategoryForm::showCategory(const PurchaseOrderCategory& category)
{
    ui->name->setText(QString::fromUtf8(category.name));
    ui->payMethod->setText(QString::fromUtf8(category.payMethod));
    ui->cash->setChecked(category.cash);
}

void TPaymentCategoryForm::readCategory(PurchaseOrderCategory& category)
{
    category.name = buffer.add(ui->name->text().toUtf8().constData());
    category.payMethod = buffer.add(ui->payMethod->text().toUtf8().constData());
    category.cash = ui->cash->isChecked();
}

QString TPaymentCategoryForm::categoryName() const
{
    return ui->name->text();
}

void TPaymentCategoryForm::uSaveClick()
{
    if (nameTyped(ui->name, this))
        done(mrOk);
}
