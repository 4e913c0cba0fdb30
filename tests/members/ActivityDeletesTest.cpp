/*
 * Checks deleting from the grids of a member's activity window: who may delete, which questions
 * are asked, and what changes in the database and on the screen. The fixture stores one linked set
 * of records, and deleteRow takes the route of the popup menu. Expected dialogs are queued with
 * their answers before the action, and a login window is handled by onNextModal. A parameterized
 * test runs each kind of record against each state of access. The tests after it cover refusals,
 * balances and points that change with a delete, and the used-up toggle.
 */
#include "members/ActivityReceipts.h"
#include "members/ActivityTest.h"
#include "support/ReceiptReadBack.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "platform/StringGrid.h"
#include "staff/EmployeeRights.h"
#include "staff/TEmployeeLoginForm.h"

#include <QAction>
#include <functional>

namespace {

// Shown both when the login is cancelled and when the employee lacks the right.
const QString refused = QStringLiteral("沒有使用這功能的權限.");

// A member with one record of each kind: a cash package C1 with a use and a product sale paid
// from it, a newer package N1 without uses, a discounted single sale, a cash product sale, a
// discount use of its own and a beauty good.
class ActivityDeletes : public ActivityTest {
protected:
    void SetUp() override
    {
        ActivityTest::SetUp();
        {
            // The inner block ends the cursor's life before further records are added.
            dbCursor<Member> members(dbCursorForUpdate);
            members.at(member)->mark = 1000;
            members.update();
            mainDatabase.commit();
        }
        // 500 paid and 300 left: the difference is the use of 100 and the product sale of 100
        // added next. Deleting either one should give its 100 back.
        cash = addPurchase({ .id = "C1", .transDate = daysAgo(30), .price = 500, .priceLeft = 300 });
        use = addPackageUse({ .purchase = cash, .transDate = daysAgo(3), .price = 100 });
        paidSale = addProductSale({ .transDate = daysAgo(2), .price = 100, .paidFrom = cash, .invoiceNo = 7 });
        // The newest purchase and one without uses, so it is the row selected on opening and the
        // one that can be deleted.
        newer = addPurchase({ .id = "N1", .transDate = daysAgo(1), .price = 200, .priceLeft = 200 });
        // The discount given with the sale also appears as a row in the discount grid, beside the
        // member's own discount use.
        sale = addSale({ .member = member, .transDate = daysAgo(4), .price = 100, .invoiceNo = 21,
            .discount = addPriceDiscount("九折", 0, 10) });
        cashSale = addProductSale({ .transDate = daysAgo(5), .price = 30, .invoiceNo = 8 });
        ownUse = addUse(member, {}, daysAgo(6), "生日優惠");
        beauty = addBeautyUse("面膜");
    }

    // Starts at row 1, as row 0 is the header. A result of 0 therefore means "not found", which
    // deleteRow refuses.
    static int rowWith(const StringGrid* grid, int col, const QString& text)
    {
        for (int row = 1; row < grid->rowCount(); ++row)
            if (grid->cells(col, row) == text)
                return row;
        return 0;
    }

    // Selects a row of a grid and runs "刪除記錄" of its popup menu.
    void deleteRow(StringGrid* grid, int row)
    {
        ASSERT_GE(row, 1);
        grid->selectRow(row);
        // The menu item is not told which grid it belongs to, so the mouse-down handler is run
        // with the grid first. Without that call the delete could act on another grid.
        form->productSaleGridMouseDown(grid);
        form->deleteItem()->trigger();
    }

    dbReference<PackageBuy> cash, newer;
    dbReference<PackageUse> use;
    dbReference<ProductSale> paidSale, cashSale;
    dbReference<Sale> sale;
    dbReference<DiscountUse> ownUse;
    dbReference<BeautyUse> beauty;
};

// The order is also the index into the names in caseName; a new value needs its name at the same
// place there.
enum class Access { NoPassword, LoginCancelled, RightMissing, RightGiven };

// right is an index into permissionBits, not the bit itself. askedBeforeLogin tells whether the
// question comes before the login or only after the right was found.
struct DeleteKind {
    const char* name;
    int right;
    bool askedBeforeLogin;
};

struct DeleteCase {
    DeleteKind kind;
    Access access;
};

class ActivityDeleteTable : public ActivityDeletes, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // The grid and row of the kind, its question, and whether its record is still stored.
    struct Target {
        StringGrid* grid;
        int row;
        QString question;
        std::function<bool()> stored;
    };
    // Needs the window to be open, as it looks up rows in its grids. The stored check is a
    // function so that it reads the database after the delete and not now. A name not matched
    // above the last return means a product sale.
    Target target(const std::string& kind)
    {
        if (kind == "Beauty")
            return { form->beautyUseGrid(), 1, "刪除美容貨品 '面膜' 嗎?", [this] { return isStored(beauty); } };
        if (kind == "Purchase")
            return { form->packageBuyGrid(), rowWith(form->packageBuyGrid(), 2, "N1"), "刪除購買套票編號 'N1' 嗎?",
                [this] { return isStored(newer); } };
        if (kind == "DiscountUse")
            return { form->discountUseGrid(), rowWith(form->discountUseGrid(), 2, "生日優惠"),
                "刪除使用優惠 '生日優惠' 嗎?", [this] { return isStored(ownUse); } };
        if (kind == "PackageUse") {
            // The use grid lists the uses of the selected purchase. On opening that is N1, which
            // has none, so C1 has to be clicked before its use can be found.
            ui::clickCell(*form->packageBuyGrid(), 1, rowWith(form->packageBuyGrid(), 2, "C1"));
            return { form->packageUseGrid(), rowWith(form->packageUseGrid(), 2, "服務套票"),
                "刪除使用套票編號 'C1' 嗎?", [this] { return isStored(use); } };
        }
        if (kind == "Sale")
            return { form->saleGrid(), 1, "刪除單次銷售 '21' 嗎?", [this] { return isStored(sale); } };
        return { form->productSaleGrid(), rowWith(form->productSaleGrid(), 2, "8"), "刪除銷售貨品 '8' 嗎?",
            [this] { return isStored(cashSale); } };
    }
};

TEST_P(ActivityDeleteTable, AsksAndChecksTheRightAtEveryDelete)
{
    const DeleteCase& c = GetParam();
    const int4 right = permissionBits[c.kind.right];
    // Without a password no login is asked for. RightMissing gives every right but the one in
    // question and RightGiven that one alone, so a check of the wrong bit fails in one of the two.
    if (c.access != Access::NoPassword)
        addPassword("E1", c.access == Access::RightMissing ? allPermissions & ~right : right);
    open();
    const Target t = target(c.kind.name);
    const int rowsBefore = t.grid->rowCount();

    const bool granted = c.access == Access::NoPassword || c.access == Access::RightGiven;
    QStringList expected;
    // For example, a purchase without the right brings just the refusal, while a sale without it
    // brings the question first and the refusal after it.
    if (c.kind.askedBeforeLogin || granted) {
        dialogs.confirm(true, t.question);
        expected << t.question;
    }
    if (!granted) {
        dialogs.info(refused);
        expected << refused;
    }
    std::shared_ptr<ModalHandle> login;
    if (c.access != Access::NoPassword) {
        // Registered before the delete, which does not return while the login window is open. A
        // cancelled login ends in the same refusal as a missing right.
        login = onNextModal<TEmployeeLoginForm>([&c](TEmployeeLoginForm* f) {
            if (c.access == Access::LoginCancelled) {
                f->reject();
                return;
            }
            f->id()->setText("E1");
            f->password()->setText("pw");
            f->loginClick();
        });
    }
    deleteRow(t.grid, t.row);
    // Read before stored() queries the database, so that the query has no influence on the answer.
    const bool uncommitted = mainDatabase.inTransaction();
    if (login) {
        EXPECT_TRUE(login->done);
    }
    EXPECT_EQ(dialogs.said(), expected);
    EXPECT_EQ(t.stored(), !granted);
    EXPECT_FALSE(granted && uncommitted) << "committed at once";
    // The grid loses just the deleted row, and after a refusal it keeps them all.
    EXPECT_EQ(t.grid->rowCount(), granted ? rowsBefore - 1 : rowsBefore);
}

// The numbers are places in permissionBits. Purchases and discount uses ask their question after
// the login, the other four before it.
const DeleteKind kinds[] = {
    { "Beauty", 10, true },
    { "Purchase", 5, false },
    { "DiscountUse", 9, false },
    { "PackageUse", 6, true },
    { "Sale", 7, true },
    { "ProductSale", 8, true },
};

// Six kinds with four states of access give 24 cases.
std::vector<DeleteCase> deleteCases()
{
    std::vector<DeleteCase> cases;
    for (const DeleteKind& kind : kinds)
        for (Access access : { Access::NoPassword, Access::LoginCancelled, Access::RightMissing, Access::RightGiven })
            cases.push_back({ kind, access });
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<DeleteCase>& info)
{
    const char* access[] = { "NoPassword", "LoginCancelled", "RightMissing", "RightGiven" };
    // The name goes into the test's name, where it must be unique and made of letters and digits;
    // the kind and the access together give that.
    return std::string(info.param.kind.name) + access[int(info.param.access)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, ActivityDeleteTable, ::testing::ValuesIn(deleteCases()), caseName);

} // namespace

namespace {

TEST_F(ActivityDeletes, RefusalsLeaveRecordsAndRowsAsTheyWere)
{
    open();
    const int purchases = form->packageBuyGrid()->rowCount();
    // The question comes first, and the refusal follows even though it was answered with yes. No
    // password is stored, so no login comes in between.
    dialogs.confirm(true, "刪除購買套票編號 'C1' 嗎?");
    dialogs.info("套票已有使用, 不能刪除.");
    deleteRow(form->packageBuyGrid(), rowWith(form->packageBuyGrid(), 2, "C1"));

    // This use belongs to a product sale, so it is refused without a question; deleting the sale
    // is the way to remove it.
    dialogs.info("這是銷售貨品套票使用的記錄, 不能在此刪除.");
    deleteRow(form->packageUseGrid(), rowWith(form->packageUseGrid(), 2, "貨品銷售"));

    // The discount of the sale: its own question about the sale is declined.
    dialogs.confirm(true, "刪除使用優惠 '九折' 嗎?");
    // A discount that belongs to a sale takes two answers, and the no to the second keeps the
    // record.
    dialogs.confirm(false, "這記錄是 '單次消費' 的優惠, 刪除嗎?");
    deleteRow(form->discountUseGrid(), rowWith(form->discountUseGrid(), 2, "九折"));

    const int ownRow = rowWith(form->discountUseGrid(), 2, "生日優惠");
    // With the first cell of the row emptied, the delete no longer finds its record and has to say
    // so instead of removing something else.
    form->discountUseGrid()->setCell(0, ownRow, QString());
    dialogs.info("無法刪除.");
    deleteRow(form->discountUseGrid(), ownRow);

    EXPECT_EQ(form->packageBuyGrid()->rowCount(), purchases);
    // The header and the two discount uses; the package use grid likewise has its header, the use
    // and the product sale.
    EXPECT_EQ(form->discountUseGrid()->rowCount(), 3);
    EXPECT_EQ(form->packageUseGrid()->rowCount(), 3);
    EXPECT_TRUE(isStored(cash));
    EXPECT_TRUE(isStored(paidSale));
    EXPECT_FALSE(storedRecord(sale).discountUse.isNull());
}

TEST_F(ActivityDeletes, ProductSaleDeleteSelectsThePurchaseItWasPaidFrom)
{
    open();
    StringGrid* purchases = form->packageBuyGrid();
    const int newerRow = rowWith(purchases, 2, "N1");
    const int cashRow = rowWith(purchases, 2, "C1");
    // The window opens on the newest purchase, so the delete below has to move the selection to C1
    // by itself.
    ASSERT_EQ(purchases->selection().top, newerRow);

    dialogs.confirm(true, "刪除銷售貨品 '7' 嗎?");
    deleteRow(form->productSaleGrid(), rowWith(form->productSaleGrid(), 2, "7"));
    EXPECT_EQ(purchases->selection().top, cashRow);
    // 300 was left, and the deleted sale gives its 100 back.
    EXPECT_EQ(purchases->cells(9, cashRow), "400");
    ASSERT_EQ(form->packageUseGrid()->rowCount(), 2) << "the uses of C1 are listed";
    EXPECT_EQ(form->packageUseGrid()->cells(2, 1), "服務套票");

    dialogs.confirm(true, "刪除使用套票編號 'C1' 嗎?");
    deleteRow(form->packageUseGrid(), 1);
    // With the last use gone as well, 400 + 100 brings back the full price of 500, and nothing is
    // counted as used.
    EXPECT_EQ(ui::gridRow(*purchases, cashRow).mid(6), (QStringList { "0", "500", "0", "500" }));
    EXPECT_EQ(ui::gridRow(*purchases, newerRow).mid(6), (QStringList { "0", "200", "0", "200" }));
    EXPECT_EQ(storedRecord(cash).priceLeft, 500);
    // The refund must not reach the other purchase, although that one was selected at first.
    EXPECT_EQ(storedRecord(newer).priceLeft, 200);

    ReceiptBuilder receipt(designedLayout());
    // The receipt is drawn from the cells of the grid, so it shows the new balances only if the
    // delete refreshed them.
    drawDayPackageUsesReceipt(receipt, *purchases, QString::fromUtf8(toDateText(now)), QString());
    const ReadBack back = readBack(receipt);
    EXPECT_TRUE(back.onOneLine("C1", "500"));
    EXPECT_TRUE(back.onOneLine("N1", "200"));
}

TEST_F(ActivityDeletes, SaleDeleteShowsTheStoredPointsAsPlainNumbers)
{
    {
        dbCursor<Member> members(dbCursorForUpdate);
        members.at(member)->mark = 1234.567;
        members.update();
        mainDatabase.commit();
    }
    open();
    // On opening, the points are rounded to two decimals; after the delete the same box shows the
    // stored value in full, 1134.567.
    EXPECT_EQ(child<TALEdit>(form.get(), "mark")->text(), "1234.57");
    EXPECT_EQ(child<TALEdit>(form.get(), "halfYearMark")->text(), "830");
    const QString pointsLeft = child<TALEdit>(form.get(), "markLeft")->text();
    ASSERT_EQ(rowWith(form->discountUseGrid(), 2, "九折"), 1);

    dialogs.confirm(true, "刪除單次銷售 '21' 嗎?");
    deleteRow(form->saleGrid(), 1);
    EXPECT_EQ(child<TALEdit>(form.get(), "mark")->text(), "1134.567");
    // 830 less the 100 points of the deleted sale.
    EXPECT_EQ(child<TALEdit>(form.get(), "halfYearMark")->text(), "730");
    EXPECT_EQ(child<TALEdit>(form.get(), "markLeft")->text(), pointsLeft) << "kept until the window opens again";
    EXPECT_EQ(rowWith(form->discountUseGrid(), 2, "九折"), 0) << "its discount use went with it";
    EXPECT_EQ(storedRecord(member).mark, 1234.567 - 100);
}

TEST_F(ActivityDeletes, UsedUpToggleAsksByTheStateAndNeedsNoRight)
{
    // A stored password without any right: if the toggle asked for a login or a right, this
    // employee could not pass.
    addPassword("E1", 0);
    open();
    StringGrid* goods = form->beautyUseGrid();
    goods->selectRow(1);
    // Declined, so both the cell and the record stay at "no".
    dialogs.confirm(false, "更改美容貨品 '面膜' 為用完嗎?");
    child<TXiButton>(form.get(), "completeBeautyButton")->click();
    EXPECT_EQ(goods->cells(3, 1), "否");
    EXPECT_FALSE(storedRecord(beauty).complete);

    dialogs.confirm(true, "更改美容貨品 '面膜' 為用完嗎?");
    child<TXiButton>(form.get(), "completeBeautyButton")->click();
    // The change is committed at once and not left for a later action to save or lose.
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(goods->cells(3, 1), "是");
    EXPECT_TRUE(storedRecord(beauty).complete);

    // The record is used up now, so the same button asks the opposite question and turns it back.
    dialogs.confirm(true, "更改美容貨品 '面膜' 為未用完嗎?");
    child<TXiButton>(form.get(), "completeBeautyButton")->click();
    EXPECT_EQ(goods->cells(3, 1), "否");
    EXPECT_FALSE(storedRecord(beauty).complete);
}

} // namespace
