#include "ProductSaleTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "platform/StringGrid.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleForm.h"
#include "sales/TProductSaleListForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>
#include <sqlite3.h>

namespace {

class ProductSaleList : public ProductSaleTest {
protected:
    void SetUp() override
    {
        ProductSaleTest::SetUp();
        cream = addProduct({ .id = "C1", .name = "面霜", .quantity = 20, .averagePrice = 5 });
    }

    // Books a sale of `quantity` creams at 50 each, as the main window would.
    dbReference<ProductSale> sell(dbReference<Member> member, dbDateTime when, int quantity, int invoiceNo,
        dbReference<PackageBuy> package = {})
    {
        const dbReference<ProductSale> sale = bookProductSale(
            [&](ProductSale& s) {
                s.member = member;
                s.transDate = when;
                s.price = 50.0 * quantity;
                s.quantity = quantity;
                s.markRate = 1;
                s.invoiceNo = invoiceNo;
                s.packageBuy = package;
            },
            { { cream, quantity, 50 } });
        mainDatabase.commit();
        return sale;
    }

    // Adds `quantity` creams to the sale in the sale window, as the cashier does.
    static void addCreams(TProductSaleForm* form, const QString& quantity)
    {
        child<TALEdit>(form, "quantity")->setText(quantity);
        auto* id = child<TALEdit>(form, "id");
        id->setText("C1");
        ui::pressKey(id, Qt::Key_Return);
    }

    // Changes the sale of row 1 in the sale window, driven by `drive`, which saves or cancels.
    static void changeRow1(TProductSaleListForm& list, std::function<void(TProductSaleForm*)> drive)
    {
        list.grid->selectRow(1);
        auto change = onNextModal<TProductSaleForm>(std::move(drive));
        list.updateAction->trigger();
        ASSERT_TRUE(change->done);
    }

    dbReference<Product> cream;
};

TEST_F(ProductSaleList, ListsTheDayNewestFirstOrEverySaleOfTheMembersFound)
{
    const dbReference<Member> a12 = addMember("A12", "陳大文");
    const dbReference<Member> m123 = addMember("123", "李小明");
    const dbReference<Member> b5 = addMember("B5", "張三");
    sell(a12, dbDateTime(now.stamp - 3600), 1, 1);
    sell(b5, now, 2, 2);
    sell(m123, dbDateTime(now.stamp - 86400 * 40), 3, 3);
    sell({}, dbDateTime(now.stamp - 60), 1, 4);

    TProductSaleListForm list;
    ui::showWindow(&list);
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "2", "4", "1" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1),
        QStringList({ QString::fromUtf8(toDateText(now)), "B5", "張三", "2", "2", "100.00" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2).mid(2, 2), QStringList({ "", "非會員" }));

    list.member()->setText("12");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(ui::gridColumn(*list.grid, 2), QStringList({ "A12", "123" }))
        << "any date, numbers containing 12";
}

TEST_F(ProductSaleList, SalesAreAddedOnlyFromTheMainWindow)
{
    TProductSaleListForm list;
    ui::showWindow(&list);
    EXPECT_FALSE(list.insertAction->isEnabled());
    for (const QAbstractButton* button : list.actionPanel->findChildren<QAbstractButton*>())
        EXPECT_NE(button->text(), "加入 F2") << "a button for the disabled add";
    NoOtherModal none;
    ui::pressShortcut(&list, QKeySequence(Qt::Key_F2));
}

TEST_F(ProductSaleList, DeletingGivesBackStockAndPointsAndRefills)
{
    const dbReference<Member> member = addMember("A1");
    sell(member, now, 3, 1);
    sell(member, dbDateTime(now.stamp - 60), 1, 2);
    ASSERT_EQ(storedRecord(cream).quantity, 16);

    TProductSaleListForm list;
    ui::showWindow(&list);
    list.grid->selectRow(1);
    dialogs.confirm(true, "刪除銷售貨品 '3' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "2" }));
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    EXPECT_EQ(storedRecord(cream).quantity, 19);
    EXPECT_EQ(storedRecord(member).mark, 50);
}

TEST_F(ProductSaleList, AChangeIsBookedAgainAndRewritesItsRow)
{
    const dbReference<Member> member = addMember("A1", "陳大文");
    const dbReference<ProductSale> sale = sell(member, now, 2, 5);
    TProductSaleListForm list;
    ui::showWindow(&list);
    changeRow1(list, [](TProductSaleForm* form) {
        EXPECT_TRUE(child<TXiButton>(form, "printButton")->isVisibleTo(form)) << "no automatic copies";
        EXPECT_EQ(child<TALEdit>(form, "totalAmount")->text(), "100.00");
        addCreams(form, "3");
        child<TALEdit>(form, "invoiceNo")->setText("9");
        ui::pressKey(child<TALEdit>(form, "receive"), Qt::Key_Return);
        child<QAction>(form, "saveAction")->trigger();
    });

    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(4), QStringList({ "9", "5", "400.00" }));
    const ProductSale stored = storedRecord(sale);
    EXPECT_EQ(stored.quantity, 5);
    EXPECT_EQ(stored.price, 400); // three more at the shop price 100
    EXPECT_EQ(stored.items.length(), 2u);
    EXPECT_EQ(storedRecord(cream).quantity, 15);
    EXPECT_EQ(storedRecord(member).mark, 400);
}

TEST_F(ProductSaleList, AChangeWhoseCommitFailsLeavesTheRowAsStored)
{
    const dbReference<Member> member = addMember("A1", "陳大文");
    const dbReference<ProductSale> sale = sell(member, now, 2, 5);
    TProductSaleListForm list;
    ui::showWindow(&list);
    dialogs.warning(false);
    changeRow1(list, [](TProductSaleForm* form) {
        addCreams(form, "3");
        ui::pressKey(child<TALEdit>(form, "receive"), Qt::Key_Return);
        // The engine refuses the commit that follows the window, as a full disk would.
        sqlite3_commit_hook(
            mainDatabase.handle(), [](void*) { return 1; }, nullptr);
        child<QAction>(form, "saveAction")->trigger();
    });
    sqlite3_commit_hook(mainDatabase.handle(), nullptr, nullptr);

    ASSERT_EQ(dialogs.said().size(), 1);
    EXPECT_TRUE(dialogs.said().at(0).startsWith("資料庫操作失敗.")) << dialogs.said().at(0).toStdString();
    EXPECT_EQ(storedRecord(sale).price, 100);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(4), QStringList({ "5", "2", "100.00" }));
}

TEST_F(ProductSaleList, AChangeThatOverdrawsThePackageLeavesEverything)
{
    const dbReference<Member> member = addMember("A1");
    const dbReference<PackageBuy> package
        = addPackage({ .member = member, .priceLeft = 100.005, .priceValue = 80 });
    sell(member, now, 1, 1, package);
    ASSERT_DOUBLE_EQ(storedRecord(package).priceLeft, 50.005);

    TProductSaleListForm list;
    ui::showWindow(&list);
    dialogs.info("金額錯誤, 無法更改.");
    changeRow1(list, [](TProductSaleForm* form) {
        EXPECT_EQ(child<QTabWidget>(form, "pages")->currentIndex(), 1);
        EXPECT_EQ(child<StringGrid>(form, "packageBuyGrid")->cells(4, 1), "100.01") << "the balance before";
        // The window rounds the balance to cents: a total of 100.01 passes its check.
        child<TALEdit>(form, "totalAmount")->setText("100.01");
        child<QAction>(form, "saveAction")->trigger();
    });

    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(5), QStringList({ "1", "50.00" }));
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 50.005);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 30);
    EXPECT_EQ(storedRecord(cream).quantity, 19);
    EXPECT_EQ(allRecords<ProductSale>().at(0).price, 50);
    EXPECT_EQ(countOf<ProductSaleItem>(), 1);
}

TEST_F(ProductSaleList, MoreThan5000SalesAskFirst)
{
    for (int i = 0; i < 5001; ++i) {
        ProductSale sale;
        sale.transDate = now;
        insert(sale);
    }
    mainDatabase.commit();
    dialogs.confirm(false, "超過5000個資料, 列出嗎?");
    TProductSaleListForm list;
    EXPECT_EQ(list.grid->rowCount(), 1);
}

} // namespace
