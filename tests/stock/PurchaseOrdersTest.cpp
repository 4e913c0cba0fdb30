#include "PurchaseOrderTest.h"

#include "stock/PurchaseLines.h"
#include "stock/PurchaseOrders.h"

namespace {

class PurchaseOrdersTest : public PurchaseOrderTest {
protected:
    // The order numbers the search lists, in its order.
    static QList<int> found(const PurchaseOrderFilter& filter)
    {
        QList<int> numbers;
        for (const dbRow& row : mainDatabase.selectRows(purchaseOrderSearch(filter)))
            numbers << int(row.integer(orderNumber));
        return numbers;
    }
    static PurchaseOrderFilter march(int fromDay = 1, int lastDay = 31)
    {
        return { .from = at(fromDay, 0), .lastDay = QDate(2024, 3, lastDay) };
    }
};

} // namespace

TEST_F(PurchaseOrdersTest, NextNumberFollowsTheHighest)
{
    EXPECT_EQ(nextPurchaseOrderNumber(), 1000);
    addPurchaseOrder({ .id = 1001 });
    addPurchaseOrder({ .id = 7 });
    EXPECT_EQ(nextPurchaseOrderNumber(), 1002);
    EXPECT_TRUE(purchaseOrderNumberTaken(" 1001 "));
    EXPECT_FALSE(purchaseOrderNumberTaken("1002"));
    EXPECT_FALSE(purchaseOrderNumberTaken("1001.0")) << "no whole number matches none";
    EXPECT_FALSE(purchaseOrderNumberTaken("ABC"));
    EXPECT_TRUE(purchaseOrderNumberTaken("01001")) << "numbers compare as numbers";
    EXPECT_FALSE(purchaseOrderNumberTaken("01001", 1001)) << "an order keeps its own number";
    EXPECT_TRUE(purchaseOrderNumberTaken("1001", 7));
}

TEST_F(PurchaseOrdersTest, TheNextNumberNeverPassesTheHighestThatFits)
{
    addPurchaseOrder({ .id = 2147483647 });
    EXPECT_EQ(nextPurchaseOrderNumber(), 1000) << "the first number is free";
    addPurchaseOrder({ .id = 1000 });
    addPurchaseOrder({ .id = 1001 });
    addPurchaseOrder({ .id = 1003 });
    EXPECT_EQ(nextPurchaseOrderNumber(), 1002) << "the first free one from 1000 up";
}

TEST_F(PurchaseOrdersTest, SearchSumsTheLinesOfEachOrder)
{
    const auto item = addProduct({ .id = "P1" });
    const auto cat = addOrderCategory("Main");
    const auto acme = addSupplier({ .id = "S1", .name = "Acme" });
    addPurchaseOrder({ .id = 1000,
        .transDate = at(2),
        .lines = { { item, 3, 1, 2.5 }, { item, 4, 4, 10 } },
        .category = cat,
        .supplier = acme,
        .remark = "first" });
    addPurchaseOrder({ .id = 1001, .transDate = at(3), .cancel = true });

    const std::vector<dbRow> rows = mainDatabase.selectRows(purchaseOrderSearch(march()));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer(orderNumber), 1001) << "newest first";
    EXPECT_TRUE(rows[0].isNull(orderSupplier)) << "no supplier";
    EXPECT_EQ(rows[0].integer(orderOrdered), 0) << "no lines sum to 0";
    EXPECT_NE(rows[0].integer(orderCancelled), 0);
    EXPECT_EQ(rows[1].text(orderCategory), "Main");
    EXPECT_EQ(rows[1].text(orderSupplier), "Acme");
    EXPECT_EQ(rows[1].integer(orderOrdered), 7);
    EXPECT_EQ(rows[1].integer(orderReceived), 5);
    EXPECT_DOUBLE_EQ(rows[1].real(orderAmount), 3 * 2.5 + 4 * 10);
    EXPECT_EQ(rows[1].text(orderRemark), "first");
}

TEST_F(PurchaseOrdersTest, FiltersOfTheList)
{
    const auto item = addProduct({ .id = "P1" });
    const auto main = addOrderCategory("Main");
    const auto other = addOrderCategory("Other");
    addPurchaseOrder({ .id = 1000, .transDate = at(10, 23, 59, 59), .category = main, .remark = "Rose oil" });
    addPurchaseOrder({ .id = 1001, .transDate = at(11, 0), .category = other, .remark = "50%_OFF" });
    addPurchaseOrder({ .id = 1002, .transDate = at(9), .category = main, .cancel = true });
    // Ordered 10, received 9, outside every other filter below.
    addPurchaseOrder({ .id = 900,
        .transDate = makeDbDateTime(2015, 1, 1),
        .lines = { { item, 10, 9, 1 } },
        .category = other });
    addPurchaseOrder(
        { .id = 901, .transDate = makeDbDateTime(2015, 1, 1), .lines = { { item, 10, 10, 1 } } });

    struct Case {
        const char* name;
        PurchaseOrderFilter filter;
        QList<int> expected;
    };
    auto with = [](int fromDay, int lastDay, auto change) {
        PurchaseOrderFilter filter = march(fromDay, lastDay);
        change(filter);
        return filter;
    };
    auto plain = [](PurchaseOrderFilter&) {};
    const Case cases[] = {
        { "to the last second of the to-day", with(1, 10, plain), { 1000, 1002 } },
        { "from the from-time", with(11, 11, plain), { 1001 } },
        { "category by name", with(1, 10, [](auto& f) { f.category = "Main"; }), { 1000, 1002 } },
        { "number", with(1, 10, [](auto& f) { f.number = " 1002 "; }), { 1002 } },
        { "number that is no whole number", with(1, 10, [](auto& f) { f.number = "1000X"; }), {} },
        { "remark ignoring case", with(1, 10, [](auto& f) { f.remark = "ROSE"; }), { 1000 } },
        { "remark with % and _", with(1, 31, [](auto& f) { f.remark = "0%_O"; }), { 1001 } },
        { "% and _ taken literally", with(1, 31, [](auto& f) { f.remark = "5%F"; }), {} },
        { "not cancelled", with(1, 10, [](auto& f) { f.state = PurchaseOrderState::notCancelled; }),
            { 1000 } },
        { "cancelled", with(1, 10, [](auto& f) { f.state = PurchaseOrderState::cancelled; }), { 1002 } },
        { "not received ignores every other filter",
            with(1, 10,
                [](auto& f) {
                    f.category = "Main";
                    f.number = "1000";
                    f.remark = "X";
                    f.state = PurchaseOrderState::notReceived;
                }),
            { 900 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.filter), c.expected);
    }
}

// A range is read from the date's index, not from every order ever made; orders of one moment come
// first stored first, in a range and among those not received.
TEST_F(PurchaseOrdersTest, ARangeIsReadFromTheDateIndexAndOrdersOfOneMomentComeFirstStoredFirst)
{
    const auto item = addProduct({ .id = "P1" });
    addPurchaseOrder({ .id = 1005, .transDate = at(5), .lines = { { item, 2, 1, 1 } } });
    addPurchaseOrder({ .id = 1003, .transDate = at(5), .lines = { { item, 2, 1, 1 } } });
    addPurchaseOrder({ .id = 1009, .transDate = at(6) });
    addPurchaseOrder({ .id = 1004, .transDate = at(5), .lines = { { item, 2, 1, 1 } } });
    addPurchaseOrder({ .id = 1001, .transDate = at(4) });
    EXPECT_EQ(found(march()), (QList<int> { 1009, 1005, 1003, 1004, 1001 }));
    PurchaseOrderFilter waiting = march();
    waiting.state = PurchaseOrderState::notReceived;
    EXPECT_EQ(found(waiting), (QList<int> { 1005, 1003, 1004 }));

    dbQuery explain("EXPLAIN QUERY PLAN");
    explain.append(purchaseOrderSearch(march()));
    std::string plan;
    for (const dbRow& row : mainDatabase.selectRows(explain))
        plan += row.text(3) + "\n";
    EXPECT_NE(
        plan.find("USING INDEX idx_PurchaseOrder_transDate (transDate>? AND transDate<?)"), std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN PurchaseOrder"), std::string::npos) << plan;
}

TEST_F(PurchaseOrdersTest, CancelTakesBackWhatEachLineReceived)
{
    struct Case {
        const char* name;
        int stock;
        double average;
        int received;
        double price;
        int stockAfter;
        double averageAfter;
    };
    const Case cases[] = {
        { "the whole stock: the purchase price", 5, 10, 5, 10, 0, 99 },
        { "part of it: the average without it", 8, 12, 5, 10, 3, 46.0 / 3 },
        { "nothing received", 4, 7, 0, 10, 4, 7 },
        { "beyond the stock", 2, 10, 5, 10, -3, (20.0 - 50) / -3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto product = addProduct(
            { .id = c.name, .quantity = c.stock, .averagePrice = c.average, .purchasePrice = 99 });
        const auto order = addPurchaseOrder({ .id = 1, .lines = { { product, 5, c.received, c.price } } });
        deletePurchaseOrder(order);
        mainDatabase.commit();
        const Product after = storedRecord(product);
        EXPECT_EQ(after.quantity, c.stockAfter);
        EXPECT_NEAR(after.averagePrice, c.averageAfter, 1e-9);
        EXPECT_FALSE(isStored(order));
    }
    EXPECT_EQ(countOf<PurchaseItem>(), 0) << "no line of a cancelled order is left";
}

TEST_F(PurchaseOrdersTest, CancelAfterAReceiptRestoresTheStockBeforeIt)
{
    const auto product
        = addProduct({ .id = "P1", .quantity = 3, .averagePrice = 46.0 / 3, .purchasePrice = 15 });
    const auto gone = addProduct({ .id = "P2", .quantity = 1, .averagePrice = 1 });
    QList<dbReference<PurchaseItem>> lines;
    addPurchaseLine(lines, { .product = product, .ordered = 5, .received = 5, .price = 10 }, nullptr);
    addPurchaseLine(lines, { .product = gone, .ordered = 2, .received = 2, .price = 3 }, nullptr);
    PurchaseOrder stored;
    stored.id = 1000;
    stored.purchaseItems.assign(lines.constData(), size_t(lines.size()));
    const dbReference<PurchaseOrder> order = insert(stored);
    mainDatabase.commit();
    EXPECT_EQ(storedRecord(product).quantity, 8);
    EXPECT_NEAR(storedRecord(product).averagePrice, 12, 1e-9);
    dbCursor<Product> removed(dbCursorForUpdate);
    ASSERT_TRUE(removed.at(gone));
    removed.remove();
    mainDatabase.commit();

    deletePurchaseOrder(order);
    mainDatabase.commit();
    EXPECT_EQ(storedRecord(product).quantity, 3);
    EXPECT_NEAR(storedRecord(product).averagePrice, 46.0 / 3, 1e-9);
    EXPECT_FALSE(isStored(order));
    EXPECT_EQ(countOf<PurchaseItem>(), 0) << "the deleted product's line is removed too";
    EXPECT_EQ(countOf<Product>(), 1);
}
