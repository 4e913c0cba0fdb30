#include "TakingsSessions.h"

#include "members/TMemberActivityForm.h"
#include "packages/TDiscountListForm.h"
#include "packages/TServiceListForm.h"
#include "sales/TSaleForm.h"
#include "sales/TSaleListForm.h"
#include "shell/FrontDeskBookings.h"
#include "staff/TEmployeeListForm.h"

#include <QTabWidget>

namespace {

class SaleSessions : public TakingsSessions {
protected:
    // A sale of A001 stored today, paid in cash, with E1 handling it.
    void addStoredSale()
    {
        Sale sale;
        sale.member = chan;
        sale.service = dbReference<Service>(1);
        sale.transDate = makeDbDateTime(2024, 5, 15, 9, 0);
        sale.description = "面部 日間";
        sale.minute = 60;
        sale.price = 600;
        sale.receive = 600;
        sale.markRate = 1;
        sale.invoiceNo = 5;
        sale.payment = dbReference<Payment>(1);
        sale.employee = dbReference<Employee>(1);
        insert(sale);
        mainDatabase.commit();
    }
};

TEST_F(SaleSessions, NewSale)
{
    auto window = onNextModal<TSaleForm>([this](TSaleForm* sale) {
        watch(sale);
        act("service number XX + Enter", [&] { enter("serviceId", "XX"); });
        act("service number FA01 + Enter", [&] { enter("serviceId", "FA01"); });
        act("minutes 30 + Enter", [&] { enter("minute", "30"); });
        act("加半", [&] { click("halfButton"); });
        act("employee E9 + Enter", [&] { enter("employeeId", "E9"); });
        act("employee E1 + Enter", [&] { enter("employeeId", "E1"); });
        act("選擇員工: E2", [&] {
            pickNext<TEmployeeListForm>(1, "E2");
            click("selectEmployeeButton");
        });
        act("選擇優惠: 九折", [&] {
            pickNext<TDiscountListForm>(1, "九折");
            click("discountButton");
        });
        act("選擇服務, cancelled", [&] {
            pickNext<TServiceListForm>(3, "");
            click("selectServiceButton");
        });
        act("payment method: Down", [&] { ui::pressKey(child<QWidget>(sale, "payment"), Qt::Key_Down); });
        act("payment method: Enter", [&] { ui::pressKey(child<QWidget>(sale, "payment"), Qt::Key_Return); });
        act("received 100 + Enter", [&] { enter("receive", "100"); });
        act("minutes abc, invoice x, F4", [&] {
            type("minute", "abc");
            type("invoiceNo", "x");
            press(Qt::Key_F4);
        });
        act("minutes 45 + Enter, invoice 88", [&] {
            enter("minute", "45");
            type("invoiceNo", "88");
        });
        act("points rate 1.5, F11", [&] {
            type("markRate", "1.5");
            press(Qt::Key_F11);
        });
        act("points rate 2, F11", [&] {
            type("markRate", "2");
            press(Qt::Key_F11);
        });
        act("price 500 without Enter, F4", [&] {
            type("price", "500");
            press(Qt::Key_F4);
        });
        act("price 500 + Enter", [&] { enter("price", "500"); });
        act("F4 before the amount received is confirmed", [&] {
            type("change", "9");
            press(Qt::Key_F4);
        });
        act("received 1000 + Enter", [&] { enter("receive", "1000"); });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("F5 for A001", [&] { FrontDesk::sale(&desk, chan); });
    EXPECT_TRUE(window->done);
    logTables({ "Sale", "DiscountUse", "Member" });
    compareWithRecording();
}

TEST_F(SaleSessions, CancelledSale)
{
    auto window = onNextModal<TSaleForm>([this](TSaleForm* sale) {
        watch(sale);
        act("service number FA01 + Enter", [&] { enter("serviceId", "FA01"); });
        act("received 700 + Enter", [&] { enter("receive", "700"); });
        act("Esc", [&] { press(Qt::Key_Escape); });
    });
    act("F5 for B002", [&] { FrontDesk::sale(&desk, lee); });
    EXPECT_TRUE(window->done);
    logTables({ "Sale", "Member" });
    compareWithRecording();
}

TEST_F(SaleSessions, ChangedFromTheList)
{
    addStoredSale();
    TSaleListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    auto window = onNextModal<TSaleForm>([this](TSaleForm* sale) {
        watch(sale);
        act("F11", [&] { press(Qt::Key_F11); });
        act("minutes 30 + Enter", [&] { enter("minute", "30"); });
        act("received 400 + Enter", [&] { enter("receive", "400"); });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("change the listed sale", [&] { list.updateAction->trigger(); });
    EXPECT_TRUE(window->done);
    log("list row: " + ui::gridRow(*list.grid, 1).mid(1).join('|'));
    logTables({ "Sale", "Member" });
    compareWithRecording();
}

TEST_F(SaleSessions, ViewedFromTheActivity)
{
    addStoredSale();
    TMemberActivityForm activity;
    activity.loadMemberActivity(chan);
    ui::showWindow(&activity);
    auto* pages = child<QTabWidget>(&activity, "PageControl1");
    pages->setCurrentIndex(pages->indexOf(activity.saleGrid()->parentWidget()));
    auto window = onNextModal<TSaleForm>([this](TSaleForm* sale) {
        watch(sale);
        act("minutes 30 + Enter", [&] { enter("minute", "30"); });
        act("F4", [&] { press(Qt::Key_F4); });
        act("F11", [&] { press(Qt::Key_F11); });
        act("Esc", [&] { press(Qt::Key_Escape); });
    });
    act("double click the sale", [&] { ui::doubleClickCell(*activity.saleGrid(), 1, 1); });
    EXPECT_TRUE(window->done);
    logTables({ "Sale", "Member" });
    compareWithRecording();
}

} // namespace
