#include "stock/TSupplierListForm.h"

#include "data/CompanyName.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "stock/Suppliers.h"
#include "stock/TSupplierForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TSupplierListForm.h"

#include <QAction>
#include <QHash>

namespace {

constexpr int portraitWidth = 700;

QHash<oid_t, QString> categoryNamesByReference(QStringList* inTableOrder = nullptr)
{
    QHash<oid_t, QString> names;
    dbCursor<SupplierCategory> categories;
    if (categories.select() > 0)
        do {
            const QString name = QString::fromUtf8(categories->name);
            names.insert(categories.currentOid(), name);
            if (inTableOrder)
                *inTableOrder << name;
        } while (categories.gotoNext());
    return names;
}

} // namespace

TSupplierListForm::TSupplierListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TSupplierListForm>())
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "類別", 60 }, { "編號", 60 }, { "名稱", 250 }, { "聯絡人", 80 }, { "電話", 80 },
              { "電郵", 150 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::supplier,
            .widthType = widthType,
            .rowHeight = 32,
            .pickOnClick = false,
            .commitDeclinedDelete = true });
    // F4 deletes here; export is reached by its button only.
    exportAction->setText(QStringLiteral("輸出 F4"));
    exportAction->setShortcut(QKeySequence());
    ui->id->SetCharCase(ecUpperCase);
    connect(ui->category, &QComboBox::currentIndexChanged, this, guarded(this, [this] { refreshList(); }));
    connect(ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { refreshList(); }));
    for (TALEdit* field : { ui->id, ui->name })
        field->setOnKeyPress([this](QChar& key) {
            if (key != QChar(13))
                return;
            key = QChar();
            runAction(this, [this] { refreshList(); });
        });
    QStringList names;
    categoryNamesByReference(&names);
    fillCategories(names);
    refreshList();
}

TSupplierListForm::~TSupplierListForm() = default;

void TSupplierListForm::fillCategories(const QStringList& names)
{
    const QSignalBlocker quiet(ui->category);
    ui->category->clear();
    ui->category->addItem(QStringLiteral("所有"));
    ui->category->addItems(names);
    ui->category->setCurrentIndex(0);
}

void TSupplierListForm::followCategories(const TSupplierForm& dialog)
{
    if (!dialog.categoriesChanged)
        return;
    fillCategories(dialog.categoryNames());
    const QSignalBlocker quiet(ui->category);
    ui->category->setCurrentIndex(dialog.categoryPosition() + 1);
}

dbQuery TSupplierListForm::filter() const
{
    dbQuery query;
    auto also = [&query] {
        if (!query.text().empty())
            query.append("and");
    };
    if (ui->category->currentIndex() > 0) {
        dbQuery named;
        named = "name=", ui->category->currentText();
        query.through("category", "SupplierCategory", named);
    }
    const QString number = ui->id->text().trimmed();
    if (!number.isEmpty()) {
        also();
        query.contains("id", number.toStdString());
    }
    const QString name = ui->name->text().trimmed();
    if (!name.isEmpty()) {
        also();
        query.contains("name", name.toStdString());
    }
    query.append("order by _oid");
    return query;
}

void TSupplierListForm::refreshList()
{
    const QHash<oid_t, QString> categories = categoryNamesByReference();
    listRecords<Supplier>(filter(), [&](const Supplier& supplier) {
        return QStringList { categories.value(supplier.category.getOid()), QString::fromUtf8(supplier.id),
            QString::fromUtf8(supplier.name), QString::fromUtf8(supplier.person),
            QString::fromUtf8(supplier.telephone), QString::fromUtf8(supplier.email) };
    });
}

void TSupplierListForm::insertRecord()
{
    TSupplierForm dialog(this);
    if (ui->category->currentIndex() > 0)
        dialog.chooseCategory(ui->category->currentIndex() - 1);
    runRecordDialog(dialog, [&] {
        if (dialog.addSupplier().isNull())
            return false;
        followCategories(dialog);
        refreshList();
        return true;
    });
}

void TSupplierListForm::updateRecord(int, oid_t id)
{
    const dbReference<Supplier> ref(id);
    TSupplierForm dialog(this);
    QString storedNumber;
    {
        dbCursor<Supplier> supplier;
        if (!supplier.at(ref))
            return;
        storedNumber = QString::fromUtf8(supplier->id);
    }
    dialog.showSupplier(ref);
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        dbCursor<Supplier> supplier(dbCursorForUpdate);
        if (!supplier.at(ref))
            throw dbException(0, "要更改的供應商已不存在.");
        if (dialog.supplierNumber() != storedNumber && supplierNumberTaken(dialog.supplierNumber())) {
            infoBox(QStringLiteral("供應商編號已存在"), this);
            return false;
        }
        if (!dialog.readSupplier(*supplier.get()))
            return false;
        supplier.update();
        followCategories(dialog);
        refreshList();
        return true;
    });
}

QString TSupplierListForm::deleteQuestion(int row, oid_t)
{
    return "刪除供應商編號 '" + grid->cells(2, row) + "' 嗎?";
}

bool TSupplierListForm::deleteRecord(int, oid_t id)
{
    return accepted(deleteSupplier(dbReference<Supplier>(id)));
}

PrintLayout TSupplierListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.title = companyName;
    layout.landscape = columnsWiderThan(portraitWidth);
    return layout;
}
