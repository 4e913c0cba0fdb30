/*
 * Defines the fixture for the purchase order window and tests how entered lines move stock,
 * average price and purchase price. SetUp stores two products with known figures; the helpers type
 * into named fields, click named buttons and read the stored product back, so that a test compares
 * the database and not just the screen. Modal windows block the click that opens them, so handlers
 * and expected messages are always set up before that click. The window's work stays uncommitted
 * in mainDatabase until it ends, which is why cancelling, or a rollback between two windows,
 * returns the products to their first figures.
 */
#include "SupplierTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/Numbers.h"
#include "platform/StringGrid.h"
#include "stock/TCategoryForm.h"
#include "stock/TPIForm.h"
#include "stock/TPOForm.h"
#include "stock/TProductListForm.h"
#include "stock/TSupplierForm.h"
#include "stock/TSupplierListForm.h"
#include "support/BackOfficeNumberBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Names such as cream and soap, and the figures given to them here, are relied on by the expected
// numbers of the tests below; changing one means reworking those sums.
class PurchaseOrderForm : public SupplierTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as the unit and the products are stored on top of it.
        SupplierTest::SetUp();
        unit = storedName<ProductUnit>("支");
        // Ten in stock at an average of 5 make a stock value of 50, the starting term in the
        // expected averages. The purchase price of 8 is what a barcode entry buys at.
        cream = addProduct({ .id = "P1",
            .name = "面霜",
            .unit = unit,
            .quantity = 10,
            .averagePrice = 5,
            .purchasePrice = 8 });
        // No unit and no quantity are given, so the grid shows an empty unit and the stock starts
        // from 0.
        soap = addProduct({ .id = "P2", .name = "皂", .averagePrice = 2, .purchasePrice = 3 });
    }

    static TALEdit* field(const QObject* window, const char* name) { return child<TALEdit>(window, name); }
    static void click(const QObject* window, const char* button)
    {
        child<TXiButton>(window, button)->click();
    }
    static QComboBox* category(const TPOForm& form) { return child<QComboBox>(&form, "category"); }

    // Enter of a product number in the barcode field (or another entry field).
    static void enterNumber(TPOForm& form, const QString& number, const char* entry = "barcode")
    {
        field(&form, entry)->setText(number);
        ui::pressKey(field(&form, entry), Qt::Key_Return);
    }

    // The three product figures a receipt can change, compared as one value. The doubles are
    // compared exactly, with no tolerance, so expected averages are written as the calculation and
    // not as a rounded number.
    struct Stock {
        int quantity;
        double average, purchasePrice;
        bool operator==(const Stock&) const = default;
    };
    // Reads the stored record again at each call, so the result is a snapshot that later receipts
    // do not alter.
    static Stock stockOf(dbReference<Product> product)
    {
        const Product stored = storedRecord(product);
        return { stored.quantity, stored.averagePrice, stored.purchasePrice };
    }

    // "加" with the picker choosing `product` and the dialog given the quantities and price.
    void addThroughDialog(TPOForm& form, dbReference<Product> product, const QString& ordered,
        const QString& received, const QString& price)
    {
        auto added = onNextModal<TPIForm>([&](TPIForm* dialog) {
            auto picked = onNextModal<TProductListForm>([product](TProductListForm* picker) {
                // Row 0 is the header. The product is found by its object id, so the order of the
                // list does not matter.
                for (int row = 1; row < picker->grid->rowCount(); ++row)
                    if (picker->objectId(row) == product.getOid())
                        ui::clickCell(*picker->grid, 2, row);
            });
            // The picker must have closed before the fields are filled in; until then the dialog
            // has no product to go with them.
            ASSERT_TRUE(picked->waitDone());
            field(dialog, "ordered")->setText(ordered);
            field(dialog, "quantity")->setText(received);
            field(dialog, "price")->setText(price);
            dialog->YesActionExecute();
        });
        click(&form, "insertItemButton");
        EXPECT_TRUE(added->done);
    }

    dbReference<ProductUnit> unit;
    dbReference<Product> cream, soap;
};

TEST_F(PurchaseOrderForm, OpensOnTheLastOrdersCategoryAndSavesAfterItsChecks)
{
    {
        // No order exists yet, so the window has no category to propose and leaves the payment
        // method blank.
        TPOForm empty;
        EXPECT_EQ(empty.windowTitle(), "採購貨品表格");
        EXPECT_EQ(category(empty)->currentIndex(), -1);
        EXPECT_EQ(field(&empty, "payMethod")->text(), "");
        EXPECT_TRUE(empty.printAction()->isEnabled());
    }
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto monthly = addOrderCategory("月結", "支票");
    // The categories alternate and the last order decides: 月結 is shown although 現金 is the first
    // entry in the list.
    addOrder({}, monthly);
    addOrder({}, cash);
    addOrder({}, monthly);

    TPOForm form;
    EXPECT_EQ(category(form)->currentText(), "月結");
    EXPECT_EQ(field(&form, "payMethod")->text(), "支票");
    EXPECT_EQ(storedColumnWidths(TPOForm::widthType).size(), 8u);
    choose(category(form), 0);
    EXPECT_EQ(field(&form, "payMethod")->text(), "現金付款");

    // Each save reports the first failed check and goes no further. The category comes before the
    // number, and the number before the lines, so the faults are mended one at a time in that
    // order.
    category(form)->setCurrentIndex(-1);
    dialogs.info("類別錯誤");
    form.saveActionExecute();
    choose(category(form), 0);
    form.setOrderNumber("   ");
    dialogs.info("編號錯誤");
    form.saveActionExecute();
    form.setOrderNumber("12A");
    dialogs.info("最少要輸入一個銷售貨品");
    form.saveActionExecute();
    EXPECT_FALSE(form.saved);

    // One line is enough for the save to pass, even with 12A still in the number field.
    enterNumber(form, "P1");
    form.saveActionExecute();
    EXPECT_TRUE(form.saved);
    EXPECT_EQ(form.result(), mrOk);
    PurchaseOrder order;
    // Reading the order applies the stricter rule: the number must be a whole number that fits. A
    // refused read returns false after its message.
    dialogs.info("採購編號錯誤, 必須是數值.");
    EXPECT_FALSE(form.readPurchaseOrder(order));
    form.setOrderNumber("99999999999");
    dialogs.info("採購編號錯誤, 必須是數值.");
    EXPECT_FALSE(form.readPurchaseOrder(order));

    form.setOrderNumber(" 12 ");
    child<QPlainTextEdit>(&form, "remark")->setPlainText("貨到付款");
    ASSERT_TRUE(form.readPurchaseOrder(order));
    EXPECT_EQ(order.id, 12);
    EXPECT_EQ(order.category, cash);
    EXPECT_TRUE(order.supplier.isNull());
    EXPECT_STREQ(order.remark, "貨到付款");
    // The single line is the one entered by barcode, held in the order as a reference to its
    // stored record.
    ASSERT_EQ(order.purchaseItems.length(), 1u);
    EXPECT_EQ(storedRecord(order.purchaseItems[0]).product, cream);
}

TEST_F(PurchaseOrderForm, ProductNumbersAreOrderedAndReceivedAtTheLastPurchasePrice)
{
    TPOForm form;
    ui::showWindow(&form);
    // A line needs a category. With none stored the entry is refused and the focus goes to the
    // button that adds one.
    dialogs.info("請先加入一個採購類別.");
    enterNumber(form, "P1");
    EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "addCat"));
    mainDatabase.rollback();

    addOrderCategory("現金");
    TPOForm entering;
    ui::showWindow(&entering);
    // A blank number means the entry of goods is finished: the window turns to the supplier page
    // instead of reporting an unknown product.
    enterNumber(entering, "  ");
    EXPECT_EQ(child<QTabWidget>(&entering, "PageControl1")->currentWidget()->objectName(), "supplierPage");
    EXPECT_EQ(entering.focusWidget(), field(&entering, "supplierId"));

    dialogs.info("找不到貨品條碼錯誤.");
    enterNumber(entering, "P9");
    // The product number is valid here, so it is the quantity alone that stops the line. The grid
    // keeps its header row and no line record is stored.
    for (const char* quantity : { "2.5", "", "x" }) {
        field(&entering, "quantity")->setText(quantity);
        dialogs.info("數量錯誤.");
        enterNumber(entering, "P1");
    }
    EXPECT_EQ(entering.itemList()->rowCount(), 1) << "a quantity that is no whole number adds nothing";
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    field(&entering, "quantity")->setText("x");
    dialogs.info("數量錯誤.");
    ui::pressKey(field(&entering, "quantity"), Qt::Key_Return);

    // The quantity counts for one entry. After P1 is taken three times it falls back to 1, which
    // the next two entries then use.
    field(&entering, "quantity")->setText("3");
    enterNumber(entering, "P1");
    EXPECT_EQ(field(&entering, "quantity")->text(), "1");
    EXPECT_EQ(field(&entering, "barcode")->text(), "");
    enterNumber(entering, "P1", "productId");
    enterNumber(entering, "P2", "productId");
    const QList<QStringList> rows = ui::gridRows(*entering.itemList());
    ASSERT_EQ(rows.size(), 2);
    // The second P1 entry joins the first line, as product and price are the same: 3 + 1 = 4
    // ordered and received, 4 × 8 = 32.00.
    EXPECT_EQ(rows[0].mid(1), (QStringList { "P1", "面霜", "支", "8.00", "4", "4", "32.00" }));
    EXPECT_EQ(rows[1].mid(1), (QStringList { "P2", "皂", "", "3.00", "1", "1", "3.00" }));
    // Fits the stock of the product entered last: soap started at 0 and received 1. The totals
    // cover both lines, 4 + 1 = 5 pieces and 32 + 3 = 35.00.
    EXPECT_EQ(field(&entering, "remain")->text(), "1");
    EXPECT_EQ(field(&entering, "totalCount")->text(), "5");
    EXPECT_EQ(field(&entering, "totalAmount")->text(), "35.00");
    // Ten at 5 and four at 8 are worth 50 + 32 = 82, spread over 14 pieces, or about 5.86 each.
    EXPECT_EQ(stockOf(cream), (Stock { 14, (50 + 32) / 14.0, 8 }));
}

TEST_F(PurchaseOrderForm, TheOrderNumberAndTheEntryQuantityAreWholeNumbersThatFit)
{
    addOrderCategory("現金");
    std::unique_ptr<TPOForm> form;
    // Ends the previous window first, then rolls back what it left uncommitted, then opens a new
    // one. In this order each text starts from the stock set up by the fixture.
    auto freshForm = [&] {
        form.reset();
        mainDatabase.rollback();
        form = std::make_unique<TPOForm>();
        ui::showWindow(form.get());
        choose(category(*form), 0);
    };
    // Blank texts are left out, as the save check has its own message for them. The other texts
    // have to be refused when the order is read.
    expectNumbersRefused(dialogs, hostileNumberTextsBut({ "", " " }),
        { .message = "採購編號錯誤, 必須是數值.",
            .freshBox =
                [&] {
                    // The order gets a line, so that the number is the one thing wrong with it.
                    freshForm();
                    enterNumber(*form, "P1");
                    return field(form.get(), "id");
                },
            .save =
                [&] {
                    // The save step reads the order through the unique_ptr captured by reference,
                    // so it reaches the window made last by freshForm.
                    PurchaseOrder order;
                    EXPECT_FALSE(form->readPurchaseOrder(order)) << "the list stores nothing";
                },
            .nothingStored = [] {} });

    // Negative entry quantities take goods back out at the price; anything else is refused.
    const QStringList refusedQuantities = hostileNumberTextsBut({ "-1" });
    expectNumbersRefused(dialogs, refusedQuantities,
        { .message = "數量錯誤.",
            .freshBox =
                [&] {
                    freshForm();
                    return field(form.get(), "quantity");
                },
            .save = [&] { enterNumber(*form, "P1"); },
            .nothingStored =
                [&] {
                    EXPECT_EQ(countOf<PurchaseItem>(), 0);
                    // The figures of SetUp, unchanged: a refused quantity moves neither the stock
                    // nor the prices.
                    EXPECT_EQ(stockOf(cream), (Stock { 10, 5, 8 }));
                } });
    // The same texts once more, now with Return pressed in the quantity field itself, which checks
    // the text before a product number is entered.
    expectNumbersRefused(dialogs, refusedQuantities,
        { .message = "數量錯誤.",
            .freshBox =
                [&] {
                    freshForm();
                    return field(form.get(), "quantity");
                },
            .save = [&] { ui::pressKey(field(form.get(), "quantity"), Qt::Key_Return); },
            .nothingStored = [] {} });
}

TEST_F(PurchaseOrderForm, AReceiptThatWouldPushTheStockPastItsFieldIsRefusedAndTheOrderGoesOn)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    choose(category(form), 0);
    enterNumber(form, "P1");
    EXPECT_EQ(stockOf(cream).quantity, 11);

    // The product already holds 11, so adding 2147483647 would pass the largest int. The entry is
    // refused before the line or the stock is touched.
    field(&form, "quantity")->setText("2147483647");
    dialogs.info("存貨數量超出範圍.");
    enterNumber(form, "P1");
    EXPECT_TRUE(form.isVisible()) << "the window and its first line stay";
    EXPECT_EQ(form.itemList()->rowCount(), 2);
    EXPECT_EQ(form.itemList()->cells(5, 1), "1");
    EXPECT_EQ(stockOf(cream), (Stock { 11, (50 + 8) / 11.0, 8 }));
    ASSERT_EQ(countOf<PurchaseItem>(), 1);
    EXPECT_EQ(allRecords<PurchaseItem>()[0].ordered, 1);

    // Bought at another price, the line is new; its receipt alone fits, the full receipt does not.
    addThroughDialog(form, cream, "2147483640", "0", "1");
    ASSERT_EQ(form.itemList()->rowCount(), 3);
    // Receiving the new line in full would give 11 + 2147483640 = 2147483651, four more than an
    // int can hold. The refusal comes after the yes to the question.
    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    dialogs.info("存貨數量超出範圍.");
    click(&form, "inAllButton");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(stockOf(cream).quantity, 11);
    EXPECT_EQ(form.itemList()->cells(6, 2), "0") << "no line received";
    // The stored lines must agree with the grid: the first keeps its one piece received, the large
    // one still has none.
    for (const PurchaseItem& line : allRecords<PurchaseItem>())
        EXPECT_EQ(line.quantity, line.ordered == 1 ? 1 : 0);
}

TEST_F(PurchaseOrderForm, TotalsAreTheSumsOfTheLinesWhateverTheDecimals)
{
    addOrderCategory("現金");
    // Three at 1.005 and two at 1.5 come to 3.015 + 3 = 6.015, which shows as 6 without decimals
    // and as 6.0 with one.
    const auto cheap = addProduct({ .id = "P3", .purchasePrice = 1.005 });
    const auto half = addProduct({ .id = "P4", .purchasePrice = 1.5 });
    // decimalPlaces is shared by the whole program, so it is put back after the loop. An ASSERT
    // inside the loop would return early and leave the changed value to later tests.
    const int decimals = decimalPlaces;
    for (const auto& [places, expected] : { std::pair { 0, "6" }, { 1, "6.0" } }) {
        SCOPED_TRACE(places);
        decimalPlaces = places;
        TPOForm form;
        field(&form, "quantity")->setText("3");
        enterNumber(form, "P3");
        enterNumber(form, "P4");
        enterNumber(form, "P4");
        // Added up from rounded texts the amount would read 3, 5, 7 at no decimals.
        EXPECT_EQ(field(&form, "totalAmount")->text(), expected);
        EXPECT_EQ(field(&form, "totalAmount")->text(), formatNumberGrouped(3 * 1.005 + 2 * 1.5, false));
        // Cancelling takes the receipts back, so the second round starts from empty stock and both
        // products end at 0.
        form.cancelActionExecute();
    }
    decimalPlaces = decimals;
    EXPECT_EQ(storedRecord(cheap).quantity, 0);
    EXPECT_EQ(storedRecord(half).quantity, 0);
}

TEST_F(PurchaseOrderForm, DialogLinesAreAddedChangedReceivedAndRemoved)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    addThroughDialog(form, soap, "10", "4", "6");
    // The stock was empty, so the average becomes the price of the four received pieces, 6.
    EXPECT_EQ(stockOf(soap), (Stock { 4, 6, 6 }));
    addThroughDialog(form, cream, "2", "0", "7.5");
    EXPECT_EQ(stockOf(cream), (Stock { 10, 5, 7.5 })) << "nothing received: only the purchase price";

    form.itemList()->selectRow(1);
    auto changed = onNextModal<TPIForm>([](TPIForm* dialog) {
        EXPECT_EQ(field(dialog, "price")->text(), "6.00");
        field(dialog, "ordered")->setText("12");
        field(dialog, "quantity")->setText("10");
        field(dialog, "price")->setText("7");
        dialog->YesActionExecute();
    });
    ui::doubleClickCell(*form.itemList(), 2, 1);
    EXPECT_TRUE(changed->done);
    // The old receipt is replaced, not added to: the four at 6 go out and ten at 7 come in, so the
    // average is 7 with no trace of the earlier price.
    EXPECT_EQ(stockOf(soap), (Stock { 10, 7, 7 }));
    // The amount is counted on the ordered quantity, 12 × 7 = 84.00, not on the ten received. With
    // 2 × 7.5 = 15 for the cream line the total is 99.00.
    EXPECT_EQ(ui::gridRow(*form.itemList(), 1).mid(4), (QStringList { "7.00", "12", "10", "84.00" }));
    EXPECT_EQ(field(&form, "remain")->text(), "10");
    EXPECT_EQ(field(&form, "totalAmount")->text(), "99.00");

    // Receiving in full brings in what is still open: two more soap at 7, and both cream.
    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    click(&form, "inAllButton");
    EXPECT_EQ(stockOf(soap), (Stock { 12, 7, 7 }));
    // Two at 7.5 and ten at 5 are worth 15 + 50 = 65, over 12 pieces about 5.42.
    EXPECT_EQ(stockOf(cream), (Stock { 12, 7.5 * 2 / 12 + 5 * 10 / 12.0, 7.5 }));
    EXPECT_EQ(ui::gridRow(*form.itemList(), 2).at(6), "2");

    form.itemList()->selectRow(1);
    dialogs.confirm(false, "刪除貨品 '皂' 嗎?");
    click(&form, "deleteItemButton");
    EXPECT_EQ(form.itemList()->rowCount(), 3);
    dialogs.confirm(true, "刪除貨品 '皂' 嗎?");
    click(&form, "deleteItemButton");
    // Deleting the line takes its 12 pieces out again, but the average and purchase price stay at
    // 7, the last known figures.
    EXPECT_EQ(stockOf(soap), (Stock { 0, 7, 7 }));
    EXPECT_EQ(ui::gridRows(*form.itemList()).size(), 1);
    EXPECT_EQ(ui::gridRow(*form.itemList(), 1).at(1), "P1");
    EXPECT_EQ(countOf<PurchaseItem>(), 1);
    EXPECT_EQ(field(&form, "totalCount")->text(), "2");
    // The category buttons are hidden at this point, with a line in the order.
    for (const char* button : { "addCat", "editCat", "deleteCat" })
        EXPECT_FALSE(child<QWidget>(&form, button)->isVisible()) << button;
}

TEST_F(PurchaseOrderForm, CategoryButtonsCommitAndRefuseWhileALineExists)
{
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto supplier = addSupplier({ .id = "S1", .name = "甲", .poCategory = cash });
    addOrder(supplier, cash);
    {
        TPOForm form;
        ui::showWindow(&form);
        dialogs.confirm(true, "刪除這個類別?");
        dialogs.info("還有採購貨品使用這類別, 不能刪除.");
        click(&form, "deleteCat");
        // The rollback separates committed from pending data: column widths that were merely
        // pending are gone after it.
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
        // After adding a category the focus goes to the barcode field, ready for the first
        // product.
        EXPECT_EQ(form.focusWidget(), field(&form, "barcode"));
        EXPECT_TRUE(form.categoriesChanged);

        // A declined deletion still resets the selection to the last order's category. Both
        // categories are counted as stored at the end.
        dialogs.confirm(false, "刪除這個類別?");
        click(&form, "deleteCat");
        EXPECT_EQ(category(form)->currentIndex(), 0);
        EXPECT_EQ(field(&form, "payMethod")->text(), "現金付款");

        enterNumber(form, "P1");
        // Stays in force until the end of the block, so it covers all three clicks.
        NoOtherModal nothingOpens(&form);
        for (const char* button : { "addCat", "editCat", "deleteCat" }) {
            dialogs.info("銷售中不能用此功能.");
            click(&form, button);
        }
        form.cancelActionExecute();
    }
    EXPECT_EQ(countOf<PurchaseOrderCategory>(), 2) << "the added category was committed";
    EXPECT_EQ(storedRecord(cream).quantity, 10);
}

TEST_F(PurchaseOrderForm, ASupplierIsTakenByPickerNumberOrAdditionUnlessRemoved)
{
    const auto cash = addOrderCategory("現金", "現金付款");
    const auto monthly = addOrderCategory("月結", "支票");
    const auto shops = addCategory("商店", "S", 5);
    // The removed supplier is committed before the window opens, so that it can be refused by
    // typed number and by picker alike.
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
    field(&form, "supplierId")->setText("s1");
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    EXPECT_EQ(form.supplierRef, supplier);
    EXPECT_EQ(field(&form, "supplier")->text(), "美容批發");
    EXPECT_EQ(field(&form, "person")->text(), "陳先生");
    EXPECT_EQ(field(&form, "telephone")->text(), "21234567");
    EXPECT_EQ(child<QPlainTextEdit>(&form, "address")->toPlainText(), "九龍 彌敦道\n一號 ");
    // A line blocks the category buttons, but taking a supplier may still change the category of
    // the order.
    EXPECT_EQ(category(form)->currentText(), "月結") << "the supplier's category, also with a line";
    EXPECT_EQ(field(&form, "payMethod")->text(), "支票");

    const QString refusal = "供應商編號 'S9' 己被刪除, 不能採購.";
    field(&form, "supplierId")->setText("S9");
    dialogs.info(refusal);
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    field(&form, "supplierId")->setText("S7");
    dialogs.info("採購編號錯誤.");
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    field(&form, "supplierId")->clear();
    ui::pressKey(field(&form, "supplierId"), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "saveButton"));

    // Double-clicking picks the row. The list does offer the removed supplier, and the refusal
    // follows once the picker has closed.
    auto picked = onNextModal<TSupplierListForm>([removed](TSupplierListForm* list) {
        for (int row = 1; row < list->grid->rowCount(); ++row)
            if (list->objectId(row) == removed.getOid())
                ui::doubleClickCell(*list->grid, 2, row);
    });
    dialogs.info(refusal);
    click(&form, "selectButton");
    EXPECT_TRUE(picked->done);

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
    // The number was used up although the order did not take the supplier.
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

    // The inner handler is armed while the supplier dialog is open, as its update button opens the
    // category dialog from there. Both buttons act on the entry chosen just before, hence the
    // change from 1 to 0.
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
    EXPECT_EQ(category(form)->currentText(), "月底結");
    enterNumber(form, "P1");
    form.setOrderNumber("1");
    PurchaseOrder order;
    ASSERT_TRUE(form.readPurchaseOrder(order));
    // The renamed category is the same record, so the order still refers to it after the list was
    // rebuilt.
    EXPECT_EQ(order.category, monthly);
    EXPECT_FALSE(isStored(cash));
}

TEST_F(PurchaseOrderForm, CancellingRestoresEveryProductAndDropsAnAddedSupplier)
{
    addOrderCategory("現金");
    addCategory("商店", "S", 1);
    // Cream is expected back at 10, 5 and 8. For soap the quantity alone would prove little, since
    // deleting its line already takes the pieces out.
    const Stock creamBefore = stockOf(cream), soapBefore = stockOf(soap);
    TPOForm form;
    ui::showWindow(&form);
    field(&form, "quantity")->setText("3");
    enterNumber(form, "P1");
    addThroughDialog(form, soap, "5", "5", "9");
    // A different price makes this a third line instead of joining the first one, bought at 8.
    addThroughDialog(form, cream, "2", "1", "4");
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

    // One cancel has to undo a changed line, a deleted line, a remaining line and a stored
    // supplier together.
    ui::pressShortcut(&form, QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stockOf(cream), creamBefore);
    EXPECT_EQ(stockOf(soap), soapBefore);
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    EXPECT_EQ(countOf<Supplier>(), 0);
}

TEST_F(PurchaseOrderForm, AnEditedOrderFollowsItsLinesAndLinesOfDeletedProductsMoveNoStock)
{
    const auto cash = addOrderCategory("現金", "現金付款");
    addOrderCategory("月結");
    const auto gone = addProduct({ .id = "P8", .name = "停產", .quantity = 3 });
    PurchaseOrder stored;
    stored.id = 7;
    stored.category = cash;
    stored.remark = "舊單";
    // The lines are inserted directly, with received quantities that never passed through the
    // window, so the stock of cream stays 10. The second line has 1 of 4 received.
    for (const auto& [product, ordered, received] : { std::tuple { cream, 2, 2 }, { gone, 4, 1 } }) {
        PurchaseItem line;
        line.product = product;
        line.ordered = ordered;
        line.quantity = received;
        line.price = 10;
        stored.purchaseItems.append(insert(line));
    }
    insert(stored);
    // An empty text is the result of a successful deletion. The order line stays behind without
    // its product.
    EXPECT_EQ(deleteProduct(gone), QString());
    mainDatabase.commit();

    TPOForm form;
    ui::showWindow(&form);
    form.showPurchaseOrder(stored);
    EXPECT_EQ(field(&form, "id")->text(), "7");
    EXPECT_EQ(category(form)->currentText(), "現金");
    EXPECT_EQ(child<QPlainTextEdit>(&form, "remark")->toPlainText(), "舊單");
    // Number, name and unit are blank without the product, while price and quantities come from
    // the line itself: 4 × 10 = 40.00, and 60.00 with the other 2 × 10.
    EXPECT_EQ(
        ui::gridRow(*form.itemList(), 2).mid(1), (QStringList { "", "", "", "10.00", "4", "1", "40.00" }));
    EXPECT_EQ(field(&form, "totalAmount")->text(), "60.00");

    form.itemList()->selectRow(2);
    {
        NoOtherModal nothingOpens(&form);
        click(&form, "updateItemButton");
        // Lets the event loop run for a moment, so that a dialog opened with a delay would also be
        // noticed.
        QTest::qWait(30);
    }
    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    click(&form, "inAllButton");
    // The line counts as received in full, 4 of 4, though there is no product whose stock could
    // grow.
    EXPECT_EQ(ui::gridRow(*form.itemList(), 2).at(6), "4");
    enterNumber(form, "P2");
    form.itemList()->selectRow(2);
    // The question names the product, which is empty for this line.
    dialogs.confirm(true, "刪除貨品 '' 嗎?");
    click(&form, "deleteItemButton");

    ASSERT_TRUE(form.editedOrder);
    PurchaseOrder read;
    ASSERT_TRUE(form.readPurchaseOrder(read));
    ASSERT_EQ(read.purchaseItems.length(), 2u);
    EXPECT_EQ(read.purchaseItems[0], stored.purchaseItems[0]);
    EXPECT_EQ(storedRecord(read.purchaseItems[1]).product, soap);
    // The window keeps editedOrder in step as lines come and go: the deleted middle line is out
    // and the soap line is in, after the original first one.
    EXPECT_EQ(read.purchaseItems, form.editedOrder->purchaseItems);
    // The cream line was already received 2 of 2, so receiving in full added nothing to it.
    EXPECT_EQ(stockOf(cream).quantity, 10);
}

TEST_F(PurchaseOrderForm, ADatabaseErrorClosesTheWindowCancelled)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    enterNumber(form, "P1");
    // The line disappears behind the window's back.
    dbCursor<PurchaseItem> line(dbCursorForUpdate);
    // Selects and removes the single stored line directly. The grid row remains, and the update
    // button then works on a record that no longer exists.
    line.select();
    line.remove();
    dialogs.warning(false);
    form.itemList()->selectRow(1);
    click(&form, "updateItemButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrCancel);
    // Closing after the error takes back the received piece as well, from 11 to 10.
    EXPECT_EQ(stockOf(cream).quantity, 10);

    // An error in a window it opened: that window's guard rolled back, so the lines are gone.
    TPOForm again;
    ui::showWindow(&again);
    enterNumber(again, "P1");
    auto failed = onNextModal<TSupplierForm>([](TSupplierForm* dialog) {
        mainDatabase.rollback();
        dialog->cancelActionExecute();
    });
    click(&again, "addSupplierButton");
    EXPECT_TRUE(failed->done);
    // The order window does not stay open with rows whose records were rolled back; it closes as
    // cancelled once the supplier dialog returns.
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), mrCancel);
}

} // namespace
