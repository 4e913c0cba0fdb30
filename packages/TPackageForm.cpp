#include "packages/TPackageForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "packages/TPackageListForm.h"
#include "platform/StringGrid.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TListForm.h"
#include "ui/WindowPlacement.h"
#include "ui_TPackageForm.h"

#include <limits>

namespace {

constexpr int nameColumn = 1;

// Times and days: a whole number from 0 to what the 16-bit field holds.
std::optional<int2> shortNumber(const QString& text)
{
    const std::optional<int64_t> value = typedInteger(text, 0, std::numeric_limits<int2>::max());
    return value ? std::optional<int2>(int2(*value)) : std::nullopt;
}

} // namespace

TPackageForm::TPackageForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPackageForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->grid->setColCount(2);
    ui->grid->setCell(0, 0, QStringLiteral("ID"));
    ui->grid->setColWidth(0, 1);
    ui->grid->setCell(nameColumn, 0, QStringLiteral("服務類別"));
    ui->grid->setColWidth(nameColumn, 300);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TPackageForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TPackageForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TPackageForm::helpActionExecute);
    connect(ui->addButton, &QAbstractButton::clicked, this, guarded(this, [this] { addButtonClick(); }));
    connect(ui->deleteButton, &QAbstractButton::clicked, this, &TPackageForm::deleteButtonClick);
    connect(
        ui->importButton, &QAbstractButton::clicked, this, guarded(this, [this] { importButtonClick(); }));
}

TPackageForm::~TPackageForm() = default;

TALEdit* TPackageForm::count() const
{
    return ui->count;
}
TALEdit* TPackageForm::countFree() const
{
    return ui->countFree;
}
TALEdit* TPackageForm::price() const
{
    return ui->price;
}
TALEdit* TPackageForm::priceFree() const
{
    return ui->priceFree;
}
TALEdit* TPackageForm::day() const
{
    return ui->day;
}
TALEdit* TPackageForm::description() const
{
    return ui->description;
}
StringGrid* TPackageForm::grid() const
{
    return ui->grid;
}

void TPackageForm::appendCategory(dbReference<ServiceCategory> category, const QString& name)
{
    const int row = ui->grid->rowCount();
    ui->grid->setRowCount(row + 1);
    ui->grid->setCell(0, row, QString::number(category.getOid()));
    ui->grid->setCell(nameColumn, row, name);
}

void TPackageForm::appendCategoriesOf(const Package& offer)
{
    dbCursor<ServiceCategory> category;
    for (const dbReference<ServiceCategory>& listed : offer.services)
        appendCategory(listed, category.at(listed) ? QString::fromUtf8(category->name) : QString());
}

void TPackageForm::showPackage(const Package& offer)
{
    ui->count->setText(QString::number(offer.count));
    ui->countFree->setText(QString::number(offer.countFree));
    ui->price->setText(formatMoney(offer.price));
    ui->day->setText(formatMoney(offer.day));
    ui->priceFree->setText(formatMoney(offer.priceFree));
    ui->description->setText(QString::fromUtf8(offer.description));
    ui->grid->clearRows();
    appendCategoriesOf(offer);
}

void TPackageForm::readPackage(Package& offer)
{
    arena.reset();
    offer.count = shortNumber(ui->count->text()).value_or(0);
    offer.countFree = shortNumber(ui->countFree->text()).value_or(0);
    offer.day = shortNumber(ui->day->text()).value_or(0);
    offer.price = typedAmount(ui->price->text()).value_or(0);
    offer.priceFree = typedAmount(ui->priceFree->text()).value_or(0);
    offer.description = arena.add(ui->description->text().toUtf8().constData());
    offer.services.clear();
    for (int row = 1; row < ui->grid->rowCount(); ++row)
        offer.services.append(dbReference<ServiceCategory>(ui->grid->cells(0, row).toLongLong()));
}

void TPackageForm::saveActionExecute()
{
    struct NumberBox {
        TALEdit* box;
        const char* message;
        bool fits;
    };
    const NumberBox boxes[] = {
        { ui->count, "購買次數錯誤.", bool(shortNumber(ui->count->text())) },
        { ui->countFree, "贈送次數錯誤.", bool(shortNumber(ui->countFree->text())) },
        { ui->price, "購買金額錯誤.", bool(typedAmount(ui->price->text())) },
        { ui->priceFree, "贈送金額錯誤.", bool(typedAmount(ui->priceFree->text())) },
        { ui->day, "到期日數錯誤.", bool(shortNumber(ui->day->text())) },
    };
    for (const NumberBox& number : boxes) {
        if (!number.fits) {
            infoBox(QString::fromUtf8(number.message), this);
            number.box->setFocus();
            number.box->selectAll();
            return;
        }
    }
    done(mrOk);
}

void TPackageForm::cancelActionExecute()
{
    done(mrCancel);
}

void TPackageForm::helpActionExecute()
{
    openHelpPage(HelpPage::package);
}

void TPackageForm::addButtonClick()
{
    dbCursor<ServiceCategory> categories;
    if (categories.select() == 0)
        return;
    TListForm list(this);
    StringGrid* choices = list.grid();
    choices->setColCount(2);
    choices->setCell(nameColumn, 0, QStringLiteral("服務類別"));
    choices->setColWidth(nameColumn, 200);
    choices->setRowCount(categories.getNumberOfRecords() + 1);
    int row = 1;
    do {
        choices->setCell(0, row, QString::number(categories.currentOid()));
        choices->setCell(nameColumn, row++, QString::fromUtf8(categories->name));
    } while (categories.gotoNext());
    if (list.exec() != mrOk)
        return;

    const QList<int> chosen = choices->selectedRows();
    for (int choice : chosen) {
        const QString name = choices->cells(nameColumn, choice);
        for (int listed = 1; listed < ui->grid->rowCount(); ++listed) {
            if (ui->grid->cells(nameColumn, listed) == name) {
                infoBox("類別 '" + name + "' 的服務已存在.", this);
                return;
            }
        }
    }
    for (int choice : chosen)
        appendCategory(dbReference<ServiceCategory>(choices->cells(0, choice).toLongLong()),
            choices->cells(nameColumn, choice));
}

void TPackageForm::deleteButtonClick()
{
    const int row = ui->grid->selection().top;
    if (row < 1)
        return;
    if (confirmBox("刪除服務類別 '" + ui->grid->cells(nameColumn, row) + "' 的設定嗎?", this))
        ui->grid->removeRow(row);
}

void TPackageForm::importButtonClick()
{
    if (ui->grid->rowCount() > 1) {
        if (!confirmBox(QStringLiteral("匯入服務類別會取消以上的設定, 繼續嗎?"), this))
            return;
        ui->grid->clearRows();
    }
    TPackageListForm offers(this);
    offers.actionPanel->hide();
    offers.refreshList();
    if (offers.exec() != mrOk)
        return;
    dbCursor<Package> offer;
    if (offer.at(dbReference<Package>(offers.chosenId())))
        appendCategoriesOf(*offer.get());
}
