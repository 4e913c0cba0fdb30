#include "stock/TSupplierForm.h"

#include "controls/EnterKey.h"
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
    enterMovesOn({ ui->category, ui->poCategory, ui->removed });

    fillCategoryBox(ui->category, categoryRefs);
    fillCategoryBox(ui->poCategory, poCategoryRefs);
}

TSupplierForm::~TSupplierForm() = default;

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
        throw dbException(0, "這供應商已不存在.");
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
    if (!addCategoryToBox(ui->category, categoryRefs, this))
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
    categoriesChanged |= editCategoryInBox(ui->category, categoryRefs, this);
    categoryChange();
}

void TSupplierForm::deleteCatClick()
{
    const CategoryDeletion deletion
        = deleteCategoryFromBox(ui->category, categoryRefs, &deleteSupplierCategory, this);
    if (deletion == CategoryDeletion::Stopped)
        return;
    categoriesChanged |= deletion == CategoryDeletion::Removed;
    categoryChange();
}

void TSupplierForm::poCategoryInsertButtonClick()
{
    poCategoriesChanged |= addCategoryToBox(ui->poCategory, poCategoryRefs, this);
}

void TSupplierForm::poCategoryUpdateButtonClick()
{
    poCategoriesChanged |= editCategoryInBox(ui->poCategory, poCategoryRefs, this);
}

void TSupplierForm::poCategoryDeleteButtonClick()
{
    poCategoriesChanged
        |= deleteCategoryFromBox(ui->poCategory, poCategoryRefs, &deletePurchaseOrderCategory, this)
        == CategoryDeletion::Removed;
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
