#include "stock/TProductForm.h"

#include "controls/EnterKey.h"
#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "members/TMemberReportForm.h"
#include "stock/Products.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui_TProductForm.h"

#include <QComboBox>

namespace {

const QColor storedStockColor(0xC0, 0xC0, 0xC0); // silver

// The texts of the maintenance of one of the two lists.
struct NameTexts {
    QString prompt;
    QString exists;
    QString chooseToEdit;
    QString chooseToDelete;
    QString deleteWhat; // "類別": the question is "刪除類別 '<name>' 嗎?"
};

const NameTexts categoryTexts { "請輸入類別:", "這類別已存在.", "請先選擇要更改的類別.",
    "請先選擇要刪除的類別.", "類別" };
const NameTexts unitTexts { "請輸入單位:", "這單位已存在.", "請先選擇要更改的單位.", "請先選擇要刪除的單位.",
    "單位" };

template <class Kind> void fillNames(QComboBox* box, QList<dbReference<Kind>>& refs)
{
    box->clear();
    refs.clear();
    for (const NamedRecord<Kind>& record : namedRecords<Kind>()) {
        box->addItem(record.name);
        refs.append(record.ref);
    }
    box->setCurrentIndex(refs.isEmpty() ? -1 : 0);
}

// Each of the three returns true when it changed the list (and the records).
template <class Kind>
bool addName(QComboBox* box, QList<dbReference<Kind>>& refs, const NameTexts& texts, QWidget* owner)
{
    QString name;
    if (!askText(texts.prompt, name, owner))
        return false;
    if (nameTaken<Kind>(name)) {
        infoBox(texts.exists, owner);
        return false;
    }
    refs.append(addNamed<Kind>(name));
    box->addItem(name);
    box->setCurrentIndex(box->count() - 1);
    return true;
}

template <class Kind>
bool renameName(QComboBox* box, QList<dbReference<Kind>>& refs, const NameTexts& texts, QWidget* owner)
{
    const int at = box->currentIndex();
    if (at < 0) {
        infoBox(texts.chooseToEdit, owner);
        return false;
    }
    QString name = box->itemText(at);
    if (!askText(texts.prompt, name, owner))
        return false;
    if (name != box->itemText(at) && nameTaken<Kind>(name)) {
        infoBox(texts.exists, owner);
        return false;
    }
    renameNamed<Kind>(refs[at], name);
    box->setItemText(at, name);
    box->setCurrentIndex(at);
    return true;
}

template <class Kind>
bool deleteName(QComboBox* box, QList<dbReference<Kind>>& refs, const NameTexts& texts, QWidget* owner)
{
    const int at = box->currentIndex();
    if (at < 0) {
        infoBox(texts.chooseToDelete, owner);
        return false;
    }
    if (!confirmBox("刪除" + texts.deleteWhat + " '" + box->itemText(at) + "' 嗎?", owner))
        return false;
    const QString refusal = deleteNamed<Kind>(refs[at]);
    if (!refusal.isEmpty()) {
        infoBox(refusal, owner);
        return false;
    }
    refs.removeAt(at);
    box->removeItem(at);
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    return true;
}

// A cost or price the save has passed: the one held, or the one typed.
double readPrice(const TALEdit* box)
{
    const std::optional<double> price = unitPriceIn(box);
    if (!price)
        throw ConversionError(box->text());
    return *price;
}

} // namespace

TProductForm::TProductForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TProductForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TProductForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TProductForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TProductForm::helpActionExecute);
    connect(ui->printAction, &QAction::triggered, this, &TProductForm::printActionExecute);
    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    connect(ui->addCat, &QAbstractButton::clicked, this, guarded(this, [this] { addCatClick(); }));
    connect(ui->editCat, &QAbstractButton::clicked, this, guarded(this, [this] { editCatClick(); }));
    connect(ui->deleteCat, &QAbstractButton::clicked, this, guarded(this, [this] { deleteCatClick(); }));
    connect(ui->addPeriod, &QAbstractButton::clicked, this, guarded(this, [this] { addPeriodClick(); }));
    connect(ui->editPeriod, &QAbstractButton::clicked, this, guarded(this, [this] { editPeriodClick(); }));
    connect(
        ui->deletePeriod, &QAbstractButton::clicked, this, guarded(this, [this] { deletePeriodClick(); }));
    // Enter moves on from the lists as it does from the fields.
    enterMovesOn({ ui->category, ui->unit });

    fillNames(ui->category, categoryRefs);
    fillNames(ui->unit, unitRefs);
    ui->id->setFocus();
}

TProductForm::~TProductForm() = default;

void TProductForm::showProduct(const Product& product)
{
    ui->category->setCurrentIndex(int(categoryRefs.indexOf(product.category)));
    ui->unit->setCurrentIndex(int(unitRefs.indexOf(product.unit)));
    ui->id->setText(QString::fromUtf8(product.id));
    ui->name->setText(QString::fromUtf8(product.name));
    showUnitPrice(ui->purchasePrice, product.purchasePrice);
    showUnitPrice(ui->salePrice, product.salePrice);
    showUnitPrice(ui->memberPrice, product.memberPrice);
    showUnitPrice(ui->packagePrice, product.packagePrice);
    ui->quantity->setText(QString::number(product.quantity));
    ui->quantity->setReadOnly(true);
    ui->quantity->SetColor(storedStockColor);
    ui->averagePrice->setText(formatMoney(product.averagePrice));
}

void TProductForm::readProduct(Product& product)
{
    product.category = categoryRefs.value(ui->category->currentIndex());
    product.id = buffer.add(ui->id->text().toUtf8().constData());
    product.name = buffer.add(ui->name->text().toUtf8().constData());
    product.unit = unitRefs.value(ui->unit->currentIndex());
    product.purchasePrice = readPrice(ui->purchasePrice);
    product.salePrice = readPrice(ui->salePrice);
    product.memberPrice = readPrice(ui->memberPrice);
    product.packagePrice = readPrice(ui->packagePrice);
    const std::optional<int64_t> stock = typedStock();
    if (!stock)
        throw ConversionError(ui->quantity->text());
    product.quantity = int4(*stock);
}

QString TProductForm::productNumber() const
{
    return ui->id->text();
}

QStringList TProductForm::categoryNames() const
{
    QStringList names;
    for (int i = 0; i < ui->category->count(); ++i)
        names << ui->category->itemText(i);
    return names;
}

QWidget* TProductForm::wrongField(QString& message) const
{
    if (ui->category->currentIndex() < 0) {
        message = QStringLiteral("類別錯誤");
        return ui->category;
    }
    if (ui->unit->currentIndex() < 0) {
        message = QStringLiteral("單位錯誤");
        return ui->unit;
    }
    if (ui->name->text().trimmed().isEmpty()) {
        message = QStringLiteral("請輸入名稱.");
        return ui->name;
    }
    message = QStringLiteral("數值錯誤.");
    for (TALEdit* price : { ui->salePrice, ui->purchasePrice, ui->memberPrice, ui->packagePrice })
        if (!unitPriceIn(price))
            return price;
    if (!typedStock())
        return ui->quantity;
    return nullptr;
}

std::optional<int64_t> TProductForm::typedStock() const
{
    // A stored product's stock, shown read-only, may have gone below 0; a new one starts at 0 or more.
    const int64_t lowest = ui->quantity->isReadOnly() ? int4Lowest : 0;
    return typedInteger(ui->quantity->text(), lowest, int4Highest);
}

void TProductForm::saveActionExecute()
{
    QString message;
    if (QWidget* wrong = wrongField(message)) {
        infoBox(message, this);
        if (auto* box = qobject_cast<TALEdit*>(wrong))
            box->selectAll();
        wrong->setFocus();
        return;
    }
    done(mrOk);
}

void TProductForm::cancelActionExecute()
{
    done(mrCancel);
}

void TProductForm::helpActionExecute()
{
    openHelpPage(HelpPage::product);
}

void TProductForm::printActionExecute()
{
    openHelpPage(HelpPage::product);
}

void TProductForm::searchButtonClick()
{
    if (productRef.isNull())
        return;
    TMemberReportForm report(this, "貨品 '" + ui->name->text() + "' 會員報表.", productBuyers(productRef));
    report.exec();
}

void TProductForm::addCatClick()
{
    categoriesChanged |= addName(ui->category, categoryRefs, categoryTexts, this);
}

void TProductForm::editCatClick()
{
    categoriesChanged |= renameName(ui->category, categoryRefs, categoryTexts, this);
}

void TProductForm::deleteCatClick()
{
    categoriesChanged |= deleteName(ui->category, categoryRefs, categoryTexts, this);
}

void TProductForm::addPeriodClick()
{
    addName(ui->unit, unitRefs, unitTexts, this);
}

void TProductForm::editPeriodClick()
{
    renameName(ui->unit, unitRefs, unitTexts, this);
}

void TProductForm::deletePeriodClick()
{
    deleteName(ui->unit, unitRefs, unitTexts, this);
}
