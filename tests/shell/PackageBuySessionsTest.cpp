#include "TakingsSessions.h"

#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "members/TMemberActivityForm.h"
#include "members/TMemberListForm.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageBuyListForm.h"
#include "packages/TPackageListForm.h"
#include "shell/FrontDeskBookings.h"
#include "staff/TEmployeeListForm.h"
#include "ui/TNumPadForm.h"

#include <QTabWidget>

namespace {

class PackageBuySessions : public TakingsSessions {
protected:
    // A cash package P5 of A001 bought today for 1,000 with 200 free, paid in cash, E1 selling.
    void addStoredPurchase()
    {
        PackageBuy purchase;
        purchase.member = chan;
        purchase.id = "P5";
        purchase.description = "現金套票";
        purchase.transDate = makeDbDateTime(2024, 5, 15, 9, 0);
        purchase.expireDate = makeDbDateTime(2025, 5, 15, 9, 0);
        purchase.price = purchase.priceValue = 1000;
        purchase.priceFree = 200;
        purchase.priceLeft = 1200;
        purchase.receive = 1000;
        purchase.markRate = 1;
        purchase.invoiceNo = 3;
        purchase.payment = dbReference<Payment>(1);
        purchase.employee = dbReference<Employee>(1);
        insert(purchase);
        mainDatabase.commit();
    }
    // The number pad opened by the caption `label` takes `typed`.
    void typeOnPad(const char* label, const QString& typed)
    {
        auto pad = onNextModal<TNumPadForm>([typed](TNumPadForm* numbers) {
            numbers->num()->setText(typed);
            numbers->saveActionExecute();
        });
        emit child<TLabel3D>(QApplication::activeModalWidget(), label)->clicked();
    }
};

TEST_F(PackageBuySessions, NewMinutesPackage)
{
    auto window = onNextModal<TPackageBuyForm>([this](TPackageBuyForm* purchase) {
        watch(purchase);
        act("service number FA01 + Enter", [&] { enter("serviceId", "FA01"); });
        act("times x + Enter", [&] { enter("time", "x"); });
        act("times 3 + Enter", [&] { enter("time", "3"); });
        act("選擇優惠: 九折", [&] {
            pickNext<TDiscountListForm>(1, "九折");
            click("discountButton");
        });
        act("shared", [&] { click("isShare"); });
        act("first sharer: 選擇 B002", [&] {
            auto pick = onNextModal<TMemberListForm>([](TMemberListForm* list) {
                for (int row = 1; row < list->grid->rowCount(); ++row)
                    if (list->grid->cells(1, row) == "B002")
                        list->grid->selectRow(row);
                list->done(mrOk);
            });
            click("share1Button");
        });
        act("employee E1 + Enter, second employee E2 + Enter", [&] {
            enter("employeeId", "E1");
            enter("employeeId2", "E2");
        });
        act("package number P1, F4", [&] {
            type("id", "P1");
            press(Qt::Key_F4);
        });
        act("package number P2, payment method: Down, Enter", [&] {
            type("id", "P2");
            ui::pressKey(child<QWidget>(purchase, "payment"), Qt::Key_Down);
            ui::pressKey(child<QWidget>(purchase, "payment"), Qt::Key_Return);
        });
        act("price 1500 without Enter, F11", [&] {
            type("price", "1500");
            press(Qt::Key_F11);
        });
        act("price 1620, F11", [&] {
            type("price", "1620.00");
            press(Qt::Key_F11);
        });
        act("received 2000 + Enter", [&] { enter("receive", "2000"); });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("F3 for A001", [&] { FrontDesk::packageBuy(&desk, chan); });
    EXPECT_TRUE(window->done);
    logTables({ "PackageBuy", "DiscountUse", "Member" });
    compareWithRecording();
}

TEST_F(PackageBuySessions, NewCashPackage)
{
    auto window = onNextModal<TPackageBuyForm>([this](TPackageBuyForm* purchase) {
        watch(purchase);
        act("price 1000 + Enter", [&] { enter("price", "1000"); });
        act("cancel the offer", [&] { click("cancelButton"); });
        act("選擇套票: 1000", [&] {
            pickNext<TPackageListForm>(3, "1,000.00");
            click("selectPackageButton");
        });
        act("price on the number pad: 800", [&] { typeOnPad("Label4", "800"); });
        act("received on the number pad: 900", [&] { typeOnPad("Label27", "900"); });
        act("description cleared, F4", [&] {
            type("description", "");
            press(Qt::Key_F4);
        });
        act("description, F4", [&] {
            type("description", "現金套票");
            press(Qt::Key_F4);
        });
    });
    act("F3 for B002", [&] { FrontDesk::packageBuy(&desk, lee); });
    EXPECT_TRUE(window->done);
    logTables({ "PackageBuy", "Member" });
    compareWithRecording();
}

TEST_F(PackageBuySessions, ChangedFromTheList)
{
    addStoredPurchase();
    TPackageBuyListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    auto window = onNextModal<TPackageBuyForm>([this](TPackageBuyForm* purchase) {
        watch(purchase);
        act("F11", [&] { press(Qt::Key_F11); });
        act("balance 1100, received 1000 + Enter", [&] {
            type("priceLeft", "1100");
            enter("receive", "1000");
        });
        act("Esc", [&] { press(Qt::Key_Escape); });
    });
    act("change the listed purchase, cancelled", [&] { list.updateAction->trigger(); });
    EXPECT_TRUE(window->done);
    list.grid->selectRow(1);
    window = onNextModal<TPackageBuyForm>([this](TPackageBuyForm* purchase) {
        watch(purchase);
        act("balance 1100, received 1000 + Enter", [&] {
            type("priceLeft", "1100");
            enter("receive", "1000");
        });
        act("F4", [&] { press(Qt::Key_F4); });
    });
    act("change the listed purchase", [&] { list.updateAction->trigger(); });
    EXPECT_TRUE(window->done);
    log("list row: " + ui::gridRow(*list.grid, 1).mid(1).join('|'));
    logTables({ "PackageBuy", "Member" });
    compareWithRecording();
}

TEST_F(PackageBuySessions, ViewedFromTheActivity)
{
    addStoredPurchase();
    TMemberActivityForm activity;
    activity.loadMemberActivity(chan);
    ui::showWindow(&activity);
    auto* pages = child<QTabWidget>(&activity, "PageControl1");
    pages->setCurrentIndex(pages->indexOf(activity.packageBuyGrid()->parentWidget()));
    int row = 1;
    while (row < activity.packageBuyGrid()->rowCount()
        && !ui::gridRow(*activity.packageBuyGrid(), row).contains("P5"))
        ++row;
    auto window = onNextModal<TPackageBuyForm>([this](TPackageBuyForm* purchase) {
        watch(purchase);
        act("received 1200 + Enter", [&] { enter("receive", "1200"); });
        act("F4", [&] { press(Qt::Key_F4); });
        act("F11", [&] { press(Qt::Key_F11); });
        act("Esc", [&] { press(Qt::Key_Escape); });
    });
    act("double click the purchase", [&] { ui::doubleClickCell(*activity.packageBuyGrid(), 1, row); });
    EXPECT_TRUE(window->done);
    logTables({ "PackageBuy", "Member" });
    compareWithRecording();
}

} // namespace
