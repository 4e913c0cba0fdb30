#include "StockTest.h"

#include "data/Numbers.h"
#include "stock/Products.h"

namespace {

class Products : public StockTest {
protected:
    // The member numbers that a selection with the buyers condition lists, as the report orders them.
    static QStringList buyerNumbers(dbReference<Product> product)
    {
        dbQuery query = productBuyers(product);
        query.append("order by id");
        QStringList numbers;
        dbCursor<Member> members;
        if (members.select(query) > 0)
            do
                numbers << QString::fromUtf8(members->id);
            while (members.gotoNext());
        return numbers;
    }

    static std::vector<Product> productsNumbered(const QString& id)
    {
        std::vector<Product> found;
        forEachRecord<Product>([&](const Product& product) {
            if (QString::fromUtf8(product.id) == id)
                found.push_back(product);
        });
        return found;
    }
};

TEST_F(Products, DeleteIsRefusedForASaleLineAndAllowedWhenOnlyPurchaseLinesNameTheProduct)
{
    const dbReference<Product> sold = addProduct({ .id = "P1" });
    const dbReference<Product> bought = addProduct({ .id = "P2" });
    addSale(addMember("A001"), { sold });
    PurchaseItem line;
    line.product = bought;
    line.quantity = 5;
    insert(line);
    mainDatabase.commit();

    EXPECT_EQ(deleteProduct(sold), "這銷售有使用這貨品, 不能刪除.");
    EXPECT_TRUE(isStored(sold));
    EXPECT_EQ(deleteProduct(bought), "");
    EXPECT_FALSE(isStored(bought));
    mainDatabase.rollback();
    EXPECT_TRUE(isStored(bought)) << "the caller commits";
}

TEST_F(Products, TotalsCountTheStockAndItsValueAtAverageCost)
{
    Product first, second;
    first.quantity = 3;
    first.averagePrice = 1.5;
    second.quantity = 2;
    second.averagePrice = 2.25;
    ProductTotals totals;
    totals.add(first);
    totals.add(second);
    EXPECT_EQ(totals.products, 2);
    EXPECT_EQ(totals.quantity, 5);
    EXPECT_EQ(formatDecimals(totals.amount, 2), "9.00");
}

TEST_F(Products, BuyersAreTheMembersWithASaleItemOfTheProductEachOnceByNumber)
{
    const dbReference<Product> cream = addProduct({ .id = "P1" });
    const dbReference<Product> soap = addProduct({ .id = "P2" });
    const dbReference<Member> twice = addMember("B002");
    addSale(twice, { cream });
    addSale(twice, { soap, cream });
    addSale(addMember("A010"), { soap, cream });
    addSale(addMember("A001"), { soap });
    addSale(addMember("A005"), { cream });
    addMember("A000");

    EXPECT_EQ(buyerNumbers(cream), (QStringList { "A005", "A010", "B002" }));
    EXPECT_EQ(buyerNumbers(soap), (QStringList { "A001", "A010", "B002" }));
    EXPECT_TRUE(buyerNumbers(addProduct({ .id = "P3" })).isEmpty());
}

TEST_F(Products, AnImportRowFindsOrAddsItsCategoryAndUnitAndCostsThePurchasePrice)
{
    const dbReference<ProductCategory> face = storedName<ProductCategory>("面部");
    EXPECT_EQ(importProductRow({ "P1", "面部", "潔面乳", "支", "12.5", "1,200", "7" }, 2), "");
    EXPECT_EQ(importProductRow({ "P2", "身體", "沐浴露", "支", "30", "80", "0" }, 3), "");

    const std::vector<Product> imported = productsNumbered("P1");
    ASSERT_EQ(imported.size(), 1u);
    const Product& product = imported[0];
    EXPECT_EQ(product.category, face);
    EXPECT_DOUBLE_EQ(product.purchasePrice, 12.5);
    EXPECT_DOUBLE_EQ(product.averagePrice, 12.5);
    EXPECT_DOUBLE_EQ(product.salePrice, 1200) << "a sheet shows its numbers grouped";
    EXPECT_DOUBLE_EQ(product.memberPrice, 1200);
    EXPECT_DOUBLE_EQ(product.packagePrice, 1200);
    EXPECT_EQ(product.quantity, 7);
    EXPECT_EQ(namedRecords<ProductCategory>().size(), 2);
    ASSERT_EQ(namedRecords<ProductUnit>().size(), 1) << "the second row found the unit the first added";
    EXPECT_EQ(productsNumbered("P2")[0].unit, product.unit);

    // A cost and a price take as many decimals as the product window's boxes do.
    EXPECT_EQ(importProductRow({ "P3", "面部", "面膜", "片", "8.125", "1,234.5678", "12" }, 4), "");
    EXPECT_EQ(productsNumbered("P3")[0].purchasePrice, 8.125);
    EXPECT_EQ(productsNumbered("P3")[0].salePrice, 1234.5678);
}

TEST_F(Products, AnImportRowThatCannotBeTakenWritesNothing)
{
    addProduct({ .id = "P1" });
    struct Case {
        QStringList cells;
        QString message;
    };
    const Case cases[] = {
        { { "P1", "新類別", "名", "新單位", "1", "1", "1" }, "貨品編號 'P1' 己存在, 不能輸入." },
        { { "p1", "新類別", "名", "新單位", "abc", "1", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1", "2.5" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1", "3000000000" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "12,5", "1", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1,0,0,0", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1e307", "1", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "inf", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "-1", "1", "1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1", "-1" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1", "50.0" }, "第4行數值錯誤, 不能輸入." },
        { { "P2", "新類別", "名", "新單位", "1", "1", "1e1" }, "第4行數值錯誤, 不能輸入." },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importProductRow(c.cells, 4), c.message) << c.cells.join(',').toStdString();
        EXPECT_EQ(countOf<Product>(), 1);
        EXPECT_EQ(countOf<ProductCategory>(), 0);
        EXPECT_EQ(countOf<ProductUnit>(), 0);
    }
}

} // namespace
