#include "PurchaseOrderFormTest.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "platform/StringGrid.h"
#include "support/DecimalPlaces.h"
#include "support/HostileNumbers.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

TEST_F(PurchaseOrderForm, ProductNumbersAreOrderedAndReceivedAtTheLastPurchasePrice)
{
    TPOForm form;
    ui::showWindow(&form);
    dialogs.info("請先加入一個採購類別.");
    enterNumber(form, "P1");
    EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "addCat"));
    mainDatabase.rollback();

    addOrderCategory("現金");
    TPOForm entering;
    ui::showWindow(&entering);
    enterNumber(entering, "  ");
    EXPECT_EQ(child<QTabWidget>(&entering, "PageControl1")->currentWidget()->objectName(), "supplierPage");
    EXPECT_EQ(entering.focusWidget(), field(&entering, "supplierId"));

    dialogs.info("找不到貨品條碼錯誤.");
    enterNumber(entering, "P9");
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

    field(&entering, "quantity")->setText("3");
    enterNumber(entering, "P1");
    EXPECT_EQ(field(&entering, "quantity")->text(), "1");
    EXPECT_EQ(field(&entering, "barcode")->text(), "");
    enterNumber(entering, "P1", "productId");
    enterNumber(entering, "P2", "productId");
    const QList<QStringList> rows = ui::gridRows(*entering.itemList());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(1), (QStringList { "P1", "面霜", "支", "8.00", "4", "4", "32.00" }));
    EXPECT_EQ(rows[1].mid(1), (QStringList { "P2", "皂", "", "3.00", "1", "1", "3.00" }));
    EXPECT_EQ(field(&entering, "remain")->text(), "1");
    EXPECT_EQ(field(&entering, "totalCount")->text(), "5");
    EXPECT_EQ(field(&entering, "totalAmount")->text(), "35.00");
    EXPECT_EQ(stockOf(cream), (Stock { 14, (50 + 32) / 14.0, 8 }));
}

TEST_F(PurchaseOrderForm, EnterInTheCategoryGoesOnToTheSaveButton)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    category(form)->setFocus();
    ui::pressKey(category(form), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), child<QWidget>(&form, "saveButton"));
}

TEST_F(PurchaseOrderForm, TheOrderNumberAndTheEntryQuantityAreWholeNumbersThatFit)
{
    addOrderCategory("現金");
    std::unique_ptr<TPOForm> form;
    auto freshForm = [&] {
        form.reset();
        mainDatabase.rollback();
        form = std::make_unique<TPOForm>();
        ui::showWindow(form.get());
        choose(category(*form), 0);
    };
    expectHostileTextsRefused(dialogs, { "id", "採購編號錯誤, 必須是數值.", true, { "", " " } },
        { .window =
                [&] {
                    freshForm();
                    enterNumber(*form, "P1");
                    return form.get();
                },
            .save =
                [&] {
                    PurchaseOrder order;
                    EXPECT_FALSE(form->readPurchaseOrder(order)) << "the list stores nothing";
                } });

    // Negative entry quantities take goods back out at the price; anything else is refused.
    const NumberBox quantity { "quantity", "數量錯誤.", true, { "-1" } };
    auto fresh = [&] {
        freshForm();
        return form.get();
    };
    expectHostileTextsRefused(dialogs, quantity,
        { .window = fresh,
            .save = [&] { enterNumber(*form, "P1"); },
            .nothingDone =
                [&] {
                    EXPECT_EQ(countOf<PurchaseItem>(), 0);
                    EXPECT_EQ(stockOf(cream), (Stock { 10, 5, 8 }));
                } });
    expectHostileTextsRefused(dialogs, quantity,
        { .window = fresh, .save = [&] { ui::pressKey(field(form.get(), "quantity"), Qt::Key_Return); } });
}

TEST_F(PurchaseOrderForm, AReceiptThatWouldPushTheStockPastItsFieldIsRefusedAndTheOrderGoesOn)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    choose(category(form), 0);
    enterNumber(form, "P1");
    EXPECT_EQ(stockOf(cream).quantity, 11);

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
    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    dialogs.info("存貨數量超出範圍.");
    click(&form, "inAllButton");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(stockOf(cream).quantity, 11);
    EXPECT_EQ(form.itemList()->cells(6, 2), "0") << "no line received";
    for (const PurchaseItem& line : allRecords<PurchaseItem>())
        EXPECT_EQ(line.quantity, line.ordered == 1 ? 1 : 0);
}

TEST_F(PurchaseOrderForm, TotalsAreTheSumsOfTheLinesWhateverTheDecimals)
{
    addOrderCategory("現金");
    const auto cheap = addProduct({ .id = "P3", .purchasePrice = 1.005 });
    const auto half = addProduct({ .id = "P4", .purchasePrice = 1.5 });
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
        form.cancelActionExecute();
    }
    decimalPlaces = decimals;
    EXPECT_EQ(storedRecord(cheap).quantity, 0);
    EXPECT_EQ(storedRecord(half).quantity, 0);
}

// A line's price is stored as it was shown whatever the decimals: a stored line opened and saved
// unchanged keeps its price and its product's costs, the money bound included, and a new line
// takes its product's purchase price whole.
TEST_F(PurchaseOrderForm, LinePricesAreKeptWholeUnderEveryDecimals)
{
    addOrderCategory("現金");
    int number = 0;
    underEveryDecimals([&](int) {
        for (const double price : { 6.6, amountHighest }) {
            SCOPED_TRACE(price);
            const std::string id = "S" + std::to_string(++number);
            const auto product = addProduct(
                { .id = id.c_str(), .quantity = 10, .averagePrice = 5.8, .purchasePrice = price });
            PurchaseOrder stored;
            stored.id = number;
            PurchaseItem line;
            line.product = product;
            line.ordered = 2;
            line.quantity = 2;
            line.price = price;
            const dbReference<PurchaseItem> lineRef = insert(line);
            stored.purchaseItems.append(lineRef);
            insert(stored);
            mainDatabase.commit();

            TPOForm form;
            ui::showWindow(&form);
            form.showPurchaseOrder(stored);
            form.itemList()->selectRow(1);
            auto unchanged = onNextModal<TPIForm>([](TPIForm* dialog) { dialog->YesActionExecute(); });
            click(&form, "updateItemButton");
            ASSERT_TRUE(unchanged->done);
            EXPECT_EQ(storedRecord(lineRef).price, price);
            EXPECT_EQ(storedRecord(product).purchasePrice, price);
            EXPECT_NEAR(storedRecord(product).averagePrice, 5.8, 1e-6);
            form.cancelActionExecute();
        }

        const std::string id = "N" + std::to_string(++number);
        const auto costly = addProduct({ .id = id.c_str(), .purchasePrice = 12.34 });
        TPOForm form;
        ui::showWindow(&form);
        auto added = onNextModal<TPIForm>([costly](TPIForm* dialog) {
            auto picked = onNextModal<TProductListForm>([costly](TProductListForm* picker) {
                for (int row = 1; row < picker->grid->rowCount(); ++row)
                    if (picker->objectId(row) == costly.getOid())
                        ui::clickCell(*picker->grid, 2, row);
            });
            ASSERT_TRUE(picked->waitDone());
            field(dialog, "ordered")->setText("1");
            field(dialog, "quantity")->setText("1");
            dialog->YesActionExecute();
        });
        click(&form, "insertItemButton");
        ASSERT_TRUE(added->done);
        EXPECT_EQ(allRecords<PurchaseItem>().back().price, 12.34);
        EXPECT_EQ(storedRecord(costly).averagePrice, 12.34);
        form.cancelActionExecute();
    });
}

TEST_F(PurchaseOrderForm, DialogLinesAreAddedChangedReceivedAndRemoved)
{
    addOrderCategory("現金");
    TPOForm form;
    ui::showWindow(&form);
    addThroughDialog(form, soap, "10", "4", "6");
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
    EXPECT_EQ(stockOf(soap), (Stock { 10, 7, 7 }));
    EXPECT_EQ(ui::gridRow(*form.itemList(), 1).mid(4), (QStringList { "7.00", "12", "10", "84.00" }));
    EXPECT_EQ(field(&form, "remain")->text(), "10");
    EXPECT_EQ(field(&form, "totalAmount")->text(), "99.00");

    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    click(&form, "inAllButton");
    EXPECT_EQ(stockOf(soap), (Stock { 12, 7, 7 }));
    EXPECT_EQ(stockOf(cream), (Stock { 12, 7.5 * 2 / 12 + 5 * 10 / 12.0, 7.5 }));
    EXPECT_EQ(ui::gridRow(*form.itemList(), 2).at(6), "2");

    form.itemList()->selectRow(1);
    dialogs.confirm(false, "刪除貨品 '皂' 嗎?");
    click(&form, "deleteItemButton");
    EXPECT_EQ(form.itemList()->rowCount(), 3);
    dialogs.confirm(true, "刪除貨品 '皂' 嗎?");
    click(&form, "deleteItemButton");
    EXPECT_EQ(stockOf(soap), (Stock { 0, 7, 7 }));
    EXPECT_EQ(ui::gridRows(*form.itemList()).size(), 1);
    EXPECT_EQ(ui::gridRow(*form.itemList(), 1).at(1), "P1");
    EXPECT_EQ(countOf<PurchaseItem>(), 1);
    EXPECT_EQ(field(&form, "totalCount")->text(), "2");
    for (const char* button : { "addCat", "editCat", "deleteCat" })
        EXPECT_FALSE(child<QWidget>(&form, button)->isVisible()) << button;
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
    for (const auto& [product, ordered, received] : { std::tuple { cream, 2, 2 }, { gone, 4, 1 } }) {
        PurchaseItem line;
        line.product = product;
        line.ordered = ordered;
        line.quantity = received;
        line.price = 10;
        stored.purchaseItems.append(insert(line));
    }
    insert(stored);
    EXPECT_EQ(deleteProduct(gone), QString());
    mainDatabase.commit();

    TPOForm form;
    ui::showWindow(&form);
    form.showPurchaseOrder(stored);
    EXPECT_EQ(field(&form, "id")->text(), "7");
    EXPECT_EQ(category(form)->currentText(), "現金");
    EXPECT_EQ(child<QPlainTextEdit>(&form, "remark")->toPlainText(), "舊單");
    EXPECT_EQ(
        ui::gridRow(*form.itemList(), 2).mid(1), (QStringList { "", "", "", "10.00", "4", "1", "40.00" }));
    EXPECT_EQ(field(&form, "totalAmount")->text(), "60.00");

    form.itemList()->selectRow(2);
    {
        NoOtherModal nothingOpens(&form);
        click(&form, "updateItemButton");
        QTest::qWait(30);
    }
    dialogs.confirm(true, "是否全數採購數量存入嗎?");
    click(&form, "inAllButton");
    EXPECT_EQ(ui::gridRow(*form.itemList(), 2).at(6), "4");
    enterNumber(form, "P2");
    form.itemList()->selectRow(2);
    dialogs.confirm(true, "刪除貨品 '' 嗎?");
    click(&form, "deleteItemButton");

    ASSERT_TRUE(form.editedOrder);
    PurchaseOrder read;
    ASSERT_TRUE(form.readPurchaseOrder(read));
    ASSERT_EQ(read.purchaseItems.length(), 2u);
    EXPECT_EQ(read.purchaseItems[0], stored.purchaseItems[0]);
    EXPECT_EQ(storedRecord(read.purchaseItems[1]).product, soap);
    EXPECT_EQ(read.purchaseItems, form.editedOrder->purchaseItems);
    EXPECT_EQ(stockOf(cream).quantity, 10);
}

} // namespace
