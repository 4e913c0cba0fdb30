#include "TakingsSessions.h"

#include "controls/ModalResult.h"
#include "members/TMemberActivityForm.h"
#include "members/TMemberListForm.h"
#include "packages/TDiscountListForm.h"
#include "sales/TProductSaleDiscountForm.h"
#include "sales/TProductSaleForm.h"
#include "sales/TProductSaleListForm.h"
#include "shell/FrontDeskBookings.h"
#include "staff/TEmployeeListForm.h"
#include "stock/TProductListForm.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>

namespace {

class ProductSaleSessions : public TakingsSessions {
protected:
    // A sale of two C1 to A001 stored today, paid in cash, with E1 handling it.
    void addStoredSale()
    {
        ProductSaleItem item;
        item.product = dbReference<Product>(1);
        item.quantity = 2;
        item.price = 80;
        ProductSale sale;
        sale.member = chan;
        sale.transDate = makeDbDateTime(2024, 5, 15, 9, 0);
        sale.price = 160;
        sale.quantity = 2;
        sale.receive = 200;
        sale.markRate = 1;
        sale.invoiceNo = 7;
        sale.payment = dbReference<Payment>(1);
        sale.employee = dbReference<Employee>(1);
        sale.items = { insert(item) };
        insert(sale);
        mainDatabase.commit();
    }
    void selectLine(int row) { ui::clickCell(*child<StringGrid>(watchedWindow(), "grid"), 1, row); }
    QWidget* watchedWindow() const { return QApplication::activeModalWidget(); }
};

TEST_F(ProductSaleSessions, NewSale)
{
    auto window = onNextModal<TProductSaleForm>([this](TProductSaleForm* sale) {
        watch(sale);
        act("product ZZ + Enter", [&] { enter("id", "ZZ"); });
        act("product C1 + Enter", [&] { enter("id", "C1"); });
        act("選擇貨品: C2, quantity 5 + Enter", [&] {
            auto pick = onNextModal<TProductListForm>([this](TProductListForm* list) {
                log("   picker TProductListForm: " + ui::gridColumn(*list->grid, 1).join(", "));
                list->grid->selectRow(2);
                list->done(mrOk);
            });
            click("selectProductButton");
            ui::showWindow(sale);
            enter("quantity", "5");
        });
        act("quantity 2 + Enter", [&] { enter("quantity", "2"); });
        act("product C1 + Enter", [&] { enter("id", "C1"); });
        act("delete the third line, No", [&] {
            selectLine(3);
            answerNextNo();
            child<QAction>(sale, "deleteItem")->trigger();
        });
        act("delete the third line", [&] {
            selectLine(3);
            child<QAction>(sale, "deleteItem")->trigger();
        });
        act("double click the first line, 40 %", [&] {
            auto line = onNextModal<TProductSaleDiscountForm>([](TProductSaleDiscountForm* dialog) {
                child<QAbstractButton>(dialog, "discount40Button")->click();
                child<QAction>(dialog, "saveAction")->trigger();
            });
            ui::doubleClickCell(*child<StringGrid>(sale, "grid"), 1, 1);
        });
        act("選擇優惠: 九折", [&] {
            pickNext<TDiscountListForm>(1, "九折");
            click("discountButton");
        });
        act("employee E1 + Enter", [&] { enter("employeeId", "E1"); });
        act("second employee: 選擇員工 E2", [&] {
            pickNext<TEmployeeListForm>(1, "E2");
            click("selectEmployee2Button");
        });
        act("payment method: Down, Enter", [&] {
            ui::pressKey(child<QWidget>(sale, "payment"), Qt::Key_Down);
            ui::pressKey(child<QWidget>(sale, "payment"), Qt::Key_Return);
        });
        act("empty product number + Enter", [&] { enter("id", ""); });
        act("received 10 + Enter", [&] { enter("receive", "10"); });
        act("invoice 1.5, points rate 200, F4", [&] {
            type("invoiceNo", "1.5");
            type("markRate", "200");
            press(Qt::Key_F4);
        });
        act("points rate 2, F11", [&] {
            type("markRate", "2");
            press(Qt::Key_F11);
        });
        act("invoice 31, received 1000 + Enter", [&] {
            type("invoiceNo", "31");
            enter("receive", "1000");
        });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("F6 for A001", [&] { FrontDesk::productSale(&desk, chan, true); });
    EXPECT_TRUE(window->done);
    logTables({ "ProductSale", "ProductSaleItem", "Product", "DiscountUse", "Member" });
    compareWithRecording();
}

TEST_F(ProductSaleSessions, PaidFromACashPackage)
{
    auto window = onNextModal<TProductSaleForm>([this](TProductSaleForm* sale) {
        watch(sale);
        act("product C1 + Enter", [&] { enter("id", "C1"); });
        act("received 150 + Enter", [&] { enter("receive", "150"); });
        act("package page, package P1", [&] {
            child<QTabWidget>(sale, "pages")->setCurrentIndex(1);
            ui::clickCell(*child<StringGrid>(sale, "packageBuyGrid"), 1, 1);
        });
        act("user Z9, F4", [&] {
            child<QComboBox>(sale, "user")->setEditText("z9");
            press(Qt::Key_F4);
        });
        act("user: 選擇 B002", [&] {
            auto pick = onNextModal<TMemberListForm>([](TMemberListForm* list) {
                for (int row = 1; row < list->grid->rowCount(); ++row)
                    if (list->grid->cells(1, row) == "B002")
                        list->grid->selectRow(row);
                list->done(mrOk);
            });
            click("selectUserButton");
        });
        act("F11", [&] { press(Qt::Key_F11); });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("F6 for A001", [&] { FrontDesk::productSale(&desk, chan, true); });
    EXPECT_TRUE(window->done);
    logTables({ "ProductSale", "ProductSaleItem", "Product", "PackageBuy", "Member" });
    compareWithRecording();
}

TEST_F(ProductSaleSessions, ChangedFromTheList)
{
    addStoredSale();
    TProductSaleListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    auto window = onNextModal<TProductSaleForm>([this](TProductSaleForm* sale) {
        watch(sale);
        act("F11", [&] { press(Qt::Key_F11); });
        act("product C2 + Enter", [&] { enter("id", "C2"); });
        act("received 500 + Enter", [&] { enter("receive", "500"); });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("change the listed sale", [&] { list.updateAction->trigger(); });
    EXPECT_TRUE(window->done);
    log("list row: " + ui::gridRow(*list.grid, 1).mid(1).join('|'));
    logTables({ "ProductSale", "ProductSaleItem", "Product", "Member" });
    compareWithRecording();
}

TEST_F(ProductSaleSessions, ViewedFromTheActivity)
{
    addStoredSale();
    TMemberActivityForm activity;
    activity.loadMemberActivity(chan);
    ui::showWindow(&activity);
    auto* pages = child<QTabWidget>(&activity, "PageControl1");
    pages->setCurrentIndex(pages->indexOf(activity.productSaleGrid()->parentWidget()));
    auto window = onNextModal<TProductSaleForm>([this](TProductSaleForm* sale) {
        watch(sale);
        act("received 300 + Enter", [&] { enter("receive", "300"); });
        act("F4", [&] { press(Qt::Key_F4); });
        act("F11", [&] { press(Qt::Key_F11); });
        act("Esc", [&] { press(Qt::Key_Escape); });
    });
    act("double click the sale", [&] { ui::doubleClickCell(*activity.productSaleGrid(), 1, 1); });
    EXPECT_TRUE(window->done);
    logTables({ "ProductSale", "Product", "Member" });
    compareWithRecording();
}

} // namespace
