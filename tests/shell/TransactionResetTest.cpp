/*
 * Checks who may run resetTransactionData(), what it asks and what it leaves in the database. The
 * fixture stores and commits one record in each of nine tables to be emptied, along with a member,
 * a product and an appointment that must stay. Each test sets the dialogs it expects before the
 * call and then reads the records back, with a rollback in between where a confirmation was asked.
 */
#include "shell/TransactionReset.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "staff/EmployeeRights.h"
#include "support/DatabaseWindowTest.h"
#include "support/StoredRecords.h"

namespace {

// A shop with one record of every kind the clearing removes, and of the kinds it keeps.
class TransactionReset : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        visited = makeDbDateTime(2024, 5, 20, 15);
        expires = makeDbDateTime(2025, 3, 1);
        Member m;
        m.id = "A001";
        // The values are nonzero so that the Yes test can tell a kept field from a cleared one.
        m.mark = 1200;
        m.halfYearMark = 300;
        m.visitDate = visited;
        m.pbExpireDate = expires;
        m.priceLeft = 750;
        member = insert(m);

        Product p;
        p.id = "C1";
        p.quantity = 12;
        p.averagePrice = 35.5;
        product = insert(p);

        PackageBuy buy;
        buy.member = member;
        insert(buy);
        PackageUse use;
        use.member = member;
        insert(use);
        DiscountUse discountUse;
        discountUse.member = member;
        insert(discountUse);
        Sale sale;
        sale.member = member;
        insert(sale);
        ProductSale productSale;
        productSale.member = member;
        const dbReference<ProductSale> productSaleRef = insert(productSale);
        ProductSaleItem item;
        item.sale = productSaleRef;
        item.product = product;
        insert(item);
        BeautyUse beautyUse;
        beautyUse.member = member;
        insert(beautyUse);
        PurchaseItem line;
        line.product = product;
        PurchaseOrder order;
        // The line is stored first because the order holds a reference to it.
        order.purchaseItems = { insert(line) };
        insert(order);

        Appointment appointment;
        appointment.member = member;
        appointment.transDate = visited;
        insert(appointment);
        // The tests roll back later, and without this commit that would remove the fixture's own
        // records.
        mainDatabase.commit();
    }

    // How many records each cleared table holds, in the clearing's order, order lines last.
    static std::vector<int> transactionCounts()
    {
        return { countOf<PackageBuy>(), countOf<PackageUse>(), countOf<DiscountUse>(), countOf<Sale>(),
            countOf<ProductSale>(), countOf<ProductSaleItem>(), countOf<BeautyUse>(),
            countOf<PurchaseOrder>(), countOf<PurchaseItem>() };
    }

    dbDateTime visited;
    dbDateTime expires;
    dbReference<Member> member;
    dbReference<Product> product;
};

// One entry for each table in transactionCounts(). Vectors of different length are never equal, so
// a table added there needs a longer list here and in the Yes test.
const std::vector<int> untouched(9, 1);

} // namespace

TEST_F(TransactionReset, OnlyEveryRightMayClear)
{
    // No rights, the low sixteen bits, and everything except one bit: the last case fails a check
    // that accepts less than the full set.
    for (int4 rights : { 0, 0xFFFF, allPermissions & ~permissionBits[18] }) {
        dialogs.info("沒有使用這功能的權限.");
        EXPECT_FALSE(resetTransactionData(nullptr, rights)) << rights;
    }
    // Three calls and three refusals leave no room for a confirmation.
    EXPECT_EQ(dialogs.said().size(), 3) << "nobody is asked";
    EXPECT_EQ(transactionCounts(), untouched);
    EXPECT_EQ(allRecords<Product>().at(0).quantity, 12);
}

TEST_F(TransactionReset, NoChangesNothing)
{
    dialogs.confirm(false, "清除所有交易資料.");
    EXPECT_FALSE(resetTransactionData(nullptr, allPermissions));
    EXPECT_FALSE(dialogs.requests().at(0).option) << "No holds the focus";
    mainDatabase.rollback();
    EXPECT_EQ(transactionCounts(), untouched);
    EXPECT_EQ(allRecords<Product>().at(0).averagePrice, 35.5);
}

TEST_F(TransactionReset, YesClearsTheTransactionsAndKeepsTheRest)
{
    dialogs.confirm(true, "清除所有交易資料.");
    dialogs.info("清除完成.");
    EXPECT_TRUE(resetTransactionData(nullptr, allPermissions));
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    // If the clearing were still pending, this would bring the records back and the counts below
    // would be ones.
    mainDatabase.rollback();

    EXPECT_EQ(transactionCounts(), std::vector<int>(9, 0));
    // The product row stays, but its stock goes from 12 to 0 and its average price from 35.5 to 0.
    const Product cream = allRecords<Product>().at(0);
    EXPECT_EQ(cream.quantity, 0);
    EXPECT_EQ(cream.averagePrice, 0);

    const Member kept = storedRecord(member);
    EXPECT_EQ(kept.mark, 1200);
    EXPECT_EQ(kept.halfYearMark, 300);
    EXPECT_EQ(kept.visitDate, visited);
    EXPECT_EQ(kept.pbExpireDate, expires);
    EXPECT_EQ(kept.priceLeft, 750);
    // Stops the test here if the appointment is gone, since the next line reads the first element.
    ASSERT_EQ(countOf<Appointment>(), 1);
    EXPECT_EQ(allRecords<Appointment>().at(0).member, member);
}
