#include "packages/TServiceListForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/Services.h"
#include "packages/TServiceForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TKesExcel.h"
#include "ui_TServiceListForm.h"

#include <QComboBox>
#include <QHash>

namespace {

const QString allItems = QStringLiteral("所有");
// pGrid: row 0 the caption, row 1 "所有", then the periods.
constexpr int allPeriodsRow = 1;

// The names of every record of T (category or period) by object identifier, in table order.
template <class T> QList<std::pair<oid_t, QString>> namesInTableOrder(const char* order = "")
{
    QList<std::pair<oid_t, QString>> names;
    dbCursor<T> records;
    if (records.select(order) > 0) {
        do
            names.append({ records.currentOid(), QString::fromUtf8(records->name) });
        while (records.gotoNext());
    }
    return names;
}

template <class T> QHash<oid_t, QString> namesById()
{
    QHash<oid_t, QString> byId;
    for (const auto& [oid, name] : namesInTableOrder<T>())
        byId.insert(oid, name);
    return byId;
}

QStringList namesOf(const QList<std::pair<oid_t, QString>>& records)
{
    QStringList names;
    for (const auto& record : records)
        names << record.second;
    return names;
}

} // namespace

TServiceListForm::TServiceListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TServiceListForm>())
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    setUpList(ui->grid, ui->actionPanel,
        { .columns
            = { { "服務", 200 }, { "時段", 100 }, { "編號", 100 }, { "時間 (分鐘)", 100 }, { "價錢", 100 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Import | ListAction::Print,
            .helpPage = HelpPage::service,
            .widthType = widthType,
            .rowHeight = 32,
            .marking = RowMarking::SeparateRows });

    ui->id->SetCharCase(ecUpperCase);
    ui->id->setOnKeyPress([this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        runAction(this, [this] { refreshList(); });
    });
    connect(ui->category, &QComboBox::activated, this, guarded(this, [this] { refreshList(); }));
    ui->pGrid->setColCount(1);
    ui->pGrid->setColWidth(0, 110);
    ui->pGrid->setCell(0, 0, QStringLiteral("時段"));
    connect(ui->pGrid, &StringGrid::cellClicked, this, guarded(this, [this] { refreshList(); }));
    connect(ui->selectButton, &QAbstractButton::clicked, this, &TServiceListForm::selectButtonClick);

    fillCategoryFilter(namesOf(namesInTableOrder<ServiceCategory>("order by name")));
    const QStringList periods = namesOf(namesInTableOrder<ServicePeriod>());
    fillPeriodFilter(periods);
    if (!periods.isEmpty() && lastPeriodRow < ui->pGrid->rowCount())
        ui->pGrid->selectRow(lastPeriodRow);
    refreshList();
}

TServiceListForm::~TServiceListForm() = default;

QComboBox* TServiceListForm::category() const
{
    return ui->category;
}
StringGrid* TServiceListForm::pGrid() const
{
    return ui->pGrid;
}
TALEdit* TServiceListForm::id() const
{
    return ui->id;
}
TXiButton* TServiceListForm::selectButton() const
{
    return ui->selectButton;
}

void TServiceListForm::fillCategoryFilter(const QStringList& names)
{
    ui->category->clear();
    ui->category->addItem(allItems);
    ui->category->addItems(names);
    ui->category->setCurrentIndex(0);
}

void TServiceListForm::fillPeriodFilter(const QStringList& names)
{
    ui->pGrid->clearRows();
    ui->pGrid->setRowCount(names.size() + 2);
    ui->pGrid->setCell(0, allPeriodsRow, allItems);
    for (int i = 0; i < names.size(); ++i)
        ui->pGrid->setCell(0, allPeriodsRow + 1 + i, names[i]);
    ui->pGrid->selectRow(allPeriodsRow);
}

void TServiceListForm::refreshList()
{
    dbQuery query;
    const QString typedId = ui->id->text();
    if (!typedId.isEmpty()) {
        // A search by id looks at every service, whatever the other filters say.
        query.contains("id", typedId.toStdString());
    } else {
        if (ui->category->currentIndex() > 0) {
            dbQuery named;
            named = "name=", ui->category->currentText();
            query.through("category", "ServiceCategory", named);
        }
        const int periodRow = ui->pGrid->selection().top;
        if (periodRow > allPeriodsRow) {
            if (!query.text().empty())
                query.append("and");
            dbQuery named;
            named = "name=", ui->pGrid->cells(0, periodRow);
            query.through("period", "ServicePeriod", named);
        }
    }
    const QHash<oid_t, QString> categories = namesById<ServiceCategory>();
    const QHash<oid_t, QString> periods = namesById<ServicePeriod>();
    const int listed = listRecords<Service>(query, [&](const Service& service) {
        return QStringList { categories.value(service.category.getOid()),
            periods.value(service.period.getOid()), QString::fromUtf8(service.id),
            QString::number(service.minute), QString::number(service.price, 'g', 15) };
    });
    // Rows apart can be marked, so the grid marks none by itself: the first row is chosen, as in
    // every list.
    if (listed > 0)
        grid->selectRow(1);
}

void TServiceListForm::done(int result)
{
    lastPeriodRow = std::max(ui->pGrid->selection().top, allPeriodsRow);
    TListBaseForm::done(result);
}

void TServiceListForm::selectButtonClick()
{
    if (!grid->selectedRows().isEmpty())
        done(mrOk);
}

void TServiceListForm::rebuildFilters(const TServiceForm& dialog)
{
    if (dialog.categoriesChanged)
        fillCategoryFilter(dialog.categoryItems());
    if (dialog.periodsChanged)
        fillPeriodFilter(dialog.periodItems());
}

void TServiceListForm::insertRecord()
{
    TServiceForm dialog(this);
    runRecordDialog(dialog, [&] {
        Service service;
        dialog.readService(service);
        if (serviceIdTaken(service.id)) {
            infoBox(QStringLiteral("服務編號已存在."), this);
            return false;
        }
        insert(service);
        rebuildFilters(dialog);
        refreshList();
        return true;
    });
}

void TServiceListForm::updateRecord(int, oid_t id)
{
    const dbReference<Service> ref(id);
    TServiceForm dialog(this);
    {
        dbCursor<Service> stored;
        if (!stored.at(ref))
            return;
        dialog.editedService = ref;
        dialog.showService(*stored.get());
    }
    runRecordDialog(dialog, [&] {
        dbCursor<Service> stored(dbCursorForUpdate);
        if (!stored.at(ref))
            throw dbException(0, "這服務已不存在.");
        const std::string typedId = dialog.id()->text().toStdString();
        if (typedId != stored->id && serviceIdTaken(typedId)) {
            infoBox(QStringLiteral("服務編號已存在."), this);
            return false;
        }
        dialog.readService(*stored.get());
        stored.update();
        rebuildFilters(dialog);
        refreshList();
        return true;
    });
}

QString TServiceListForm::deleteQuestion(int row, oid_t)
{
    return "刪除服務 '" + grid->cells(1, row) + "' 時段 '" + grid->cells(2, row) + "' 嗎?";
}

bool TServiceListForm::deleteRecord(int, oid_t id)
{
    const dbReference<Service> ref(id);
    if (!accepted(serviceDeleteRefusal(ref)))
        return false;
    dbCursor<Service> service(dbCursorForUpdate);
    if (service.at(ref))
        service.remove();
    return true;
}

SheetRowImport TServiceListForm::rowImporter()
{
    return [](TKesExcel& sheet, int row) {
        const auto cell = [&](int column) { return sheet.getCellText(column, row).value_or(QString()); };
        return importServiceRow({ .row = row,
            .category = cell(1),
            .period = cell(2),
            .id = cell(3),
            .minute = cell(4),
            .price = cell(5) });
    };
}

dbReference<Service> pickService(QWidget* owner)
{
    TServiceListForm list(owner);
    list.actionPanel->hide();
    return list.exec() == mrOk ? dbReference<Service>(list.chosenId()) : dbReference<Service>();
}

dbReference<Service> serviceNumbered(TALEdit* box, QWidget* owner)
{
    dbQuery query;
    query = "id=", box->text();
    dbCursor<Service> services;
    if (services.select(query) > 0)
        return services.currentId();
    infoBox(QStringLiteral("找不到服務編號."), owner);
    box->selectAll();
    box->setFocus();
    return {};
}
