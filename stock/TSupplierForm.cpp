#include "stock/TSupplierForm.h"

#include "controls/ModalResult.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/ShellOpen.h"
#include "stock/Suppliers.h"
#include "stock/TCategoryForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TSupplierForm.h"

#include <QComboBox>
#include <QKeyEvent>

namespace {

// What the dialog of each kind of category is.
template <class Kind> struct CategoryDialog;
template <> struct CategoryDialog<SupplierCategory> {
    using type = TCategoryForm;
};
template <> struct CategoryDialog<PurchaseOrderCategory> {
    using type = TPaymentCategoryForm;
};

template <class Kind> void fillCategories(QComboBox* box, QList<dbReference<Kind>>& refs)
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

// Each of the three returns true when it changed a category.
template <class Kind> bool addCategory(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner)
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
        fillCategories(box, refs);
        box->setCurrentIndex(int(refs.indexOf(added)));
        box->setFocus();
        return true;
    }
    return false;
}

template <class Kind> bool editCategory(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner)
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
            throw dbException(0, "the category to change is gone");
        dialog.showCategory(*stored.get());
    }
    while (dialog.exec() == mrOk) {
        if (categoryNameTaken<Kind>(dialog.categoryName(), refs[at])) {
            infoBox(QStringLiteral("這類別已存在."), owner);
            continue;
        }
        dbCursor<Kind> stored(dbCursorForUpdate);
        if (!stored.at(refs[at]))
            throw dbException(0, "the category to change is gone");
        dialog.readCategory(*stored.get());
        stored.update();
        fillCategories(box, refs);
        box->setCurrentIndex(at);
        return true;
    }
    return false;
}

enum class Deletion { Stopped, Declined, Removed };

template <class Kind>
Deletion deleteCategory(
    QComboBox* box, QList<dbReference<Kind>>& refs, QString (*remove)(dbReference<Kind>), QWidget* owner)
{
    const int at = box->currentIndex();
    if (at < 0) {
        infoBox(QStringLiteral("請先選擇要刪除的類別."), owner);
        return Deletion::Stopped;
    }
    Deletion result = Deletion::Declined;
    if (confirmBox(QStringLiteral("刪除這個類別?"), owner)) {
        const QString refusal = remove(refs[at]);
        if (!refusal.isEmpty()) {
            infoBox(refusal, owner);
            return Deletion::Stopped;
        }
        result = Deletion::Removed;
    }
    fillCategories(box, refs);
    box->setCurrentIndex(refs.isEmpty() ? -1 : 0);
    return result;
}

} // namespace

TSupplierForm::TSupplierForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TSupplierForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->id->SetCharCase(ecUpperCase);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TSupplierForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TSupplierForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TSupplierForm::helpActionExecute);
    connect(ui->category, &QComboBox::activated, this, guarded(this, [this] { categoryChange(); }));
    connect(ui->poCategory, &QComboBox::activated, this, guarded(this, [this] { categoryChange(); }));
    const std::pair<QAbstractButton*, void (TSupplierForm::*)()> categoryButtons[] = {
        { ui->addCat, &TSupplierForm::addCatClick },
        { ui->editCat, &TSupplierForm::editCatClick },
        { ui->deleteCat, &TSupplierForm::deleteCatClick },
        { ui->poCategoryInsertButton, &TSupplierForm::poCategoryInsertButtonClick },
        { ui->poCategoryUpdateButton, &TSupplierForm::poCategoryUpdateButtonClick },
        { ui->poCategoryDeleteButton, &TSupplierForm::poCategoryDeleteButtonClick },
    };
    for (const auto& [button, click] : categoryButtons)
        connect(button, &QAbstractButton::clicked, this,
            [this, click = click] { runCategoryButton([this, click] { (this->*click)(); }); });
    connect(ui->mailButton, &QAbstractButton::clicked, this, &TSupplierForm::mailButtonClick);
    connect(ui->websiteButton, &QAbstractButton::clicked, this, &TSupplierForm::websiteButtonClick);
    // Enter moves on from the lists and the check box as it does from the fields.
    for (QWidget* widget : { static_cast<QWidget*>(ui->category), static_cast<QWidget*>(ui->poCategory),
             static_cast<QWidget*>(ui->removed) })
        widget->installEventFilter(this);

    fillCategories(ui->category, categoryRefs);
    fillCategories(ui->poCategory, poCategoryRefs);
}

TSupplierForm::~TSupplierForm() = default;

bool TSupplierForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSupplierForm::runCategoryButton(const std::function<void()>& button)
{
    // The lists could show categories the rollback took away: the dialog cannot go on.
    if (!runAction(this, button))
        done(mrCancel);
}

void TSupplierForm::showSupplier(dbReference<Supplier> supplier)
{
    dbCursor<Supplier> stored;
    if (!stored.at(supplier))
        throw dbException(0, "the supplier to show is gone");
    ui->category->setCurrentIndex(int(categoryRefs.indexOf(stored->category)));
    ui->id->setText(QString::fromUtf8(stored->id));
    ui->name->setText(QString::fromUtf8(stored->name));
    ui->address1->setText(QString::fromUtf8(stored->address1));
    ui->address2->setText(QString::fromUtf8(stored->address2));
    ui->address3->setText(QString::fromUtf8(stored->address3));
    ui->address4->setText(QString::fromUtf8(stored->address4));
    ui->telephone->setText(QString::fromUtf8(stored->telephone));
    ui->fax->setText(QString::fromUtf8(stored->fax));
    ui->person->setText(QString::fromUtf8(stored->person));
    ui->email->setText(QString::fromUtf8(stored->email));
    ui->website->setText(QString::fromUtf8(stored->website));
    ui->remark->setPlainText(QString::fromUtf8(stored->remark));
    ui->removed->setChecked(stored->removed);
    ui->poCategory->setCurrentIndex(int(poCategoryRefs.indexOf(stored->poCategory)));
    editedSupplier = supplier;
}

bool TSupplierForm::readSupplier(Supplier& supplier)
{
    const int at = ui->category->currentIndex();
    if (at < 0 || at >= categoryRefs.size()) {
        infoBox(QStringLiteral("類別錯誤"), this);
        return false;
    }
    if (ui->name->text().trimmed().isEmpty()) {
        infoBox(QStringLiteral("名稱錯誤"), this);
        return false;
    }
    if (ui->id->text().trimmed().isEmpty()) {
        infoBox(QStringLiteral("供應商錯誤"), this);
        return false;
    }
    auto text = [this](const QString& typed) { return buffer.add(typed.toUtf8().constData()); };
    supplier.category = categoryRefs[at];
    supplier.id = text(ui->id->text());
    supplier.name = text(ui->name->text());
    supplier.address1 = text(ui->address1->text());
    supplier.address2 = text(ui->address2->text());
    supplier.address3 = text(ui->address3->text());
    supplier.address4 = text(ui->address4->text());
    supplier.person = text(ui->person->text());
    supplier.telephone = text(ui->telephone->text());
    supplier.fax = text(ui->fax->text());
    supplier.email = text(ui->email->text());
    supplier.website = text(ui->website->text());
    supplier.remark = text(ui->remark->toPlainText());
    supplier.removed = ui->removed->isChecked();
    supplier.poCategory = poCategoryRefs.value(ui->poCategory->currentIndex());
    return true;
}

dbReference<Supplier> TSupplierForm::addSupplier()
{
    if (supplierNumberTaken(supplierNumber())) {
        infoBox(QStringLiteral("供應商編號已存在"), this);
        return {};
    }
    Supplier supplier;
    if (!readSupplier(supplier))
        return {};
    return insertSupplier(supplier);
}

QString TSupplierForm::supplierNumber() const
{
    return ui->id->text();
}

QStringList TSupplierForm::categoryNames() const
{
    QStringList names;
    for (int i = 0; i < ui->category->count(); ++i)
        names << ui->category->itemText(i);
    return names;
}

int TSupplierForm::categoryPosition() const
{
    return ui->category->currentIndex();
}

void TSupplierForm::chooseCategory(int position)
{
    ui->category->setCurrentIndex(position);
    categoryChange();
}

void TSupplierForm::categoryChange()
{
    const int at = ui->category->currentIndex();
    if (editedSupplier.isNull() && at >= 0)
        ui->id->setText(proposedSupplierNumber(categoryRefs.value(at)));
}

void TSupplierForm::addCatClick()
{
    if (!addCategory(ui->category, categoryRefs, this))
        return;
    categoriesChanged = true;
    categoryChange();
}

void TSupplierForm::editCatClick()
{
    if (ui->category->currentIndex() < 0) {
        infoBox(QStringLiteral("請先選擇要更改的類別."), this);
        return;
    }
    categoriesChanged |= editCategory(ui->category, categoryRefs, this);
    categoryChange();
}

void TSupplierForm::deleteCatClick()
{
    const Deletion deletion = deleteCategory(ui->category, categoryRefs, &deleteSupplierCategory, this);
    if (deletion == Deletion::Stopped)
        return;
    categoriesChanged |= deletion == Deletion::Removed;
    categoryChange();
}

void TSupplierForm::poCategoryInsertButtonClick()
{
    poCategoriesChanged |= addCategory(ui->poCategory, poCategoryRefs, this);
}

void TSupplierForm::poCategoryUpdateButtonClick()
{
    poCategoriesChanged |= editCategory(ui->poCategory, poCategoryRefs, this);
}

void TSupplierForm::poCategoryDeleteButtonClick()
{
    poCategoriesChanged |= deleteCategory(ui->poCategory, poCategoryRefs, &deletePurchaseOrderCategory, this)
        == Deletion::Removed;
}

void TSupplierForm::mailButtonClick()
{
    // The address goes over percent-encoded, so that a stored text cannot add fields to the mail.
    if (ui->email->text().contains(QLatin1Char('@')))
        openEmailAddress(ui->email->text());
}

void TSupplierForm::websiteButtonClick()
{
    // Only web addresses are opened: a stored text naming a local program or file is not run.
    if (!ui->website->text().trimmed().isEmpty())
        openWebAddress(ui->website->text());
}

void TSupplierForm::saveActionExecute()
{
    done(mrOk);
}

void TSupplierForm::cancelActionExecute()
{
    done(mrCancel);
}

void TSupplierForm::helpActionExecute()
{
    openHelpPage(HelpPage::supplier);
}
