#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageBuyListForm.h"

#include <QAction>

namespace {

class PackageBuyList : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        a10 = addMember("A10", "陳大文");
        ba = addMember("BA", "李小明");
        c1 = addMember("C1", "張三");
        Payment cash;
        cash.method = "現金";
        cashRef = insert(cash);
        mainDatabase.commit();
    }

    dbReference<PackageBuy> addPurchase(dbReference<Member> member, const char* id, dbDateTime when)
    {
        PackageBuy purchase;
        purchase.member = member;
        purchase.id = id;
        purchase.transDate = when;
        purchase.description = "現金套票";
        purchase.price = 1000;
        purchase.priceLeft = 1234.5;
        purchase.priceValue = 1000;
        purchase.markRate = 1;
        purchase.invoiceNo = 12;
        purchase.payment = cashRef;
        purchase.receive = 1000;
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    dbReference<Member> a10, ba, c1;
    dbReference<Payment> cashRef;
};

TEST_F(PackageBuyList, ListsADateRangeOrEveryPurchaseOfTheMembersFound)
{
    const dbDateTime morning(now.stamp - 3600), yesterday(now.stamp - 86400);
    const dbReference<Discount> discount = addDiscount({ .name = "八折" });
    const dbReference<PackageBuy> first = addPurchase(a10, "9", morning);
    addPurchase(a10, "10", yesterday);
    addPurchase(ba, "3", now);
    addPurchase(c1, "1", yesterday);
    {
        dbCursor<PackageBuy> purchase(dbCursorForUpdate);
        purchase.at(first)->discountUse = addUse(a10, discount, morning);
        purchase.update();
        mainDatabase.commit();
    }

    TPackageBuyListForm list;
    EXPECT_EQ(list.windowTitle(), "套票購買列表");
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "3", "9" })) << "today's, newest first";
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        QStringList({ "ID", "日期", "會員編號", "會員名稱", "套票號碼", "服務", "套票類型", "優惠", "分鐘/次",
            "發票編號", "金額", "剩分鐘/次", "剩金額" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2),
        QStringList({ QString::number(first.getOid()), toDateText(morning), "A10", "陳大文", "9", "任何服務",
            "現金套票", "八折", "0", "12", "1000", "0", "1234.50" }));

    list.member()->setText("A");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "10", "3", "9" }))
        << "any date, in text order of the number";

    list.member()->setText("Z");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_FALSE(list.insertAction->isEnabled());
}

TEST_F(PackageBuyList, AChangeRewritesItsRowButKeepsTheDateAndMember)
{
    const dbReference<PackageBuy> purchase = addPurchase(a10, "9", now);
    TPackageBuyListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    auto change = onNextModal<TPackageBuyForm>([](TPackageBuyForm* form) {
        EXPECT_TRUE(child<TXiButton>(form, "printButton")->isVisibleTo(form)) << "no automatic copies";
        child<TALEdit>(form, "id")->setText("5");
        child<TALEdit>(form, "priceLeft")->setText("300");
        child<TDatePicker>(form, "transDate")->setDate(QDate(2024, 1, 2));
        child<QAction>(form, "saveAction")->trigger();
    });
    list.updateAction->trigger();
    ASSERT_TRUE(change->done);

    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    const PackageBuy stored = storedRecord(purchase);
    EXPECT_EQ(stored.priceLeft, 300);
    EXPECT_EQ(stored.priceValue, 300);
    const QStringList row = ui::gridRow(*list.grid, 1);
    EXPECT_EQ(row[1], toDateText(now)) << "the old date stays until the next search";
    EXPECT_EQ(row[4], "5");
    EXPECT_EQ(row[12], "300");
}

TEST_F(PackageBuyList, ARefusedChangeOrDeleteLeavesTheList)
{
    addPurchase(a10, "9", now);
    addPurchase(a10, "8", dbDateTime(now.stamp - 60));
    PackageUse use;
    use.member = a10;
    use.id = "9";
    insert(use);
    mainDatabase.commit();
    TPackageBuyListForm list;
    ui::showWindow(&list);
    ASSERT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "9", "8" }));

    list.grid->selectRow(1);
    auto change = onNextModal<TPackageBuyForm>([](TPackageBuyForm* form) {
        child<TALEdit>(form, "id")->setText("8");
        child<QAction>(form, "saveAction")->trigger();
    });
    dialogs.info("套票編號 '8' 已存在, 不能更改.");
    list.updateAction->trigger();
    ASSERT_TRUE(change->done);
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "9", "8" }));

    dialogs.confirm(true, "刪除購買套票編號 '9' 嗎?");
    dialogs.info("套票已有使用, 不能刪除.");
    list.deleteAction->trigger();
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "9", "8" }));
    EXPECT_EQ(countOf<PackageBuy>(), 2);

    list.grid->selectRow(2);
    dialogs.confirm(true, "刪除購買套票編號 '8' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "9" }));
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(countOf<PackageBuy>(), 1);
}

} // namespace
