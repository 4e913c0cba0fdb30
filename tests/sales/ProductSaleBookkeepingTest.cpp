#include "ProductSaleTest.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "packages/DiscountUses.h"
#include "sales/ProductSales.h"
#include "stock/StockCost.h"
#include "ui/ActionGuard.h"

namespace {

// What the sale window would read into a record.
struct SaleFields {
    double price = 0;
    int quantity = 0;
    int markRate = 1;
    dbReference<PackageBuy> packageBuy = {};
    dbReference<Discount> discount = {};
};

class ProductSaleBookkeeping : public ProductSaleTest {
protected:
    void SetUp() override
    {
        ProductSaleTest::SetUp();
        buyer = addMember("A001", "陳大文");
    }

    ProductSaleReader reader(const SaleFields& fields)
    {
        return [this, fields](ProductSale& sale) {
            sale.member = buyer;
            sale.transDate = now;
            sale.price = fields.price;
            sale.quantity = fields.quantity;
            sale.markRate = int1(fields.markRate);
            sale.packageBuy = fields.packageBuy;
            sale.discountUse = replacedDiscountUse(sale.discountUse, buyer, fields.discount, now);
        };
    }

    dbReference<ProductSale> book(const SaleFields& fields, const QList<ProductSaleLine>& lines)
    {
        const dbReference<ProductSale> sale = bookProductSale(reader(fields), lines);
        mainDatabase.commit();
        return sale;
    }

    void remove(dbReference<ProductSale> sale)
    {
        EXPECT_TRUE(deleteProductSale(sale));
        mainDatabase.commit();
    }

    // A purchase that raised the product's stock and average meanwhile.
    static void restock(dbReference<Product> product, int quantity, double averagePrice)
    {
        dbCursor<Product> record(dbCursorForUpdate);
        record.at(product);
        record->quantity = quantity;
        record->averagePrice = averagePrice;
        record.update();
        mainDatabase.commit();
    }

    static std::vector<ProductSaleItem> itemsOf(dbReference<ProductSale> sale)
    {
        std::vector<ProductSaleItem> items;
        for (dbReference<ProductSaleItem> item : storedRecord(sale).items)
            items.push_back(storedRecord(item));
        return items;
    }

    dbReference<Member> buyer;
};

TEST_F(ProductSaleBookkeeping, StockLeavesAtTheAverageCostAndComesBackReaveraged)
{
    const dbReference<Product> cream
        = addProduct({ .id = "C1", .quantity = 10, .averagePrice = 5, .purchasePrice = 4.5 });
    const dbReference<ProductSale> sale = book({ .price = 400, .quantity = 4 }, { { cream, 4, 100 } });

    const Product sold = storedRecord(cream);
    EXPECT_EQ(sold.quantity, 6);
    EXPECT_DOUBLE_EQ(sold.averagePrice, 5);
    const std::vector<ProductSaleItem> items = itemsOf(sale);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].quantity, 4);
    EXPECT_DOUBLE_EQ(items[0].price, 100);
    EXPECT_DOUBLE_EQ(items[0].cost, 5);

    restock(cream, 16, 6);
    remove(sale);
    const Product returned = storedRecord(cream);
    EXPECT_EQ(returned.quantity, 20);
    EXPECT_DOUBLE_EQ(returned.averagePrice, 5.8); // (4 x 5.00 + 16 x 6.00) / 20
    EXPECT_EQ(countOf<ProductSale>(), 0);
    EXPECT_EQ(countOf<ProductSaleItem>(), 0);
}

TEST_F(ProductSaleBookkeeping, StockReturnedToZeroRestartsAtThePurchasePrice)
{
    const dbReference<Product> cream
        = addProduct({ .id = "C1", .quantity = 0, .averagePrice = 7, .purchasePrice = 4.5 });
    const dbReference<ProductSale> sale = book({ .price = 400, .quantity = 4 }, { { cream, 4, 100 } });
    EXPECT_EQ(storedRecord(cream).quantity, -4);

    remove(sale);
    const Product returned = storedRecord(cream);
    EXPECT_EQ(returned.quantity, 0);
    EXPECT_DOUBLE_EQ(returned.averagePrice, 4.5);
}

TEST_F(ProductSaleBookkeeping, APackagePaysWithItsBalanceAndPaidValueAndEarnsNoPoints)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 50 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 500, .priceValue = 300 });

    const dbReference<ProductSale> first
        = book({ .price = 200, .quantity = 2, .markRate = 3, .packageBuy = package }, { { cream, 2, 100 } });
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 300);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 100);
    EXPECT_DOUBLE_EQ(storedRecord(first).priceValue, 200);

    const dbReference<ProductSale> second
        = book({ .price = 150, .quantity = 1, .markRate = 3, .packageBuy = package }, { { cream, 1, 150 } });
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 150);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 0);
    EXPECT_DOUBLE_EQ(storedRecord(second).priceValue, 100);

    const Member member = storedRecord(buyer);
    EXPECT_DOUBLE_EQ(member.mark, 0);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 0);
    EXPECT_EQ(member.visitDate, now);

    remove(second);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 300);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 100);
}

TEST_F(ProductSaleBookkeeping, ASaleByAPaymentMethodEarnsRateTimesTotal)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 50 });
    const dbReference<ProductSale> sale
        = book({ .price = 150, .quantity = 1, .markRate = 2 }, { { cream, 1, 150 } });
    Member member = storedRecord(buyer);
    EXPECT_DOUBLE_EQ(member.mark, 300);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 300);
    EXPECT_DOUBLE_EQ(storedRecord(sale).priceValue, 0);

    remove(sale);
    member = storedRecord(buyer);
    EXPECT_DOUBLE_EQ(member.mark, 0);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 0);
}

TEST_F(ProductSaleBookkeeping, AnUnchangedEditReturnsTheLinesAndBooksThemAtTheNewAverage)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10, .averagePrice = 5 });
    const QList<ProductSaleLine> lines { { cream, 4, 100 } };
    const SaleFields fields { .price = 400, .quantity = 4, .markRate = 1 };
    const dbReference<ProductSale> sale = book(fields, lines);
    restock(cream, 16, 6);
    const dbDateTime bookedAt = now;
    setCurrentTimeForTesting(now.stamp + 86400);

    EXPECT_EQ(changeProductSale(sale, reader(fields), lines), "");
    mainDatabase.commit();

    // 4 returned at 5.00 beside 16 at 6.00 make 20 at 5.80; the 4 leave again at 5.80.
    const Product product = storedRecord(cream);
    EXPECT_EQ(product.quantity, 16);
    EXPECT_DOUBLE_EQ(product.averagePrice, 5.8);
    const std::vector<ProductSaleItem> items = itemsOf(sale);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0].cost, 5.8);
    EXPECT_EQ(countOf<ProductSaleItem>(), 1);
    const Member member = storedRecord(buyer);
    EXPECT_DOUBLE_EQ(member.mark, 400);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 400);
    EXPECT_EQ(member.visitDate, bookedAt);
}

TEST_F(ProductSaleBookkeeping, AnEditMovesTheSaleBetweenPointsAndPackage)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 500, .priceValue = 300 });
    const dbReference<ProductSale> sale
        = book({ .price = 100, .quantity = 1, .markRate = 2 }, { { cream, 1, 100 } });
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, 200);

    EXPECT_EQ(changeProductSale(
                  sale, reader({ .price = 80, .quantity = 2, .packageBuy = package }), { { cream, 2, 40 } }),
        "");
    mainDatabase.commit();
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, 0);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 420);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 220);
    EXPECT_DOUBLE_EQ(storedRecord(sale).priceValue, 80);
    EXPECT_EQ(storedRecord(cream).quantity, 8);

    EXPECT_EQ(
        changeProductSale(sale, reader({ .price = 50, .quantity = 1, .markRate = 1 }), { { cream, 1, 50 } }),
        "");
    mainDatabase.commit();
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, 50);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 500);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 300);
    EXPECT_DOUBLE_EQ(storedRecord(sale).priceValue, 0);
    EXPECT_EQ(storedRecord(cream).quantity, 9);
}

TEST_F(ProductSaleBookkeeping, AnEditThatOverdrawsThePackageIsRefusedAndRolledBackWhole)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10, .averagePrice = 5 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 150.005, .priceValue = 100 });
    const dbReference<Discount> first = addDiscount({ .name = "九折", .ratio = 10 });
    const dbReference<Discount> second = addDiscount({ .name = "八折", .ratio = 20 });
    const dbReference<ProductSale> sale = book(
        { .price = 50, .quantity = 1, .packageBuy = package, .discount = first }, { { cream, 1, 50 } });
    const dbReference<DiscountUse> use = storedRecord(sale).discountUse;
    restock(cream, 9, 6);

    // The window shows the balance before the sale as 150.01, so a total of 150.01 passes it.
    EXPECT_EQ(changeProductSale(sale,
                  reader({ .price = 150.01, .quantity = 2, .packageBuy = package, .discount = second }),
                  { { cream, 2, 75.005 } }),
        "金額錯誤, 無法更改.");
    mainDatabase.rollback();

    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 100.005);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 50);
    const ProductSale kept = storedRecord(sale);
    EXPECT_DOUBLE_EQ(kept.price, 50);
    EXPECT_EQ(kept.discountUse, use);
    ASSERT_EQ(countOf<DiscountUse>(), 1);
    EXPECT_EQ(storedRecord(use).discount, first);
    EXPECT_EQ(itemsOf(sale).size(), 1u);
    EXPECT_EQ(storedRecord(cream).quantity, 9);
    EXPECT_DOUBLE_EQ(storedRecord(cream).averagePrice, 6);
}

TEST_F(ProductSaleBookkeeping, BookingThenDeletingLeavesEverythingAsBefore)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 7, .averagePrice = 3.33 });
    const dbReference<Product> soap = addProduct({ .id = "S1", .quantity = 2, .averagePrice = 12.5 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 321.5, .priceValue = 99.99 });
    const dbReference<Discount> discount = addDiscount({ .name = "九折", .ratio = 10 });
    {
        dbCursor<Member> member(dbCursorForUpdate);
        member.at(buyer);
        member->mark = 12.34;
        member->halfYearMark = 5.67;
        member.update();
        mainDatabase.commit();
    }
    const Member memberBefore = storedRecord(buyer);
    const PackageBuy packageBefore = storedRecord(package);
    const Product creamBefore = storedRecord(cream);

    const SaleFields byPackage { .price = 233.1, .quantity = 5, .packageBuy = package, .discount = discount };
    const SaleFields byPayment { .price = 77.7, .quantity = 3, .markRate = 3, .discount = discount };
    for (const SaleFields& fields : { byPackage, byPayment }) {
        const dbReference<ProductSale> sale = book(fields, { { cream, 3, 40.1 }, { soap, 2, 56.4 } });
        remove(sale);
        const Product creamAfter = storedRecord(cream);
        EXPECT_EQ(creamAfter.quantity, creamBefore.quantity);
        EXPECT_TRUE(sameReal(creamAfter.averagePrice, creamBefore.averagePrice));
        EXPECT_EQ(storedRecord(soap).quantity, 2);
        EXPECT_TRUE(sameReal(storedRecord(soap).averagePrice, 12.5));
        // Amounts taken off and added back again differ from before by rounding noise at most.
        constexpr double noise = 1e-9;
        EXPECT_NEAR(storedRecord(package).priceLeft, packageBefore.priceLeft, noise);
        EXPECT_NEAR(storedRecord(package).priceValue, packageBefore.priceValue, noise);
        const Member memberAfter = storedRecord(buyer);
        EXPECT_NEAR(memberAfter.mark, memberBefore.mark, noise);
        EXPECT_NEAR(memberAfter.halfYearMark, memberBefore.halfYearMark, noise);
        EXPECT_EQ(countOf<DiscountUse>(), 0);
        EXPECT_EQ(countOf<ProductSaleItem>(), 0);
    }
}

TEST_F(ProductSaleBookkeeping, ANegativeTotalFromAPackageIsRefusedAndRaisesNoBalance)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 500, .priceValue = 300 });
    EXPECT_THROW(book({ .price = -50, .quantity = 1, .packageBuy = package }, { { cream, 1, -50 } }),
        ProductSaleRefused);
    mainDatabase.rollback();
    EXPECT_EQ(countOf<ProductSale>(), 0);

    const dbReference<ProductSale> sale
        = book({ .price = 100, .quantity = 1, .packageBuy = package }, { { cream, 1, 100 } });
    EXPECT_EQ(changeProductSale(sale, reader({ .price = -50, .quantity = 1, .packageBuy = package }),
                  { { cream, 1, -50 } }),
        "金額錯誤.");
    mainDatabase.rollback();
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 400);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 200);
    EXPECT_DOUBLE_EQ(storedRecord(sale).price, 100);
}

// Paid by a method, a negative total or line price would lower the takings and the member's
// points: refused with the sale window's message, and nothing stays written.
TEST_F(ProductSaleBookkeeping, ANegativeTotalOrLinePriceByAMethodIsRefused)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10 });
    const dbReference<ProductSale> sale = book({ .price = 100, .quantity = 1 }, { { cream, 1, 100 } });
    const double markBefore = storedRecord(buyer).mark;
    struct Case {
        const char* what;
        double total;
        double linePrice;
    };
    const Case cases[] = {
        { "negative total", -50, 50 },
        { "negative line price", 50, -50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaleFields fields { .price = c.total, .quantity = 1 };
        dialogs.warning(false, "數值錯誤.");
        EXPECT_FALSE(runAction(nullptr, [&] { book(fields, { { cream, 1, c.linePrice } }); }));
        EXPECT_EQ(changeProductSale(sale, reader(fields), { { cream, 1, c.linePrice } }), "數值錯誤.");
        mainDatabase.rollback();
    }
    EXPECT_EQ(countOf<ProductSale>(), 1);
    EXPECT_EQ(countOf<ProductSaleItem>(), 1);
    EXPECT_DOUBLE_EQ(storedRecord(sale).price, 100);
    EXPECT_EQ(storedRecord(cream).quantity, 9);
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, markBefore);
}

TEST_F(ProductSaleBookkeeping, APackageWithAPaidValueBelow0RealisesNothing)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10 });
    // As an earlier edit of a cash package whose free part was in use could leave it.
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 100, .priceValue = -100 });
    const dbReference<ProductSale> sale
        = book({ .price = 50, .quantity = 1, .packageBuy = package }, { { cream, 1, 50 } });
    EXPECT_DOUBLE_EQ(storedRecord(sale).priceValue, 0);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceLeft, 50);
    EXPECT_DOUBLE_EQ(storedRecord(package).priceValue, 0);
}

TEST_F(ProductSaleBookkeeping, AStockThatWouldPassItsFieldIsRefusedNotWrapped)
{
    const dbReference<Product> low = addProduct({ .id = "L1", .quantity = int4Lowest + 3 });
    EXPECT_THROW(book({ .price = 400, .quantity = 4 }, { { low, 4, 100 } }), StockRangeError);
    mainDatabase.rollback();
    EXPECT_EQ(storedRecord(low).quantity, int4Lowest + 3);
    EXPECT_EQ(countOf<ProductSale>(), 0);

    // A sale whose return would carry a full stock past the field can be neither deleted nor changed.
    const dbReference<Product> high = addProduct({ .id = "H1", .quantity = 10 });
    const dbReference<ProductSale> sale = book({ .price = 400, .quantity = 4 }, { { high, 4, 100 } });
    restock(high, int4Highest - 2, 5);
    EXPECT_THROW(deleteProductSale(sale), StockRangeError);
    mainDatabase.rollback();
    EXPECT_THROW(changeProductSale(sale, reader({ .price = 100, .quantity = 1 }), { { high, 1, 100 } }),
        StockRangeError);
    mainDatabase.rollback();
    EXPECT_EQ(storedRecord(high).quantity, int4Highest - 2);
    EXPECT_EQ(itemsOf(sale).size(), 1u);
}

// A sale removed meanwhile (from the list) stops its edit with a Chinese message; no stock moves.
TEST_F(ProductSaleBookkeeping, AnEditOfASaleRemovedMeanwhileIsToldInChinese)
{
    const auto cream = addProduct({ .id = "C1", .quantity = 10, .averagePrice = 5 });
    const dbReference<ProductSale> sale = book({ .price = 100, .quantity = 1 }, { { cream, 1, 100 } });
    dialogs.warning(false, "這貨品銷售已不存在.");
    EXPECT_FALSE(runAction(nullptr, [&] {
        changeProductSale(dbReference<ProductSale>(sale.getOid() + 100),
            reader({ .price = 200, .quantity = 2 }), { { cream, 2, 100 } });
    }));
    EXPECT_EQ(storedRecord(cream).quantity, 9);
}

TEST_F(ProductSaleBookkeeping, TheNextInvoiceNumberNeverWraps)
{
    EXPECT_EQ(nextProductSaleInvoiceNo(), 1);
    const dbReference<Product> cream = addProduct({ .id = "C1", .quantity = 10 });
    const dbReference<ProductSale> sale = book({ .price = 100, .quantity = 1 }, { { cream, 1, 100 } });
    dbCursor<ProductSale> stored(dbCursorForUpdate);
    stored.at(sale);
    stored->invoiceNo = 41;
    stored.update();
    EXPECT_EQ(nextProductSaleInvoiceNo(), 42);
    stored->invoiceNo = int4Highest;
    stored.update();
    EXPECT_EQ(nextProductSaleInvoiceNo(), int4Highest);
}

TEST(ProductSaleMemberPrices, OnlyNumbersOfMembersBuyAtMemberPrices)
{
    EXPECT_TRUE(sellsAtMemberPrices("A001"));
    EXPECT_TRUE(sellsAtMemberPrices("z123"));
    EXPECT_FALSE(sellsAtMemberPrices("Z123"));
    EXPECT_FALSE(sellsAtMemberPrices(""));
}

} // namespace
