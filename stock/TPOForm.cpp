#include "stock/TPOForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/EnterKey.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "stock/Products.h"
#include "stock/PurchaseLines.h"
#include "stock/PurchaseOrders.h"
#include "stock/StockCost.h"
#include "stock/Suppliers.h"
#include "stock/TCategoryForm.h"
#include "stock/TPIForm.h"
#include "stock/TPOReceiptForm.h"
#include "stock/TProductListForm.h"
#include "stock/TSupplierForm.h"
#include "stock/TSupplierListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TPOForm.h"

#include <QKeyEvent>

namespace {

const char* const lineHeaders[] = { "ID", "貨品編號", "貨品名稱", "單位", "單價", "數量", "存入", "總金額" };
const QList<int> lineWidths = { 1, 80, 300, 60, 70, 60, 60, 80 };

} // namespace

TPOForm::TPOForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPOForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, [this] { run([this] { saveActionExecute(); }); });
    connect(ui->cancelAction, &QAction::triggered, this, &TPOForm::cancelActionExecute);
    connect(ui->printAction, &QAction::triggered, this, [this] { run([this] { printActionExecute(); }); });
    connect(ui->helpAction, &QAction::triggered, this, &TPOForm::helpActionExecute);
    const std::pair<QAbstractButton*, void (TPOForm::*)()> buttons[] = {
        { ui->addCat, &TPOForm::addCatClick },
        { ui->editCat, &TPOForm::editCatClick },
        { ui->deleteCat, &TPOForm::deleteCatClick },
        { ui->selectButton, &TPOForm::selectButtonClick },
        { ui->addSupplierButton, &TPOForm::addSupplierButtonClick },
        { ui->insertItemButton, &TPOForm::insertItemButtonClick },
        { ui->updateItemButton, &TPOForm::updateItemButtonClick },
        { ui->deleteItemButton, &TPOForm::deleteItemButtonClick },
        { ui->inAllButton, &TPOForm::inAllButtonClick },
    };
    for (const auto& [button, click] : buttons)
        connect(button, &QAbstractButton::clicked, this,
            [this, click = click] { run([this, click] { (this->*click)(); }); });
    connect(ui->category, &QComboBox::activated, this, [this] { run([this] { categoryChange(); }); });
    connect(ui->itemList, &StringGrid::cellDoubleClicked, this,
        [this] { run([this] { updateItemButtonClick(); }); });
    // Enter in the category goes on to the save button.
    onEnterKey(ui->category, [this] { ui->saveButton->setFocus(); });

    auto onEnter = [this](TALEdit* field, std::function<void()> action) {
        field->setOnKeyDown([this, action = std::move(action)](int& key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return;
            key = 0;
            run(action);
        });
    };
    for (TALEdit* field : { ui->id, ui->supplierId, ui->barcode, ui->productId })
        field->SetCharCase(ecUpperCase);
    onEnter(ui->barcode, [this] { productNumberEnter(ui->barcode); });
    onEnter(ui->productId, [this] { productNumberEnter(ui->productId); });
    onEnter(ui->quantity, [this] { quantityEnter(); });
    onEnter(ui->remain, [this] { quantityEnter(); });
    onEnter(ui->supplierId, [this] { supplierIdEnter(); });

    run([this] {
        refillCategories();
        dbCursor<PurchaseOrder> last;
        if (last.select() > 0 && last.gotoLast())
            chooseCategory(last->category);

        ui->itemList->setColCount(int(lineWidths.size()));
        ui->itemList->setRowCount(1);
        for (int col = 0; col < ui->itemList->colCount(); ++col)
            ui->itemList->setCell(col, 0, QString::fromUtf8(lineHeaders[col]));
        for (int col = linePriceColumn; col <= lineAmountColumn; ++col)
            ui->itemList->setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        ui->itemList->setColumnWidths(restoreColumnWidths(widthType, lineWidths));
    });
    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
    ui->PageControl1->setCurrentIndex(0);
}

TPOForm::~TPOForm() = default;

StringGrid* TPOForm::itemList() const
{
    return ui->itemList;
}

QAction* TPOForm::printAction() const
{
    return ui->printAction;
}

void TPOForm::run(const std::function<void()>& action)
{
    // The lines and stock the window wrote are gone with the rollback: it cannot go on.
    if (!runAction(this, action))
        done(mrCancel);
}

bool TPOForm::runOpening(const std::function<void()>& open)
{
    // Every window this one opens writes without committing, so a transaction open before and
    // closed after was rolled back by an error there (which that window showed).
    const bool pending = mainDatabase.inTransaction();
    open();
    if (!pending || mainDatabase.inTransaction())
        return true;
    done(mrCancel);
    return false;
}

void TPOForm::done(int result)
{
    if (!saved)
        mainDatabase.rollback();
    QDialog::done(result);
}

void TPOForm::setOrderNumber(const QString& number)
{
    ui->id->setText(number);
}

dbReference<PurchaseOrderCategory> TPOForm::chosenCategory() const
{
    return categoryRefs.value(ui->category->currentIndex());
}

void TPOForm::refillCategories()
{
    const dbReference<PurchaseOrderCategory> chosen = chosenCategory();
    fillCategoryBox(ui->category, categoryRefs);
    chooseCategory(chosen);
}

void TPOForm::chooseCategory(dbReference<PurchaseOrderCategory> category)
{
    ui->category->setCurrentIndex(int(categoryRefs.indexOf(category)));
    categoryChange();
}

void TPOForm::categoryChange()
{
    dbCursor<PurchaseOrderCategory> category;
    ui->payMethod->setText(
        category.at(chosenCategory()) ? QString::fromUtf8(category->payMethod) : QString());
}

void TPOForm::showPurchaseOrder(const PurchaseOrder& order)
{
    chooseCategory(order.category);
    ui->id->setText(QString::number(order.id));
    supplierRef = order.supplier;
    dbCursor<Supplier> supplier;
    if (supplier.at(order.supplier))
        showSupplierFields(*supplier.get());
    ui->transDate->setDateTime(toDateTime(order.transDate));
    ui->remark->setPlainText(QString::fromUtf8(order.remark));
    lines.clear();
    ui->itemList->setRowCount(1);
    for (const dbReference<PurchaseItem> line : order.purchaseItems) {
        lines.append(line);
        ui->itemList->setRowCount(ui->itemList->rowCount() + 1);
        showLine(ui->itemList->rowCount() - 1);
    }
    showTotals();
    editedOrder = order;
    editedOrder->remark = buffer.add(order.remark);
}

bool TPOForm::entriesComplete(bool categoryChosen, const char* withoutLines)
{
    const char* refusal = !categoryChosen    ? "類別錯誤"
        : ui->id->text().trimmed().isEmpty() ? "編號錯誤"
        : lines.isEmpty()                    ? withoutLines
                                             : nullptr;
    if (refusal)
        infoBox(QString::fromUtf8(refusal), this);
    return !refusal;
}

bool TPOForm::readPurchaseOrder(PurchaseOrder& order)
{
    const int at = ui->category->currentIndex();
    if (!entriesComplete(at >= 0 && at < categoryRefs.size(), "最少要輸入一個採購貨品"))
        return false;
    const std::optional<int4> number = typedOrderNumber(ui->id->text());
    if (!number) {
        infoBox(QStringLiteral("採購編號錯誤, 必須是數值."), this);
        ui->PageControl1->setCurrentIndex(0);
        ui->id->selectAll();
        ui->id->setFocus();
        return false;
    }
    order.category = categoryRefs[at];
    order.id = *number;
    order.supplier = supplierRef;
    order.transDate = toDbDateTime(ui->transDate->dateTime());
    order.remark = buffer.add(ui->remark->toPlainText().toUtf8().constData());
    if (editedOrder)
        order.purchaseItems = editedOrder->purchaseItems;
    else
        order.purchaseItems.assign(lines.constData(), size_t(lines.size()));
    return true;
}

void TPOForm::saveActionExecute()
{
    if (!entriesComplete(ui->category->currentIndex() >= 0, "最少要輸入一個銷售貨品"))
        return;
    storeColumnWidths(widthType, ui->itemList->columnWidths());
    saved = true;
    done(mrOk);
}

void TPOForm::cancelActionExecute()
{
    done(mrCancel);
}

void TPOForm::printActionExecute()
{
    if (lines.isEmpty()) {
        infoBox(QStringLiteral("請先輸入銷售貨品."), this);
        return;
    }
    TPOReceiptForm layout(this);
    layout.loadPOLayout(0);
    const PurchaseOrderTexts texts { ui->supplier->text(), ui->person->text(),
        QString::fromUtf8(toDateText(toDbDateTime(ui->transDate->dateTime()))), ui->id->text(),
        ui->totalAmount->text() };
    QString error;
    if (!layout.printOrder(*ui->itemList, texts, &error))
        warningBox(error, this);
}

void TPOForm::helpActionExecute()
{
    openHelpPage(HelpPage::purchase);
}

bool TPOForm::refusedWithLines()
{
    if (lines.isEmpty())
        return false;
    infoBox(QStringLiteral("銷售中不能用此功能."), this);
    return true;
}

void TPOForm::addCatClick()
{
    if (refusedWithLines())
        return;
    const bool open = runOpening([this] {
        if (addCategoryToBox(ui->category, categoryRefs, this)) {
            categoriesChanged = true;
            categoryChange();
            ui->barcode->setFocus();
        }
    });
    if (open)
        mainDatabase.commit();
}

void TPOForm::editCatClick()
{
    if (refusedWithLines())
        return;
    if (ui->category->currentIndex() < 0) {
        infoBox(QStringLiteral("請先選擇要更改的類別."), this);
        return;
    }
    const bool open = runOpening([this] {
        if (editCategoryInBox(ui->category, categoryRefs, this)) {
            categoriesChanged = true;
            categoryChange();
        }
    });
    if (open)
        mainDatabase.commit();
}

void TPOForm::deleteCatClick()
{
    if (refusedWithLines())
        return;
    const CategoryDeletion deletion
        = deleteCategoryFromBox(ui->category, categoryRefs, &deletePurchaseOrderCategory, this);
    if (deletion == CategoryDeletion::Stopped)
        return;
    categoriesChanged |= deletion == CategoryDeletion::Removed;
    categoryChange();
    mainDatabase.commit();
}

void TPOForm::showSupplierFields(const Supplier& supplier)
{
    ui->supplierId->setText(QString::fromUtf8(supplier.id));
    ui->supplier->setText(QString::fromUtf8(supplier.name));
    ui->person->setText(QString::fromUtf8(supplier.person));
    ui->telephone->setText(QString::fromUtf8(supplier.telephone));
    ui->address->setPlainText(QString::fromUtf8(supplier.address1) + " "
        + QString::fromUtf8(supplier.address2) + "\n" + QString::fromUtf8(supplier.address3) + " "
        + QString::fromUtf8(supplier.address4));
    ui->address->moveCursor(QTextCursor::Start);
}

void TPOForm::setSupplier(dbReference<Supplier> supplier)
{
    dbCursor<Supplier> stored;
    if (!stored.at(supplier))
        return;
    if (stored->removed) {
        infoBox(QStringLiteral("供應商編號 '") + QString::fromUtf8(stored->id)
                + QStringLiteral("' 己被刪除, 不能採購."),
            this);
        return;
    }
    supplierRef = supplier;
    showSupplierFields(*stored.get());
    if (!stored->poCategory.isNull())
        chooseCategory(stored->poCategory);
}

void TPOForm::selectButtonClick()
{
    dbReference<Supplier> chosen;
    const bool open = runOpening([this, &chosen] {
        TSupplierListForm picker(this);
        picker.actionPanel->hide();
        if (picker.exec() == mrOk)
            chosen = dbReference<Supplier>(picker.chosenId());
    });
    if (open && !chosen.isNull())
        setSupplier(chosen);
}

void TPOForm::supplierIdEnter()
{
    if (ui->supplierId->text().trimmed().isEmpty()) {
        ui->saveButton->setFocus();
        return;
    }
    const dbReference<Supplier> supplier = recordNumbered<Supplier>(ui->supplierId->text());
    if (supplier.isNull()) {
        infoBox(QStringLiteral("採購編號錯誤."), this);
        ui->supplierId->selectAll();
        return;
    }
    setSupplier(supplier);
}

void TPOForm::addSupplierButtonClick()
{
    dbReference<Supplier> added;
    bool orderCategoriesChanged = false;
    const bool open = runOpening([this, &added, &orderCategoriesChanged] {
        TSupplierForm dialog(this);
        while (added.isNull() && dialog.exec() == mrOk)
            added = dialog.addSupplier();
        orderCategoriesChanged = dialog.poCategoriesChanged;
    });
    if (!open)
        return;
    if (orderCategoriesChanged) {
        categoriesChanged = true;
        refillCategories();
    }
    if (!added.isNull())
        setSupplier(added);
}

void TPOForm::productNumberEnter(TALEdit* field)
{
    if (ui->category->count() == 0) {
        infoBox(QStringLiteral("請先加入一個採購類別."), this);
        ui->addCat->setFocus();
        return;
    }
    if (field->text().trimmed().isEmpty()) {
        ui->PageControl1->setCurrentWidget(ui->supplierPage);
        ui->supplierId->selectAll();
        ui->supplierId->setFocus();
        return;
    }
    const dbReference<Product> product = recordNumbered<Product>(field->text());
    if (product.isNull()) {
        infoBox(QStringLiteral("找不到貨品條碼錯誤."), this);
        field->selectAll();
        return;
    }
    const std::optional<int> quantity = typedEntryQuantity();
    if (!quantity)
        return;
    // Bought again at the last purchase price, ordered and received at once.
    dbCursor<Product> stored;
    stored.at(product);
    if (!addItem({ product, *quantity, *quantity, stored->purchasePrice }))
        return;
    ui->quantity->setText(QStringLiteral("1"));
    field->clear();
}

std::optional<int> TPOForm::typedEntryQuantity()
{
    // Negative quantities are taken: they take goods back out at the price.
    const std::optional<int64_t> quantity = typedInteger(ui->quantity->text(), int4Lowest, int4Highest);
    if (!quantity) {
        infoBox(QStringLiteral("數量錯誤."), this);
        ui->quantity->selectAll();
        ui->quantity->setFocus();
        return std::nullopt;
    }
    return int(*quantity);
}

void TPOForm::quantityEnter()
{
    if (!typedEntryQuantity())
        return;
    ui->barcode->selectAll();
    ui->barcode->setFocus();
}

bool TPOForm::stockMoved(const std::function<void()>& move)
{
    try {
        move();
        return true;
    } catch (const StockRangeError& refusal) {
        infoBox(QString::fromUtf8(refusal.what()), this);
        return false;
    }
}

bool TPOForm::addItem(const PurchaseEntry& entry)
{
    AddedPurchaseLine added;
    if (!stockMoved([&] { added = addPurchaseLine(lines, entry, editedOrder ? &*editedOrder : nullptr); }))
        return false;
    const int row = added.position + 1;
    if (!added.merged)
        ui->itemList->setRowCount(row + 1);
    showLine(row);
    ui->itemList->selectRow(row);
    showTotals();
    showRemain(added.stock);
    return true;
}

void TPOForm::insertItemButtonClick()
{
    if (!productPicker) {
        productPicker = std::make_unique<TProductListForm>(this);
        productPicker->grid->setColWidth(TProductListForm::averageCostColumn, 0);
        productPicker->grid->setColWidth(TProductListForm::amountColumn, 0);
        productPicker->grid->setColumnsSizable(false);
        productPicker->actionPanel->hide();
    }
    std::optional<PurchaseEntry> entry;
    const bool open = runOpening([this, &entry] {
        TPIForm dialog(this);
        dialog.productPicker = productPicker.get();
        if (dialog.exec() == mrOk)
            entry = dialog.entry();
    });
    if (open && entry)
        addItem(*entry);
}

int TPOForm::selectedLineRow() const
{
    const int row = ui->itemList->selection().top;
    return row >= 1 && row <= lines.size() ? row : 0;
}

void TPOForm::updateItemButtonClick()
{
    const int row = selectedLineRow();
    if (row == 0)
        return;
    dbCursor<PurchaseItem> line;
    if (!line.at(lines[row - 1]))
        throw dbException(0, "這採購貨品已不存在.");
    dbCursor<Product> product;
    if (!product.at(line->product))
        return; // the product was deleted: nothing is left to change
    std::optional<PurchaseEntry> entry;
    const bool open = runOpening([this, &line, &entry] {
        TPIForm dialog(this);
        dialog.showLine(*line.get());
        if (dialog.exec() == mrOk)
            entry = dialog.entry();
    });
    if (!open || !entry)
        return;
    std::optional<int> stock;
    if (!stockMoved([&] {
            stock = changePurchaseLine(lines[row - 1], entry->ordered, entry->received, entry->price);
        }))
        return;
    showRemain(stock);
    showLine(row);
    showTotals();
}

void TPOForm::deleteItemButtonClick()
{
    const int row = selectedLineRow();
    if (row == 0)
        return;
    if (!confirmBox(
            QStringLiteral("刪除貨品 '") + ui->itemList->cells(lineNameColumn, row) + QStringLiteral("' 嗎?"),
            this))
        return;
    std::optional<int> stock;
    if (!stockMoved(
            [&] { stock = removePurchaseLine(lines, row - 1, editedOrder ? &*editedOrder : nullptr); }))
        return;
    showRemain(stock);
    ui->itemList->removeRow(row);
    showTotals();
    // A category button's commit would now store the removal without the order.
    for (QWidget* button : { ui->addCat, ui->editCat, ui->deleteCat })
        button->hide();
}

void TPOForm::inAllButtonClick()
{
    if (!confirmBox(QStringLiteral("是否全數採購數量存入嗎?"), this))
        return;
    if (!stockMoved([this] { receiveAllLines(lines); }))
        return;
    for (int row = 1; row <= lines.size(); ++row)
        showLine(row);
}

void TPOForm::showLine(int row)
{
    const QStringList texts = purchaseLineTexts(lines[row - 1]);
    for (int col = 0; col < texts.size(); ++col)
        ui->itemList->setCell(col, row, texts[col]);
}

void TPOForm::showTotals()
{
    const PurchaseTotals totals = purchaseTotals(lines);
    ui->totalCount->setText(formatMoney(double(totals.ordered)));
    ui->totalAmount->setText(formatNumberGrouped(totals.amount, false));
}

void TPOForm::showRemain(std::optional<int> stock)
{
    if (stock)
        ui->remain->setText(formatMoney(*stock));
}
