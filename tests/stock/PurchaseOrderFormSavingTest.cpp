/*
 * Drives the purchase order window through its fields and buttons and checks what it shows, stores
 * and takes back. A test stores its categories, suppliers and orders first, since the window reads
 * them, then queues the expected message or arms a handler for the next modal window before the
 * step that brings it up. The window's lines, stock changes and added suppliers stay uncommitted
 * in the shared mainDatabase, so cancelling undoes them, while a changed category is committed at
 * once. Saving checks the input and closes with mrOk; readPurchaseOrder afterwards turns the
 * fields into an order.
 */
#include "PurchaseOrderFormTest.h"
#include "controls/ModalResult.h"
#include "data/ColumnWidths.h"
#include "stock/TCategoryForm.h"
#include "stock/TSupplierForm.h"
#include "stock/TSupplierListForm.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

TEST_F(PurchaseOrderForm, OpensOnTheLastOrdersCategoryAndSavesAfterItsChecks)
{
    {
        // With no order stored there is no category to open on, so nothing is selected and the
        // payment field stays blank. The block ends this window before the orders below are
        // stored.
        TPOForm empty;
        EXPECT_EQ(empty.windowTitle(), "採購貨品表格");
        EXPECT_EQ(category(empty)->currentIndex(), -1);
        EXPECT_EQ(field(&empty, "payMethod")->text(), "");
        EXPECT_TRUE(empty.printAction()->isEnabled());
    }
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto monthly = addOrderCategory("月結", "支票");
    // The last order uses 月結, the second entry of the list, so opening on it cannot come from a
    // default to the first entry.
    addOrder({}, monthly);
    addOrder({}, cash);
    addOrder({}, monthly);

    TPOForm form;
    EXPECT_EQ(category(form)->currentText(), "月結");
    EXPECT_EQ(field(&form, "payMethod")->text(), "支票");
    // Widths for the eight grid columns are stored by now, before the order is saved.
    EXPECT_EQ(storedColumnWidths(TPOForm::widthType).size(), 8u);
    choose(category(form), 0);
    EXPECT_EQ(field(&form, "payMethod")->text(), "現金付款");

    // The save checks run in a fixed order: category, number, lines. A save stops at the first
    // that fails, so one message is queued per call and one fault is mended between calls.
    category(form)->setCurrentIndex(-1);
    dialogs.info("類別錯誤");
    form.saveActionExecute();
    choose(category(form), 0);
    form.setOrderNumber("   ");
    dialogs.info("編號錯誤");
    form.saveActionExecute();
    // 12A gets past the save check, which here refuses a blank number. That it is not numeric
    // shows up later, in readPurchaseOrder.
    form.setOrderNumber("12A");
    dialogs.info("最少要輸入一個銷售貨品");
    form.saveActionExecute();
    EXPECT_FALSE(form.saved);

    enterNumber(form, "P1");
    form.saveActionExecute();
    EXPECT_TRUE(form.saved);
    EXPECT_EQ(form.result(), mrOk);
    PurchaseOrder order;
    dialogs.info("採購編號錯誤, 必須是數值.");
    EXPECT_FALSE(form.readPurchaseOrder(order));
    // Eleven digits are numeric but larger than 2147483647, and are refused with the same message
    // as letters.
    form.setOrderNumber("99999999999");
    dialogs.info("採購編號錯誤, 必須是數值.");
    EXPECT_FALSE(form.readPurchaseOrder(order));

    // Spaces around the number are dropped, so " 12 " is read as 12. The order has no supplier,
    // which is accepted.
    form.setOrderNumber(" 12 ");
    child<QPlainTextEdit>(&form, "remark")->setPlainText("貨到付款");
    ASSERT_TRUE(form.readPurchaseOrder(order));
    EXPECT_EQ(order.id, 12);
    EXPECT_EQ(order.category, cash);
    EXPECT_TRUE(order.supplier.isNull());
    EXPECT_STREQ(order.remark, "貨到付款");
    ASSERT_EQ(order.purchaseItems.length(), 1u);
    EXPECT_EQ(storedRecord(order.purchaseItems[0]).product, cream);
}

TEST_F(PurchaseOrderForm, CategoryButtonsCommitAndRefuseWhileALineExists)
{
    // Both a supplier and an order refer to this category, so deleting it is refused even after
    // the question is answered with yes.
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto supplier = addSupplier({ .id = "S1", .name = "甲", .poCategory = cash });
    addOrder(supplier, cash);
    {
        TPOForm form;
        ui::showWindow(&form);
        dialogs.confirm(true, "刪除這個類別?");
        dialogs.info("還有採購貨品使用這類別, 不能刪除.");
        click(&form, "deleteCat");
        // Drops whatever is still uncommitted. Had the refused deletion committed, the column
        // widths would survive this rollback.
        mainDatabase.rollback();
        EXPECT_TRUE(storedColumnWidths(TPOForm::widthType).empty()) << "a refusal commits nothing";
        EXPECT_FALSE(form.categoriesChanged);

        auto added = onNextModal<TPaymentCategoryForm>([](TPaymentCategoryForm* dialog) {
            field(dialog, "name")->setText("信用卡");
            field(dialog, "payMethod")->setText("VISA");
            child<TXiButton>(dialog, "uSave")->click();
        });
        click(&form, "addCat");
        EXPECT_TRUE(added->done);
        EXPECT_EQ(entries(category(form)), (QStringList { "現金", "信用卡" }));
        EXPECT_EQ(category(form)->currentIndex(), 1);
        EXPECT_EQ(field(&form, "payMethod")->text(), "VISA");
        EXPECT_EQ(form.focusWidget(), field(&form, "barcode"));
        EXPECT_TRUE(form.categoriesChanged);

        // Answering no deletes nothing, yet the selection moves from the new category back to
        // entry 0, the one the last order uses, and the payment text follows.
        dialogs.confirm(false, "刪除這個類別?");
        click(&form, "deleteCat");
        EXPECT_EQ(category(form)->currentIndex(), 0);
        EXPECT_EQ(field(&form, "payMethod")->text(), "現金付款");

        enterNumber(form, "P1");
        // With a line in the order the three buttons may show the message and nothing else, so a
        // category dialog opening here is a failure.
        NoOtherModal nothingOpens(&form);
        for (const char* button : { "addCat", "editCat", "deleteCat" }) {
            dialogs.info("銷售中不能用此功能.");
            click(&form, button);
        }
        form.cancelActionExecute();
    }
    // Cancelling took the P1 line and its receipt back, so the stock is 10 again, but the category
    // added earlier remains because adding it had committed it.
    EXPECT_EQ(countOf<PurchaseOrderCategory>(), 2) << "the added category was committed";
    EXPECT_EQ(storedRecord(cream).quantity, 10);
}

TEST_F(PurchaseOrderForm, ASupplierIsTakenByPickerNumberOrAdditionUnlessRemoved)
{
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto monthly = addOrderCategory("月結", "支票");
    const auto shops = addCategory("商店", "S", 5);
    Supplier gone;
    gone.id = "S9";
    gone.removed = true;
    const dbReference<Supplier> removed = insert(gone);
    mainDatabase.commit();
    dbCursor<Supplier> writing(dbCursorForUpdate);
    const auto supplier = addSupplier({ .id = "S1",
        .name = "美容批發",
        .person = "陳先生",
        .telephone = "21234567",
        .category = shops,
        .poCategory = monthly });
    // Moves the update cursor onto the new supplier, so that the address parts can be written to
    // that record.
    writing.at(supplier);
    writing->address1 = "九龍";
    writing->address2 = "彌敦道";
    writing->address3 = "一號";
    writing.update();
    mainDatabase.commit();

    TPOForm form;
    ui::showWindow(&form);
    choose(category(form), 0);
    enterNumber(form, "P1");
    // The number is stored as S1; typing it in lower case still finds the supplier.
    field(&form, "supplierId")->setText("s1");
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    EXPECT_EQ(form.supplierRef, supplier);
    EXPECT_EQ(field(&form, "supplier")->text(), "美容批發");
    EXPECT_EQ(field(&form, "person")->text(), "陳先生");
    EXPECT_EQ(field(&form, "telephone")->text(), "21234567");
    // The parts are joined as first, space, second, line break, third, space, so the trailing
    // space belongs to the expected text.
    EXPECT_EQ(child<QPlainTextEdit>(&form, "address")->toPlainText(), "九龍 彌敦道\n一號 ");
    EXPECT_EQ(category(form)->currentText(), "月結") << "the supplier's category, also with a line";
    EXPECT_EQ(field(&form, "payMethod")->text(), "支票");

    const QString refusal = "供應商編號 'S9' 己被刪除, 不能採購.";
    // Three ways for a typed number to bring no new supplier: S9 is marked removed, S7 does not
    // exist, and an empty field just passes the focus on to the save button. The supplier taken
    // before stays.
    field(&form, "supplierId")->setText("S9");
    dialogs.info(refusal);
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    field(&form, "supplierId")->setText("S7");
    dialogs.info("採購編號錯誤.");
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    field(&form, "supplierId")->clear();
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "saveButton"));

    auto picked = onNextModal<TSupplierListForm>([removed](TSupplierListForm* list) {
        for (int row = 1; row < list->grid->rowCount(); ++row)
            if (list->objectId(row) == removed.getOid())
                ui::doubleClickCell(*list->grid, 2, row);
    });
    dialogs.info(refusal);
    click(&form, "selectButton");
    EXPECT_TRUE(picked->done);

    // The new supplier gets number S5 from the prefix S and the running number 5, which then
    // becomes 6. It is saved with the removed mark, so the order refuses it and keeps S1.
    auto addedRemoved = onNextModal<TSupplierForm>([](TSupplierForm* dialog) {
        dialog->chooseCategory(0);
        field(dialog, "name")->setText("已結業");
        child<QCheckBox>(dialog, "removed")->setChecked(true);
        dialog->saveActionExecute();
    });
    dialogs.info("供應商編號 'S5' 己被刪除, 不能採購.");
    click(&form, "addSupplierButton");
    EXPECT_TRUE(addedRemoved->done);
    EXPECT_EQ(form.supplierRef, supplier);
    EXPECT_FALSE(recordNumbered<Supplier>("S5").isNull()) << "stored, but not the order's";
    EXPECT_EQ(runningNumber(shops), 6);
    (void)cash;
}

TEST_F(PurchaseOrderForm, CategoriesChangedInTheSupplierDialogKeepTheOrdersCategory)
{
    const auto cash = addOrderCategory("現金");
    const auto monthly = addOrderCategory("月結");
    addCategory("商店", "S", 1);
    TPOForm form;
    ui::showWindow(&form);
    choose(category(form), 1);

    // Entry 1 is renamed and entry 0 deleted inside the dialog. Cancelling the dialog does not
    // bring either back, since category changes are committed on their own.
    auto edited = onNextModal<TSupplierForm>([this](TSupplierForm* dialog) {
        auto* orderCategories = child<QComboBox>(dialog, "poCategory");
        choose(orderCategories, 1);
        auto renamed = onNextModal<TPaymentCategoryForm>([](TPaymentCategoryForm* categoryDialog) {
            field(categoryDialog, "name")->setText("月底結");
            child<TXiButton>(categoryDialog, "uSave")->click();
        });
        child<TXiButton>(dialog, "poCategoryUpdateButton")->click();
        EXPECT_TRUE(renamed->done);
        choose(orderCategories, 0);
        dialogs.confirm(true, "刪除這個類別?");
        child<TXiButton>(dialog, "poCategoryDeleteButton")->click();
        dialog->cancelActionExecute();
    });
    click(&form, "addSupplierButton");
    EXPECT_TRUE(edited->done);
    EXPECT_TRUE(form.categoriesChanged);
    EXPECT_EQ(entries(category(form)), QStringList { "月底結" });
    // The order's category has moved from index 1 to index 0. The window has to find it again by
    // its record, as both its old position and its old name are gone.
    EXPECT_EQ(category(form)->currentText(), "月底結");
    enterNumber(form, "P1");
    form.setOrderNumber("1");
    PurchaseOrder order;
    ASSERT_TRUE(form.readPurchaseOrder(order));
    EXPECT_EQ(order.category, monthly);
    EXPECT_FALSE(isStored(cash));
}

TEST_F(PurchaseOrderForm, CancellingRestoresEveryProductAndDropsAnAddedSupplier)
{
    addOrderCategory("現金");
    addCategory("商店", "S", 1);
    // Quantity, average and purchase price are all kept, because a receipt changes the prices as
    // well as the count.
    const Stock creamBefore = stockOf(cream), soapBefore = stockOf(soap);
    TPOForm form;
    ui::showWindow(&form);
    field(&form, "quantity")->setText("3");
    enterNumber(form, "P1");
    addThroughDialog(form, soap, "5", "5", "9");
    addThroughDialog(form, cream, "2", "1", "4");
    // Cream goes from 10 to 13 by barcode and to 14 by dialog; setting the first line's receipt to
    // 0 leaves 11. Row 2 is the soap line, deleted next.
    form.itemList()->selectRow(1);
    auto changed = onNextModal<TPIForm>([](TPIForm* dialog) {
        field(dialog, "quantity")->setText("0");
        dialog->YesActionExecute();
    });
    click(&form, "updateItemButton");
    EXPECT_TRUE(changed->done);
    form.itemList()->selectRow(2);
    dialogs.confirm(true);
    click(&form, "deleteItemButton");
    auto added = onNextModal<TSupplierForm>([](TSupplierForm* dialog) {
        dialog->chooseCategory(0);
        field(dialog, "name")->setText("新供應商");
        dialog->saveActionExecute();
    });
    click(&form, "addSupplierButton");
    EXPECT_TRUE(added->done);
    EXPECT_FALSE(form.supplierRef.isNull());
    EXPECT_NE(stockOf(cream), creamBefore);

    // Escape acts as cancel. It also drops the supplier saved a moment ago, so saving in that
    // dialog cannot have committed it.
    ui::pressShortcut(&form, QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stockOf(cream), creamBefore);
    EXPECT_EQ(stockOf(soap), soapBefore);
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    EXPECT_EQ(countOf<Supplier>(), 0);
}

TEST_F(PurchaseOrderForm, ADatabaseErrorClosesTheWindowCancelled)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    enterNumber(form, "P1");
    // The line disappears behind the window's back.
    dbCursor<PurchaseItem> line(dbCursorForUpdate);
    // The order has one line, so selecting without a condition lands on it. The window still lists
    // the row, and changing it then fails on the missing record.
    line.select();
    line.remove();
    dialogs.warning(false);
    form.itemList()->selectRow(1);
    click(&form, "updateItemButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(stockOf(cream).quantity, 10);

    // An error in a window it opened: that window's guard rolled back, so the lines are gone.
    TPOForm again;
    ui::showWindow(&again);
    enterNumber(again, "P1");
    auto failed = onNextModal<TSupplierForm>([](TSupplierForm* dialog) {
        // This rollback also drops the P1 line that the order window still lists, so the window
        // cannot go on and closes with mrCancel.
        mainDatabase.rollback();
        dialog->cancelActionExecute();
    });
    click(&again, "addSupplierButton");
    EXPECT_TRUE(failed->done);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), mrCancel);
}

} // namespace
