#include "PackagesTest.h"

#include "ServiceRecords.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TPackageUseForm.h"
#include "packages/TPackageUseListForm.h"

#include <QAction>

namespace {

class PackageUseList : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        a10 = addMember("A10", "陳大文");
        ba = addMember("BA", "李小明");
        c1 = addMember("C1", "張三");
        facial = records::service(records::category("面部"), records::period("一般"), "F60", 60, 600);
        Employee employee;
        employee.name = "何美美";
        staff = insert(employee);
        mainDatabase.commit();
    }

    // A cash package of the member with 1000 paid and `left` left.
    static dbReference<PackageBuy> addPurchase(dbReference<Member> member, const char* id, double left = 1000)
    {
        PackageBuy purchase;
        purchase.member = member;
        purchase.id = id;
        purchase.price = 1000;
        purchase.priceLeft = left;
        purchase.priceValue = left;
        purchase.expireDate = dbDateTime(dbDateTime::current().stamp + 86400);
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    dbReference<PackageUse> addUse(dbReference<Member> member, const char* id, dbDateTime when, double price,
        const char* user = "", dbReference<Service> service = {})
    {
        PackageUse use;
        use.member = member;
        use.id = id;
        use.transDate = when;
        use.price = price;
        use.priceValue = price;
        use.minute = 30;
        use.user = user;
        use.service = service;
        use.employee = staff;
        const dbReference<PackageUse> ref = insert(use);
        mainDatabase.commit();
        return ref;
    }

    dbReference<Member> a10, ba, c1;
    dbReference<Service> facial;
    dbReference<Employee> staff;
};

TEST_F(PackageUseList, ListsTodayNewestFirstOrEveryUseOfTheOwnersFound)
{
    const dbDateTime dayStart = makeDbDateTime(2024, 5, 15), dayEnd = makeDbDateTime(2024, 5, 15, 23, 59, 59);
    const dbReference<PackageUse> shared = addUse(a10, "9", dayStart, 100.5, "C1", facial);
    addUse(a10, "10", dbDateTime(dayStart.stamp - 1), 100);
    addUse(ba, "3", dayEnd, 100);
    addUse(c1, "1", now, 100);
    addUse(ba, "2", dbDateTime(dayEnd.stamp + 1), 100);

    TPackageUseListForm list;
    EXPECT_EQ(list.windowTitle(), "套票使用列表");
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "3", "1", "9" }))
        << "today's from 00:00:00 to 23:59:59, newest first";
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        QStringList({ "ID", "日期", "會員編號", "會員名稱", "套票號碼", "服務", "享用者", "經手人", "分鐘",
            "金額" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 3),
        QStringList({ QString::number(shared.getOid()), toDateText(dayStart), "A10", "陳大文", "9", "面部",
            "C1", "何美美", "30", "100.50" }))
        << "a sharer's use under the owner";
    EXPECT_EQ(list.grid->cells(5, 1), "任何服務");

    list.member()->setText("A");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "10", "2", "3", "9" }))
        << "any date, in text order of the number";

    list.member()->setText("Z");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_FALSE(list.insertAction->isEnabled());
}

TEST_F(PackageUseList, DeletingAUseGivesItsBalanceBack)
{
    const dbReference<PackageBuy> purchase = addPurchase(a10, "9", 700);
    addUse(a10, "9", now, 300);
    addUse(ba, "4", dbDateTime(now.stamp - 60), 100);
    TPackageUseListForm list;
    ui::showWindow(&list);
    ASSERT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "9", "4" }));

    list.grid->selectRow(1);
    dialogs.confirm(false, "刪除使用套票編號 '9' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(countOf<PackageUse>(), 2);

    list.grid->selectRow(1);
    dialogs.confirm(true, "刪除使用套票編號 '9' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "4" }));
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(storedRecord(purchase).priceLeft, 1000);
    EXPECT_EQ(storedRecord(purchase).priceValue, 1000);

    list.grid->selectRow(1);
    dialogs.confirm(true, "刪除使用套票編號 '4' 嗎?");
    dialogs.info("不能刪除.");
    list.deleteAction->trigger();
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "4" })) << "its purchase is gone: the use stays";
    EXPECT_EQ(countOf<PackageUse>(), 1);
}

TEST_F(PackageUseList, AnEditRewritesItsRowOrIsRefusedWithNothingWritten)
{
    // Less than half a cent more was used than the balances show.
    const dbReference<PackageBuy> purchase = addPurchase(a10, "9", 699.996);
    const dbReference<PackageUse> use = addUse(a10, "9", now, 300);
    TPackageUseListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);

    auto edit = onNextModal<TPackageUseForm>([](TPackageUseForm* form) {
        EXPECT_TRUE(form->storedUse);
        EXPECT_EQ(form->packageBuyGrid()->cells(9, 1), "1000") << "the balance before this use";
        child<TALEdit>(form, "serviceId")->setText("F60");
        ui::pressKey(child<TALEdit>(form, "serviceId"), Qt::Key_Return);
        child<TALEdit>(form, "price")->setText("500");
        child<QAction>(form, "saveAction")->trigger();
    });
    list.updateAction->trigger();
    ASSERT_TRUE(edit->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    EXPECT_NEAR(storedRecord(purchase).priceLeft, 499.996, 1e-9);
    EXPECT_EQ(storedRecord(use).price, 500);
    EXPECT_EQ(storedRecord(use).service, facial);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(4), QStringList({ "9", "面部", "", "何美美", "30", "500" }));

    // The window shows 1000 before this use, but the purchase holds only 999.996.
    auto refused = onNextModal<TPackageUseForm>([](TPackageUseForm* form) {
        child<TALEdit>(form, "price")->setText("1000");
        child<QAction>(form, "saveAction")->trigger();
    });
    dialogs.info("金額錯誤, 無法更改.");
    list.updateAction->trigger();
    ASSERT_TRUE(refused->done);
    EXPECT_EQ(storedRecord(use).price, 500);
    EXPECT_NEAR(storedRecord(purchase).priceLeft, 499.996, 1e-9);
    EXPECT_EQ(list.grid->cells(9, 1), "500");
}

TEST_F(PackageUseList, AUseWithoutItsPurchaseOpensOnlyToBeSeen)
{
    addUse(a10, "9", now, 300);
    TPackageUseListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    auto view = onNextModal<TPackageUseForm>([](TPackageUseForm* form) {
        EXPECT_FALSE(form->saveButton()->isVisibleTo(form));
        child<QAction>(form, "saveAction")->trigger();
        EXPECT_TRUE(form->isVisible());
        form->reject();
    });
    list.updateAction->trigger();
    ASSERT_TRUE(view->done);
    EXPECT_EQ(storedRecord(dbReference<PackageUse>(list.chosenId())).price, 300);
}

} // namespace
