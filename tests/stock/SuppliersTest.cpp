#include "SupplierTest.h"

namespace {

class Suppliers : public SupplierTest { };

TEST_F(Suppliers, ANewSupplierRaisesItsCategorysRunningNumberWhateverItsNumber)
{
    const dbReference<SupplierCategory> shops = addCategory("商店", "S", 1);
    EXPECT_EQ(proposedSupplierNumber({}), "");
    EXPECT_EQ(proposedSupplierNumber(shops), "S1");

    for (const char* id : { "S1", "X99" }) {
        Supplier supplier;
        supplier.id = id;
        supplier.category = shops;
        insertSupplier(supplier);
    }
    mainDatabase.commit();
    EXPECT_EQ(runningNumber(shops), 3);
    EXPECT_EQ(proposedSupplierNumber(shops), "S3");
    EXPECT_TRUE(supplierNumberTaken("X99"));
    EXPECT_FALSE(supplierNumberTaken("s1")) << "numbers compare as typed";

    const dbReference<SupplierCategory> full = addCategory("滿", "F", 2147483647);
    Supplier last;
    last.id = "F2147483647";
    last.category = full;
    insertSupplier(last);
    EXPECT_EQ(runningNumber(full), 2147483647) << "the running number does not wrap";
    EXPECT_EQ(proposedSupplierNumber(full), "F2147483647");
}

TEST_F(Suppliers, NothingInUseIsDeletedAndEachUseHasItsRefusal)
{
    const dbReference<SupplierCategory> shops = addCategory("商店");
    const dbReference<PurchaseOrderCategory> ordered = addOrderCategory("月結");
    const dbReference<PurchaseOrderCategory> preset = addOrderCategory("現金");
    const dbReference<Supplier> supplier
        = addSupplier({ .id = "S1", .category = shops, .poCategory = preset });
    const dbReference<PurchaseOrder> order = addOrder(supplier, ordered);

    EXPECT_EQ(deleteSupplier(supplier), "有這供應商採購記錄, 不能刪除.");
    EXPECT_EQ(deleteSupplierCategory(shops), "還有供應商使用這類別, 不能刪除.");
    EXPECT_EQ(deletePurchaseOrderCategory(ordered), "還有採購貨品使用這類別, 不能刪除.");
    EXPECT_EQ(deletePurchaseOrderCategory(preset), "還有採購訂單使用這類別, 不能刪除.");
    EXPECT_EQ(countOf<Supplier>() + countOf<SupplierCategory>() + countOf<PurchaseOrderCategory>(), 4);

    {
        dbCursor<PurchaseOrder> stored(dbCursorForUpdate);
        ASSERT_TRUE(stored.at(order));
        stored.remove();
    }
    EXPECT_EQ(deletePurchaseOrderCategory(ordered), "");
    EXPECT_EQ(deleteSupplier(supplier), "");
    EXPECT_EQ(deleteSupplierCategory(shops), "");
    EXPECT_EQ(deletePurchaseOrderCategory(preset), "");
    EXPECT_EQ(countOf<Supplier>() + countOf<SupplierCategory>() + countOf<PurchaseOrderCategory>(), 0);
}

TEST_F(Suppliers, ACategoryNameClashesOnlyWithAnotherCategoryOfItsKind)
{
    const dbReference<SupplierCategory> shops = addCategory("商店");
    const dbReference<PurchaseOrderCategory> cash = addOrderCategory("現金");
    EXPECT_TRUE(categoryNameTaken<SupplierCategory>("商店"));
    EXPECT_FALSE(categoryNameTaken<SupplierCategory>("商店", shops)) << "its own name";
    EXPECT_FALSE(categoryNameTaken<SupplierCategory>("現金"));
    EXPECT_FALSE(categoryNameTaken<SupplierCategory>("商店 "));
    EXPECT_TRUE(categoryNameTaken<PurchaseOrderCategory>("現金"));
    EXPECT_FALSE(categoryNameTaken<PurchaseOrderCategory>("現金", cash));
    addCategory("工廠");
    EXPECT_TRUE(categoryNameTaken<SupplierCategory>("工廠", shops)) << "another's name";
}

} // namespace
