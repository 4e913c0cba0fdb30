#include "sales/ReceiptSetupDefaults.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/TempFolder.h"

#include <QFont>
#include <gtest/gtest.h>

class ReceiptSetupDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.rootPath = folder.str();
        ASSERT_TRUE(db.open("Orvalis"));
    }

    TempFolder folder;
    KesraDatabase db;
};

TEST_F(ReceiptSetupDefaults, NewRowTakesTheDesignedLayoutOnce)
{
    insertDefaultReceiptSetup();
    insertDefaultReceiptSetup();
    db.commit();

    dbCursor<POSReceiptSetup> setup;
    ASSERT_EQ(setup.select(), 1);
    EXPECT_EQ(setup->chineseLeft, 17);
    EXPECT_EQ(setup->chineseTop, 1);
    EXPECT_EQ(setup->englishLeft, 7);
    EXPECT_EQ(setup->englishTop, 7);
    EXPECT_EQ(setup->titleLeft, 27);
    EXPECT_EQ(setup->titleTop, 13);
    EXPECT_EQ(setup->tableLeft, 2);
    EXPECT_EQ(setup->tableTop, 33);
    EXPECT_EQ(setup->tableHeight, 15);
    EXPECT_EQ(setup->idWidth, 50);
    EXPECT_EQ(setup->productWidth, 100);
    EXPECT_EQ(setup->quantityWidth, 40);
    EXPECT_EQ(setup->priceWidth, 60);
    EXPECT_EQ(setup->charCount, 16);
    EXPECT_EQ(setup->footLeft, 13);
    EXPECT_EQ(setup->pageWidth, 70.0);
    EXPECT_STREQ(setup->title, "收據");
    EXPECT_STREQ(setup->foot, "       歡迎再次光臨\r\n** THANK YOU - COME AGAIN **");
    EXPECT_EQ(setup->dec_len, 1);
    EXPECT_EQ(setup->autoPrintCount, 0);
    EXPECT_FALSE(setup->autoPrint);
    EXPECT_FALSE(setup->a4);

    QFont title;
    ASSERT_TRUE(title.fromString(fontDescription(setup->titleFont)));
    EXPECT_EQ(title.pixelSize(), 24);
    EXPECT_TRUE(title.bold());
    QFont table;
    ASSERT_TRUE(table.fromString(fontDescription(setup->tableFont)));
    EXPECT_EQ(table.pixelSize(), 11);
    EXPECT_FALSE(table.bold());
}

TEST_F(ReceiptSetupDefaults, ExistingRowIsKept)
{
    POSReceiptSetup own;
    own.dec_len = 0;
    insert(own);
    insertDefaultReceiptSetup();
    dbCursor<POSReceiptSetup> setup;
    ASSERT_EQ(setup.select(), 1);
    EXPECT_EQ(setup->dec_len, 0);
}
