#include "packages/TServiceForm.h"

#include "controls/ALEdit.h"
#include "controls/EnterKey.h"
#include "controls/ModalResult.h"
#include "data/TypedNumbers.h"
#include "members/TMemberReportForm.h"
#include "packages/Services.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui_TServiceForm.h"

#include <QComboBox>
#include <limits>

namespace {

// Lists every record of T (each with a `name`) that `query` selects, with its object identifier
// as item data, and selects `chosen` (no item when null or not listed).
template <class T> void fillNames(QComboBox* box, const char* query, dbReference<T> chosen)
{
    box->clear();
    dbCursor<T> records;
    if (records.select(query) > 0) {
        do
            box->addItem(QString::fromUtf8(records->name), QVariant::fromValue(records.currentOid()));
        while (records.gotoNext());
    }
    box->setCurrentIndex(box->findData(QVariant::fromValue(chosen.getOid())));
}

template <class T> dbReference<T> chosenRecord(const QComboBox* box)
{
    return box->currentIndex() < 0 ? dbReference<T>() : dbReference<T>(box->currentData().toLongLong());
}

template <class T> void rename(dbReference<T> ref, const std::string& name)
{
    dbCursor<T> cursor(dbCursorForUpdate);
    if (!cursor.at(ref))
        throw dbException(0, "要更改的資料已不存在.");
    cursor->name = name.c_str();
    cursor.update();
}

template <class T> void removeRecord(dbReference<T> ref)
{
    dbCursor<T> cursor(dbCursorForUpdate);
    if (!cursor.at(ref))
        throw dbException(0, "要刪除的資料已不存在.");
    cursor.remove();
}

// The record chosen in the list; null, after telling the user `noneChosen`, when there is none.
template <class T>
dbReference<T> chosenOrTell(QWidget* owner, const QComboBox* box, const QString& noneChosen)
{
    const dbReference<T> chosen = chosenRecord<T>(box);
    if (chosen.isNull())
        infoBox(noneChosen, owner);
    return chosen;
}

// A name for a record of T that no other record has, asked starting from `current`; nothing after
// a cancel or after telling the user that the name is `taken`.
template <class T>
std::optional<std::string> askFreeName(
    QWidget* owner, const QString& prompt, const QString& current, const QString& taken)
{
    QString typed = current;
    if (!askText(prompt, typed, owner))
        return std::nullopt;
    const std::string name = typed.toStdString();
    if (typed != current && !recordNamed<T>(name).isNull()) {
        infoBox(taken, owner);
        return std::nullopt;
    }
    return name;
}

// The record chosen in the list once the user confirmed its removal and `refusal` has nothing
// against it; null otherwise, after telling the user why.
template <class T>
dbReference<T> removableChoice(QWidget* owner, const QComboBox* box, const QString& noneChosen,
    const QString& kind, QString (*refusal)(dbReference<T>))
{
    const dbReference<T> chosen = chosenOrTell<T>(owner, box, noneChosen);
    if (chosen.isNull() || !confirmBox("刪除" + kind + " '" + box->currentText() + "' 嗎?", owner))
        return {};
    if (const QString refused = refusal(chosen); !refused.isEmpty()) {
        infoBox(refused, owner);
        return {};
    }
    return chosen;
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The minutes of one use (or a count of visits): a whole number the 16-bit field holds.
std::optional<int2> typedServiceMinutes(const QString& text)
{
    const std::optional<int64_t> value = typedInteger(text, 0, std::numeric_limits<int2>::max());
    return value ? std::optional<int2>(int2(*value)) : std::nullopt;
}

constexpr const char* categoryOrder = "order by name";
// The table's own order: the order the periods were made.
constexpr const char* periodOrder = "";

} // namespace

TServiceForm::TServiceForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TServiceForm>())
{
    ui->setupUi(this);
    ui->id->SetCharCase(ecUpperCase);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, guarded(this, [this] { saveActionExecute(); }));
    connect(ui->cancelAction, &QAction::triggered, this, &TServiceForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, guarded(this, [this] { helpActionExecute(); }));
    const std::pair<QAbstractButton*, void (TServiceForm::*)()> buttons[] = {
        { ui->addCat, &TServiceForm::addCatClick },
        { ui->editCat, &TServiceForm::editCatClick },
        { ui->deleteCat, &TServiceForm::deleteCatClick },
        { ui->addPeriod, &TServiceForm::addPeriodClick },
        { ui->editPeriod, &TServiceForm::editPeriodClick },
        { ui->deletePeriod, &TServiceForm::deletePeriodClick },
    };
    for (const auto& [button, handler] : buttons)
        connect(
            button, &QAbstractButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    // Only a choice of the user's proposes an id, not a selection made by the program.
    connect(ui->category, &QComboBox::activated, this,
        [this](int index) { runAction(this, [this, index] { categoryChange(index); }); });
    // Enter in a list moves on to the next field, as it does in the edits.
    enterMovesOn({ ui->category, ui->period });

    fillCategories({});
    fillPeriods({});
}

TServiceForm::~TServiceForm() = default;

QComboBox* TServiceForm::category() const
{
    return ui->category;
}
QComboBox* TServiceForm::period() const
{
    return ui->period;
}
TALEdit* TServiceForm::id() const
{
    return ui->id;
}
TALEdit* TServiceForm::minute() const
{
    return ui->minute;
}
TALEdit* TServiceForm::price() const
{
    return ui->price;
}

QStringList TServiceForm::categoryItems() const
{
    return itemsOf(ui->category);
}

QStringList TServiceForm::periodItems() const
{
    return itemsOf(ui->period);
}

void TServiceForm::fillCategories(dbReference<ServiceCategory> chosen)
{
    fillNames(ui->category, categoryOrder, chosen);
}

void TServiceForm::fillPeriods(dbReference<ServicePeriod> chosen)
{
    fillNames(ui->period, periodOrder, chosen);
}

dbReference<ServiceCategory> TServiceForm::chosenCategory() const
{
    return chosenRecord<ServiceCategory>(ui->category);
}

dbReference<ServicePeriod> TServiceForm::chosenPeriod() const
{
    return chosenRecord<ServicePeriod>(ui->period);
}

void TServiceForm::showService(const Service& service)
{
    ui->category->setCurrentIndex(ui->category->findText(nameOf(service.category), Qt::MatchExactly));
    ui->period->setCurrentIndex(ui->period->findText(nameOf(service.period), Qt::MatchExactly));
    ui->minute->setText(QString::number(service.minute));
    ui->id->setText(QString::fromUtf8(service.id));
    showCents(ui->price, service.price);
}

void TServiceForm::readService(Service& service)
{
    arena.reset();
    service.category = chosenCategory();
    service.id = arena.add(ui->id->text().toUtf8().constData());
    service.period = chosenPeriod();
    service.minute = typedServiceMinutes(ui->minute->text()).value_or(0);
    service.price = amountIn(ui->price).value_or(0);
}

void TServiceForm::saveActionExecute()
{
    // The message, then the box it is about, focused with its text selected.
    const auto refuse = [this](const char* message, QWidget* field) {
        infoBox(QString::fromUtf8(message), this);
        field->setFocus();
        if (auto* box = qobject_cast<TALEdit*>(field))
            box->selectAll();
    };
    if (ui->category->currentIndex() < 0)
        return refuse("服務錯誤", ui->category);
    if (ui->period->currentIndex() < 0)
        return refuse("時段錯誤", ui->period);
    if (ui->id->text().isEmpty())
        return refuse("編號錯誤", ui->id);
    if (ui->minute->text().isEmpty())
        return refuse("時間錯誤", ui->minute);
    if (ui->price->text().isEmpty())
        return refuse("價錢錯誤", ui->price);
    if (!typedServiceMinutes(ui->minute->text()))
        return refuse("數值錯誤", ui->minute);
    if (!amountIn(ui->price))
        return refuse("數值錯誤", ui->price);
    done(mrOk);
}

void TServiceForm::cancelActionExecute()
{
    done(mrCancel);
}

void TServiceForm::helpActionExecute()
{
    openHelpPage(HelpPage::service);
}

void TServiceForm::categoryChange(int index)
{
    if (index < 0)
        return;
    if (const std::optional<QString> proposal = proposedServiceId(chosenCategory()))
        ui->id->setText(*proposal);
}

void TServiceForm::searchButtonClick()
{
    if (editedService.isNull())
        return;
    dbQuery serviceIs;
    serviceIs = "service=", editedService;
    TMemberReportForm report(this, "服務編號: '" + ui->id->text() + "' 會員報表.",
        TMemberReportForm::membersWith<Sale, PackageUse, PackageBuy>(serviceIs));
    report.exec();
}

void TServiceForm::addCatClick()
{
    const auto name = askFreeName<ServiceCategory>(
        this, QStringLiteral("請輸入服務類型:"), {}, QStringLiteral("這類別已存在."));
    if (!name)
        return;
    ServiceCategory category;
    category.name = name->c_str();
    fillCategories(insert(category));
    if (const std::optional<QString> proposal = proposedIdAfterNewCategory())
        ui->id->setText(*proposal);
    categoriesChanged = true;
}

void TServiceForm::editCatClick()
{
    const auto chosen
        = chosenOrTell<ServiceCategory>(this, ui->category, QStringLiteral("請先選擇要更改的服務."));
    if (chosen.isNull())
        return;
    const auto name = askFreeName<ServiceCategory>(this, QStringLiteral("請輸入服務類型:"),
        ui->category->currentText(), QStringLiteral("這服務已存在."));
    if (!name)
        return;
    rename(chosen, *name);
    fillCategories(chosen);
    categoriesChanged = true;
}

void TServiceForm::deleteCatClick()
{
    const auto chosen = removableChoice<ServiceCategory>(this, ui->category,
        QStringLiteral("請先選擇要刪除的服務."), QStringLiteral("服務"), categoryDeleteRefusal);
    if (chosen.isNull())
        return;
    removeRecord(chosen);
    fillCategories({});
    if (ui->category->count() > 0)
        ui->category->setCurrentIndex(0);
    categoriesChanged = true;
}

void TServiceForm::addPeriodClick()
{
    const auto name = askFreeName<ServicePeriod>(
        this, QStringLiteral("請輸入時段:"), {}, QStringLiteral("這時段已存在."));
    if (!name)
        return;
    ServicePeriod period;
    period.name = name->c_str();
    fillPeriods(insert(period));
    periodsChanged = true;
}

void TServiceForm::editPeriodClick()
{
    const auto chosen
        = chosenOrTell<ServicePeriod>(this, ui->period, QStringLiteral("請先選擇要更改的時段."));
    if (chosen.isNull())
        return;
    const auto name = askFreeName<ServicePeriod>(
        this, QStringLiteral("請輸入服務時段:"), ui->period->currentText(), QStringLiteral("這時段已存在."));
    if (!name)
        return;
    rename(chosen, *name);
    ui->period->setItemText(ui->period->currentIndex(), QString::fromStdString(*name));
    periodsChanged = true;
}

void TServiceForm::deletePeriodClick()
{
    const auto chosen = removableChoice<ServicePeriod>(this, ui->period,
        QStringLiteral("請先選擇要刪除的時段."), QStringLiteral("時段"), periodDeleteRefusal);
    if (chosen.isNull())
        return;
    removeRecord(chosen);
    ui->period->removeItem(ui->period->currentIndex());
    ui->period->setCurrentIndex(ui->period->count() > 0 ? 0 : -1);
    periodsChanged = true;
}
