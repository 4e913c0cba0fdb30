#include "stock/TProductListForm.h"

#include "data/CompanyName.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "stock/Products.h"
#include "stock/TProductForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TKesExcel.h"
#include "ui_TProductListForm.h"

#include <QHash>

namespace {

constexpr int filterPanelHeightOfPicker = 40;
constexpr int importedColumns = 7;

template <class Kind> QHash<oid_t, QString> namesByReference()
{
    QHash<oid_t, QString> names;
    for (const NamedRecord<Kind>& record : namedRecords<Kind>())
        names.insert(record.ref.getOid(), record.name);
    return names;
}

QStringList namesOf(const QList<NamedRecord<ProductCategory>>& records)
{
    QStringList names;
    for (const NamedRecord<ProductCategory>& record : records)
        names << record.name;
    return names;
}

} // namespace

TProductListForm::TProductListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TProductListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "編號", 50 }, { "類別", 100 }, { "貨品名稱", 200 }, { "單位", 50 },
              { "平均成本", 80 }, { "售價", 80 }, { "數量", 40 }, { "金額", 80 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Import | ListAction::Print,
            .helpPage = HelpPage::product,
            .widthType = widthType,
            .rowHeight = 32,
            .marking = RowMarking::RowRange });
    ui->id->SetCharCase(ecUpperCase);
    connect(ui->category, &QComboBox::currentIndexChanged, this, guarded(this, [this] { refreshList(); }));
    for (TALEdit* field : { ui->id, ui->name })
        field->setOnKeyPress([this](QChar& key) {
            if (key != QChar(13))
                return;
            key = QChar();
            runAction(this, [this] { refreshList(); });
        });
    fillCategories(namesOf(namedRecords<ProductCategory>()));
    refreshList();
}

TProductListForm::~TProductListForm() = default;

void TProductListForm::fillCategories(const QStringList& names)
{
    const QSignalBlocker quiet(ui->category);
    ui->category->clear();
    ui->category->addItem(QStringLiteral("所有"));
    ui->category->addItems(names);
    ui->category->setCurrentIndex(0);
}

dbQuery TProductListForm::filter() const
{
    dbQuery query;
    if (ui->category->currentIndex() > 0) {
        dbQuery named;
        named = "name=", ui->category->currentText();
        query.through("category", "ProductCategory", named);
    }
    if (!ui->id->text().isEmpty()) {
        if (!query.text().empty())
            query.append("and");
        query.contains("id", ui->id->text().toStdString());
    }
    if (!ui->name->text().isEmpty()) {
        if (!query.text().empty())
            query.append("and");
        query.contains("name", ui->name->text().toStdString());
    }
    query.append("order by id");
    return query;
}

void TProductListForm::refreshList()
{
    const QHash<oid_t, QString> categories = namesByReference<ProductCategory>();
    const QHash<oid_t, QString> units = namesByReference<ProductUnit>();
    ProductTotals totals;
    listRecords<Product>(filter(), [&](const Product& product) {
        totals.add(product);
        return QStringList { QString::fromUtf8(product.id), categories.value(product.category.getOid()),
            QString::fromUtf8(product.name), units.value(product.unit.getOid()),
            formatDecimals(product.averagePrice), formatMoney(product.salePrice),
            QString::number(product.quantity), formatDecimals(stockValue(product)) };
    });
    ui->quantity->setText(QString::number(totals.products));
    ui->totalQuantity->setText(QString::number(totals.quantity));
    ui->totalAmount->setText(formatDecimals(totals.amount));
}

void TProductListForm::showEvent(QShowEvent* event)
{
    TListBaseForm::showEvent(event);
    if (isPicker()) {
        ui->totalsPanel->hide();
        ui->filterPanel->setFixedHeight(filterPanelHeightOfPicker);
    }
}

void TProductListForm::insertRecord()
{
    TProductForm dialog(this);
    runRecordDialog(dialog, [&] {
        if (productNumberTaken(dialog.productNumber())) {
            infoBox(QStringLiteral("貨品編號已存在."), this);
            return false;
        }
        Product product;
        dialog.readProduct(product);
        product.averagePrice = product.purchasePrice;
        insert(product);
        if (dialog.categoriesChanged)
            fillCategories(dialog.categoryNames());
        refreshList();
        return true;
    });
}

void TProductListForm::updateRecord(int, oid_t id)
{
    const dbReference<Product> ref(id);
    TProductForm dialog(this);
    QString storedNumber;
    {
        dbCursor<Product> product;
        if (!product.at(ref))
            return;
        storedNumber = QString::fromUtf8(product->id);
        dialog.productRef = ref;
        dialog.showProduct(*product.get());
    }
    runRecordDialog(dialog, [&] {
        const QString typed = dialog.productNumber();
        if (typed != storedNumber && productNumberTaken(typed)) {
            infoBox(QStringLiteral("貨品編號已存在."), this);
            return false;
        }
        dbCursor<Product> product(dbCursorForUpdate);
        if (product.at(ref)) {
            dialog.readProduct(*product.get());
            product.update();
        }
        if (dialog.categoriesChanged)
            fillCategories(dialog.categoryNames());
        refreshList();
        return true;
    });
}

QString TProductListForm::deleteQuestion(int row, oid_t)
{
    return "刪除貨品編號 '" + grid->cells(1, row) + "' 嗎?";
}

bool TProductListForm::deleteRecord(int, oid_t id)
{
    return accepted(deleteProduct(dbReference<Product>(id)));
}

SheetRowImport TProductListForm::rowImporter()
{
    return [](TKesExcel& sheet, int row) {
        QStringList cells;
        for (int col = 1; col <= importedColumns; ++col)
            cells << sheet.getCellText(col, row).value_or(QString());
        return importProductRow(cells, row);
    };
}

PrintLayout TProductListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.title = companyName;
    layout.subtitle2 = "貨品數量: " + ui->quantity->text() + "   總數量: " + ui->totalQuantity->text()
        + "   總金額: " + ui->totalAmount->text();
    return layout;
}
