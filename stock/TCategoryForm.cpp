#include "stock/TCategoryForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "stock/Suppliers.h"
#include "ui/Dialogs.h"
#include "ui_TCategoryForm.h"
#include "ui_TPaymentCategoryForm.h"

#include <QComboBox>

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
    const std::optional<int4> count = typedCount();
    if (!count)
        throw ConversionError(ui->count->text());
    category.count = *count;
}

QString TCategoryForm::categoryName() const
{
    return ui->name->text();
}

void TCategoryForm::uSaveClick()
{
    if (!nameTyped(ui->name, this))
        return;
    if (!typedCount()) {
        infoBox(QStringLiteral("數值錯誤."), this);
        ui->count->selectAll();
        ui->count->setFocus();
        return;
    }
    done(mrOk);
}

std::optional<int4> TCategoryForm::typedCount() const
{
    const std::optional<int64_t> count = typedInteger(ui->count->text(), 0, int4Highest);
    return count ? std::optional<int4>(int4(*count)) : std::nullopt;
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

// What the dialog of each kind of category is.
namespace {

template <class Kind> struct CategoryDialog;
template <> struct CategoryDialog<SupplierCategory> {
    using type = TCategoryForm;
};
template <> struct CategoryDialog<PurchaseOrderCategory> {
    using type = TPaymentCategoryForm;
};

} // namespace

template <class Kind> void fillCategoryBox(QComboBox* box, QList<dbReference<Kind>>& refs)
{
    const QSignalBlocker quiet(box);
    box->clear();
    refs.clear();
    dbCursor<Kind> records;
    if (records.select() > 0)
        do {
            box->addItem(QString::fromUtf8(records->name));
            refs.append(records.currentId());
        } while (records.gotoNext());
    box->setCurrentIndex(-1);
}

template <class Kind> bool addCategoryToBox(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner)
{
    typename CategoryDialog<Kind>::type dialog(owner);
    while (dialog.exec() == mrOk) {
        if (categoryNameTaken<Kind>(dialog.categoryName())) {
            infoBox(QStringLiteral("這類別已存在."), owner);
            continue;
        }
        Kind category;
        dialog.readCategory(category);
        const dbReference<Kind> added = insert(category);
        fillCategoryBox(box, refs);
        box->setCurrentIndex(int(refs.indexOf(added)));
        box->setFocus();
        return true;
    }
    return false;
}

template <class Kind> bool editCategoryInBox(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner)
{
    const int at = box->currentIndex();
    if (at < 0) {
        infoBox(QStringLiteral("請先選擇要更改的類別."), owner);
        return false;
    }
    typename CategoryDialog<Kind>::type dialog(owner);
    {
        dbCursor<Kind> stored;
        if (!stored.at(refs[at]))
            throw dbException(0, "要更改的類別已不存在.");
        dialog.showCategory(*stored.get());
    }
    while (dialog.exec() == mrOk) {
        if (categoryNameTaken<Kind>(dialog.categoryName(), refs[at])) {
            infoBox(QStringLiteral("這類別已存在."), owner);
            continue;
        }
        dbCursor<Kind> stored(dbCursorForUpdate);
        if (!stored.at(refs[at]))
            throw dbException(0, "要更改的類別已不存在.");
        dialog.readCategory(*stored.get());
        stored.update();
        fillCategoryBox(box, refs);
        box->setCurrentIndex(at);
        return true;
    }
    return false;
}

template <class Kind>
CategoryDeletion deleteCategoryFromBox(
    QComboBox* box, QList<dbReference<Kind>>& refs, QString (*remove)(dbReference<Kind>), QWidget* owner)
{
    const int at = box->currentIndex();
    if (at < 0) {
        infoBox(QStringLiteral("請先選擇要刪除的類別."), owner);
        return CategoryDeletion::Stopped;
    }
    CategoryDeletion result = CategoryDeletion::Declined;
    if (confirmBox(QStringLiteral("刪除這個類別?"), owner)) {
        const QString refusal = remove(refs[at]);
        if (!refusal.isEmpty()) {
            infoBox(refusal, owner);
            return CategoryDeletion::Stopped;
        }
        result = CategoryDeletion::Removed;
    }
    fillCategoryBox(box, refs);
    box->setCurrentIndex(refs.isEmpty() ? -1 : 0);
    return result;
}

template void fillCategoryBox(QComboBox*, QList<dbReference<SupplierCategory>>&);
template void fillCategoryBox(QComboBox*, QList<dbReference<PurchaseOrderCategory>>&);
template bool addCategoryToBox(QComboBox*, QList<dbReference<SupplierCategory>>&, QWidget*);
template bool addCategoryToBox(QComboBox*, QList<dbReference<PurchaseOrderCategory>>&, QWidget*);
template bool editCategoryInBox(QComboBox*, QList<dbReference<SupplierCategory>>&, QWidget*);
template bool editCategoryInBox(QComboBox*, QList<dbReference<PurchaseOrderCategory>>&, QWidget*);
template CategoryDeletion deleteCategoryFromBox(
    QComboBox*, QList<dbReference<SupplierCategory>>&, QString (*)(dbReference<SupplierCategory>), QWidget*);
template CategoryDeletion deleteCategoryFromBox(QComboBox*, QList<dbReference<PurchaseOrderCategory>>&,
    QString (*)(dbReference<PurchaseOrderCategory>), QWidget*);
