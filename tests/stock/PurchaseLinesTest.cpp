#include "StockTest.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "sales/ProductSales.h"
#include "stock/Products.h"
#include "stock/PurchaseLines.h"
#include "stock/StockCost.h"
#include "ui/ActionGuard.h"

#include <cmath>

namespace {

// Stock and average of one product before and after one rule.
enum class Rule { Receipt, Reversal, ReceiptAgain, Completion, TakeBack };
struct RuleCase {
    const char* name;
    Rule rule;
    int stock;
    double average;
    int ordered, received;
    double price;
    int stockAfter;
    double averageAfter;
};

class StockRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(StockRules, MoveStockAndAverage)
{
    const RuleCase& c = GetParam();
    Product product;
    product.quantity = c.stock;
    product.averagePrice = c.average;
    product.purchasePrice = 99;
    switch (c.rule) {
    case Rule::Receipt:
        receiveIntoStock(product, c.received, c.price);
        break;
    case Rule::Reversal:
        reverseReceipt(product, c.received, c.price);
        break;
    case Rule::ReceiptAgain:
        receiveAgain(product, c.received, c.price);
        break;
    case Rule::Completion:
        EXPECT_EQ(completeReceipt(product, c.ordered, c.received, c.price), c.ordered != c.received);
        break;
    case Rule::TakeBack:
        takeBackReceipt(product, c.received, c.price);
        break;
    }
    EXPECT_EQ(product.quantity, c.stockAfter);
    EXPECT_NEAR(product.averagePrice, c.averageAfter, 1e-9);
    EXPECT_EQ(product.purchasePrice, 99); // the rules leave the purchase price to the line operations
}

INSTANTIATE_TEST_SUITE_P(PurchaseReceipt, StockRules,
    ::testing::Values(RuleCase { "IntoZeroStock", Rule::Receipt, 0, 12.5, 0, 10, 8, 10, 8 },
        RuleCase { "FromNegativeToZero", Rule::Receipt, -5, 9.5, 0, 5, 9, 0, 9 },
        RuleCase { "Averaged", Rule::Receipt, 10, 5, 0, 10, 8, 20, 6.5 },
        RuleCase { "NothingReceived", Rule::Receipt, 0, 3, 0, 0, 8, 0, 3 },
        RuleCase { "ReversalToZero", Rule::Reversal, 10, 8, 0, 10, 7, 0, 7 },
        RuleCase { "ReversalOfNothing", Rule::Reversal, 3, 10, 5, 0, 4, 3, 10 },
        RuleCase { "ReversalOfNothingAtZero", Rule::Reversal, 0, 10, 5, 0, 4, 0, 4 },
        RuleCase { "ReversalAveraged", Rule::Reversal, 16, 6.5, 0, 10, 8, 6, 4 },
        RuleCase { "AgainWithNothing", Rule::ReceiptAgain, 0, 10, 0, 0, 4, 0, 4 },
        RuleCase { "AgainAveraged", Rule::ReceiptAgain, 10, 5, 0, 2, 6, 12, 62.0 / 12 },
        RuleCase { "CompletionOfTheRest", Rule::Completion, 4, 6, 10, 4, 6, 10, 6 },
        RuleCase { "CompleteLineUntouched", Rule::Completion, 0, 3, 5, 5, 6, 0, 3 },
        RuleCase { "TakenBackAveraged", Rule::TakeBack, 16, 6.5, 0, 10, 8, 6, 4 },
        RuleCase { "TakenBackToZero", Rule::TakeBack, 10, 8, 0, 10, 7, 0, 99 },
        RuleCase { "TakenBackBelowZero", Rule::TakeBack, 2, 5, 0, 4, 5, -2, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

class PurchaseLines : public StockTest {
protected:
    // Stock and average of a product as stored.
    static std::pair<int, double> stockOf(dbReference<Product> product)
    {
        const Product stored = storedRecord(product);
        return { stored.quantity, stored.averagePrice };
    }

    AddedPurchaseLine add(dbReference<Product> product, int ordered, int received, double price)
    {
        return addPurchaseLine(lines, { product, ordered, received, price }, nullptr);
    }

    dbReference<ProductSale> sell(dbReference<Product> product, int quantity)
    {
        const dbReference<Member> buyer = addMember("A001");
        return bookProductSale(
            [buyer, quantity](ProductSale& sale) {
                sale.member = buyer;
                sale.quantity = quantity;
            },
            { { product, quantity, 10 } });
    }

    QList<dbReference<PurchaseItem>> lines;
};

TEST_F(PurchaseLines, AnEntryMergesIntoTheLineOfTheSameProductAndPrice)
{
    const auto cream = addProduct({ .id = "P1", .purchasePrice = 8 });
    EXPECT_FALSE(add(cream, 3, 3, 8).merged);
    const AddedPurchaseLine again = add(cream, 2, 1, 8.0000001);
    EXPECT_TRUE(again.merged);
    EXPECT_EQ(again.position, 0);
    EXPECT_EQ(again.stock, 4);
    const AddedPurchaseLine dearer = add(cream, 1, 1, 9);
    EXPECT_FALSE(dearer.merged);
    EXPECT_EQ(dearer.position, 1);

    ASSERT_EQ(lines.size(), 2);
    const PurchaseItem merged = storedRecord(lines[0]);
    EXPECT_EQ(merged.ordered, 5);
    EXPECT_EQ(merged.quantity, 4);
    EXPECT_EQ(countOf<PurchaseItem>(), 2);
    EXPECT_EQ(stockOf(cream).first, 5);
    EXPECT_EQ(storedRecord(cream).purchasePrice, 9);
    const PurchaseTotals totals = purchaseTotals(lines);
    EXPECT_EQ(totals.ordered, 6);
    EXPECT_EQ(totals.amount, 5 * 8 + 9); // a merged entry takes the line's price
}

TEST_F(PurchaseLines, NothingReceivedSetsOnlyThePurchasePrice)
{
    const auto cream = addProduct({ .id = "P1", .quantity = 2, .averagePrice = 5, .purchasePrice = 4 });
    add(cream, 6, 0, 7.5);
    EXPECT_EQ(stockOf(cream), std::make_pair(2, 5.0));
    EXPECT_EQ(storedRecord(cream).purchasePrice, 7.5);
}

TEST_F(PurchaseLines, RemovingALineAfterASaleKeepsTheStockValueRight)
{
    for (const bool saleDeleted : { true, false }) {
        SCOPED_TRACE(saleDeleted);
        lines.clear();
        const auto cream = addProduct({ .id = saleDeleted ? "P1" : "P2", .quantity = 10, .averagePrice = 5 });
        add(cream, 10, 10, 8);
        EXPECT_EQ(stockOf(cream), std::make_pair(20, 6.5));
        const dbReference<ProductSale> sale = sell(cream, 4);
        if (saleDeleted)
            deleteProductSale(sale);
        removePurchaseLine(lines, 0, nullptr);
        const auto [stock, average] = stockOf(cream);
        EXPECT_EQ(stock, saleDeleted ? 10 : 6);
        EXPECT_NEAR(average, saleDeleted ? 5.0 : 4.0, 1e-9); // 16 x 6.5 - 10 x 8 = 24 over 6 units
        EXPECT_EQ(countOf<PurchaseItem>(), 0);
    }
}

TEST_F(PurchaseLines, AChangeAndItsUndoGiveTheAverageBack)
{
    const auto cream = addProduct({ .id = "P1", .quantity = 10, .averagePrice = 5 });
    add(cream, 4, 4, 6);
    EXPECT_EQ(changePurchaseLine(lines[0], 2, 2, 6), 12);
    EXPECT_EQ(changePurchaseLine(lines[0], 4, 4, 6), 14);
    const auto [stock, average] = stockOf(cream);
    EXPECT_EQ(stock, 14);
    EXPECT_TRUE(sameReal(average, 74.0 / 14));
    EXPECT_NEAR(average, 5.2857, 1e-4);
}

TEST_F(PurchaseLines, AChangeThroughZeroStockTakesTheNewPrice)
{
    const auto cream = addProduct({ .id = "P1", .averagePrice = 2 });
    add(cream, 4, 4, 6);
    EXPECT_EQ(stockOf(cream), std::make_pair(4, 6.0));
    EXPECT_EQ(changePurchaseLine(lines[0], 12, 10, 7), 10);
    EXPECT_EQ(stockOf(cream), std::make_pair(10, 7.0));
    const PurchaseItem line = storedRecord(lines[0]);
    EXPECT_EQ(line.ordered, 12);
    EXPECT_EQ(line.quantity, 10);
    EXPECT_EQ(line.price, 7);
    EXPECT_EQ(storedRecord(cream).purchasePrice, 7);
}

TEST_F(PurchaseLines, ReceiveAllCompletesOnlyWhatIsMissing)
{
    const auto cream = addProduct({ .id = "P1", .averagePrice = 6 });
    const auto soap = addProduct({ .id = "P2", .averagePrice = 3 });
    add(cream, 10, 4, 6);
    add(soap, 5, 5, 6);
    // The soap was sold out since: a complete line leaves it alone (a receipt of 0 would reset its
    // average to the line's price).
    dbCursor<Product> sold(dbCursorForUpdate);
    sold.at(soap);
    sold->quantity = 0;
    sold->averagePrice = 3;
    sold.update();

    receiveAllLines(lines);
    EXPECT_EQ(stockOf(cream), std::make_pair(10, 6.0));
    EXPECT_EQ(stockOf(soap), std::make_pair(0, 3.0));
    EXPECT_EQ(storedRecord(lines[0]).quantity, 10);
    EXPECT_EQ(storedRecord(lines[1]).quantity, 5);
}

TEST_F(PurchaseLines, AMoveThatWouldPassTheStockFieldIsRefusedBeforeAnythingIsWritten)
{
    const auto cream = addProduct({ .id = "P1", .quantity = 10, .averagePrice = 5 });
    PurchaseOrder edited;
    EXPECT_THROW(addPurchaseLine(lines, { cream, 2147483647, 2147483647, 8 }, &edited), StockRangeError);
    EXPECT_EQ(stockOf(cream), std::make_pair(10, 5.0)) << "no wrap, no negative average";
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(edited.purchaseItems.length(), 0u);

    // A merge that would pass the line's own fields, though the stock would still fit.
    add(cream, 2147483640, 0, 8);
    EXPECT_THROW(add(cream, 1000, 0, 8), StockRangeError);
    EXPECT_EQ(storedRecord(lines[0]).ordered, 2147483640);

    // Receiving the line in full would pass the stock field: no line is received.
    add(cream, 10, 10, 9);
    EXPECT_THROW(receiveAllLines(lines), StockRangeError);
    EXPECT_EQ(stockOf(cream).first, 20);
    EXPECT_EQ(storedRecord(lines[0]).quantity, 0);
    EXPECT_EQ(storedRecord(lines[1]).quantity, 10);

    // Stock far below 0: a change that takes more out would pass the field.
    const auto soap = addProduct({ .id = "P2", .quantity = -2147483000, .averagePrice = 3 });
    QList<dbReference<PurchaseItem>> soapLines;
    addPurchaseLine(soapLines, { soap, -600, -600, 3 }, nullptr);
    EXPECT_EQ(stockOf(soap).first, -2147483600);
    dbCursor<Product> lowered(dbCursorForUpdate);
    lowered.at(soap)->quantity = int4Lowest + 100;
    lowered.update();
    EXPECT_THROW(changePurchaseLine(soapLines[0], -600, -800, 3), StockRangeError);
    EXPECT_EQ(storedRecord(soapLines[0]).quantity, -600);
    EXPECT_EQ(stockOf(soap).first, int4Lowest + 100);
}

TEST_F(PurchaseLines, TheAverageCostStaysFiniteAndComesBackAfterTheDearestLine)
{
    const auto cream = addProduct({ .id = "P1", .quantity = 10, .averagePrice = 5 });
    // At the highest price a typed box takes.
    for (const int units : { 1, 1000000 }) {
        SCOPED_TRACE(units);
        add(cream, units, units, amountHighest);
        const auto [stock, average] = stockOf(cream);
        EXPECT_EQ(stock, 10 + units);
        EXPECT_TRUE(std::isfinite(average));
        EXPECT_GT(average, 5);
        EXPECT_LE(average, amountHighest);
        removePurchaseLine(lines, 0, nullptr);
        EXPECT_EQ(stockOf(cream).first, 10);
        EXPECT_NEAR(stockOf(cream).second, 5, 0.01);
    }
}

TEST(StockCost, ASaleThatWouldPassTheStockFieldIsRefusedWithTheProductUnchanged)
{
    Product product;
    product.quantity = int4Highest - 1;
    product.averagePrice = 4;
    EXPECT_THROW(returnToStock(product, 2, 4), StockRangeError);
    EXPECT_EQ(product.quantity, int4Highest - 1);
    product.quantity = int4Lowest + 1;
    EXPECT_THROW(takeFromStock(product, 2), StockRangeError);
    EXPECT_EQ(product.quantity, int4Lowest + 1);
    EXPECT_STREQ(StockRangeError().what(), "存貨數量超出範圍.");
}

TEST_F(PurchaseLines, AnEditedOrderFollowsItsLines)
{
    const auto cream = addProduct({ .id = "P1" });
    const auto soap = addProduct({ .id = "P2" });
    PurchaseOrder order;
    add(cream, 1, 1, 2);
    order.purchaseItems.append(lines[0]);
    addPurchaseLine(lines, { soap, 2, 2, 3 }, &order);
    addPurchaseLine(lines, { cream, 1, 1, 2 }, &order); // merged: no second reference
    ASSERT_EQ(order.purchaseItems.length(), 2u);
    EXPECT_EQ(order.purchaseItems[1], lines[1]);

    const dbReference<PurchaseItem> first = lines[0];
    EXPECT_EQ(removePurchaseLine(lines, 0, &order), 0);
    ASSERT_EQ(order.purchaseItems.length(), 1u);
    EXPECT_EQ(order.purchaseItems[0], lines[0]);
    EXPECT_FALSE(isStored(first));
}

TEST_F(PurchaseLines, ALineWhoseProductIsGoneMovesNoStock)
{
    const auto cream = addProduct({ .id = "P1" });
    const auto soap = addProduct({ .id = "P2" });
    add(cream, 5, 2, 4);
    add(soap, 1, 1, 1);
    EXPECT_EQ(deleteProduct(cream), QString());

    EXPECT_EQ(changePurchaseLine(lines[0], 9, 9, 9), std::nullopt);
    EXPECT_EQ(storedRecord(lines[0]).ordered, 5);
    receiveAllLines(lines);
    EXPECT_EQ(storedRecord(lines[0]).quantity, 5);
    EXPECT_EQ(removePurchaseLine(lines, 0, nullptr), std::nullopt);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(stockOf(soap).first, 1);
}

// A line, product or category removed meanwhile (by another window) stops the change with a
// Chinese message and moves no stock.
TEST_F(PurchaseLines, ARecordRemovedMeanwhileIsToldInChinese)
{
    const auto cream = addProduct({ .id = "P1" });
    add(cream, 5, 2, 4);
    mainDatabase.commit();
    const dbReference<Product> removedProduct(cream.getOid() + 100);
    struct Case {
        const char* what;
        std::function<void()> change;
        QString told;
    };
    const Case cases[] = {
        { "a change of a line removed", [] { changePurchaseLine(dbReference<PurchaseItem>(1000), 9, 9, 9); },
            "這採購貨品已不存在." },
        { "a line of a product removed", [&] { add(removedProduct, 1, 1, 1); }, "採購貨品的貨品已不存在." },
        { "a category renamed after its removal",
            [] { renameNamed(dbReference<ProductCategory>(1000), QStringLiteral("面霜")); },
            "要更改的資料已不存在." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<dbReference<PurchaseItem>> linesBefore = lines;
        dialogs.warning(false, c.told);
        EXPECT_FALSE(runAction(nullptr, c.change));
        lines = linesBefore;
        EXPECT_EQ(countOf<PurchaseItem>(), 1);
        EXPECT_EQ(stockOf(cream).first, 2);
    }
}

TEST_F(PurchaseLines, ADeletedOrderTakesItsReceiptsBackOutOfStock)
{
    const auto cream = addProduct({ .id = "P1", .quantity = 10, .averagePrice = 5, .purchasePrice = 6 });
    const auto gone = addProduct({ .id = "P2" });
    add(cream, 10, 10, 8);
    add(gone, 3, 3, 1);
    add(cream, 5, 4, 9);
    sell(cream, 4);
    EXPECT_EQ(deleteProduct(gone), QString());
    PurchaseOrder order;
    order.purchaseItems.assign(lines.constData(), size_t(lines.size()));
    const dbReference<PurchaseOrder> ref = insert(order);
    const dbReference<PurchaseOrder> other = insert(order);

    deletePurchaseOrder(ref);
    EXPECT_FALSE(isStored(ref));
    EXPECT_TRUE(isStored(other));
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    // 24 units worth 50 + 80 + 36, 4 sold at their average, less the two receipts: 6 units left.
    const auto [stock, average] = stockOf(cream);
    EXPECT_EQ(stock, 6);
    EXPECT_NEAR(average, (166 * 20 / 24.0 - 80 - 36) / 6, 1e-9);
    deletePurchaseOrder(ref);
}

} // namespace
