#include "members/ActivityReceipts.h"
#include "members/ActivityTest.h"
#include "members/MemberActivity.h"
#include "platform/StringGrid.h"
#include "support/ReceiptReadBack.h"

#include <algorithm>

namespace {

// A grid as the activity window fills it: `cols` columns, column 0 the record's identifier.
std::unique_ptr<StringGrid> gridOf(int cols, const QList<QStringList>& rows)
{
    auto grid = std::make_unique<StringGrid>();
    grid->setColCount(cols);
    for (const QStringList& row : rows) {
        const int at = grid->rowCount();
        grid->setRowCount(at + 1);
        for (int col = 0; col < row.size(); ++col)
            grid->setCell(col, at, row[col]);
    }
    return grid;
}

// The lines of the picture drawn across the whole table width, in mm from the top.
QList<int> rulesAcross(const ReceiptBuilder& receipt)
{
    const QImage image = pictureOf(receipt);
    QList<int> rules;
    const int left = qRound((receipt.tableX() + 1) * pxPerMm);
    const int right = qRound((receipt.right() - 1) * pxPerMm);
    for (int y = 0; y < image.height(); ++y) {
        bool whole = true;
        for (int x = left; x <= right && whole; ++x)
            whole = qGray(image.pixel(x, y)) < 128;
        const int mm = qRound(y / pxPerMm);
        if (whole && (rules.isEmpty() || rules.last() < mm - 1))
            rules << mm;
    }
    return rules;
}

// The words of the line that starts with `first`, left to right.
QStringList lineOf(const ReadBack& back, const QString& first)
{
    const ReadBack::Word* start = back.find(first);
    if (!start)
        return {};
    std::vector<ReadBack::Word> line;
    for (const ReadBack::Word& w : back.words)
        if (qAbs(w.top - start->top) < 0.5)
            line.push_back(w);
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    QStringList texts;
    for (const ReadBack::Word& w : line)
        texts << w.text;
    return texts;
}

const QString today = QStringLiteral("15/5/2024");

TEST(ActivityReceipts, DaySalesListOnlyTodaysRowsAndTheirTotal)
{
    ReceiptBuilder empty(designedLayout());
    drawDaySalesReceipt(empty, *gridOf(8, {}), today, QString());
    const ReadBack none = readBack(empty);
    for (const char* title : { "發票", "消費類型", "分鐘/次", "金額", "總金額:" })
        EXPECT_NE(none.find(title), nullptr) << title;
    EXPECT_TRUE(none.onOneLine("總金額:", "0"));
    EXPECT_EQ(rulesAcross(empty).size(), 2u) << "the rule over the titles and the one over the total";

    ReceiptBuilder day(designedLayout());
    drawDaySalesReceipt(day,
        *gridOf(8,
            { { "1", today, "21", "面部", "", "", "60", "100.5" }, { "2", "14/5/2024", "20", "身體", "", "", "30", "70" },
                { "3", today, "22", "手部", "", "", "15", "1000" } }),
        today, receiptMemberLine("A001", "陳大文", "CHAN"));
    const ReadBack back = readBack(day);
    EXPECT_TRUE(back.onOneLine("會員編號:", "陳大文"));
    EXPECT_TRUE(back.onOneLine("21", "100.5"));
    EXPECT_TRUE(back.onOneLine("22", "1000"));
    EXPECT_EQ(back.find("20"), nullptr) << "yesterday's sale is left out";
    EXPECT_TRUE(back.onOneLine("總金額:", "1100.50"));
}

TEST(ActivityReceipts, DayPurchasesTotalIsGroupedInThousands)
{
    ReceiptBuilder receipt(designedLayout());
    drawDayPackageBuysReceipt(receipt,
        *gridOf(10,
            { { "1", today, "P1", "面部", "十次", "否", "600", "2000", "600", "2000" },
                { "2", today, "P2", "任何服務", "現金", "否", "0", "500.25", "0", "500.25" } }),
        today, QString());
    const ReadBack back = readBack(receipt);
    EXPECT_TRUE(back.onOneLine("P1", "2000"));
    EXPECT_TRUE(back.onOneLine("面部", "十次"));
    EXPECT_TRUE(back.onOneLine("套票購買總金額:", "2,500.25"));
}

using ActivityBalances = ActivityTest;

TEST_F(ActivityBalances, LeaveOutEmptyPackagesAndCutLongLabelsByWidth)
{
    ReceiptBuilder receipt(designedLayout());
    drawDayPackageUsesReceipt(receipt,
        *gridOf(10,
            { { "0", "1/1/2024", "E1", "面部", "用完", "否", "600", "2000", "0", "0" },
                { "0", "1/1/2024", "M1", "面部護理", "十次面部深層清潔", "否", "600", "2000", "120", "0" },
                { "0", "1/1/2023", "C1", "任何服務", "現金", "否", "0", "500", "0", "50.5" },
                { "0", "1/1/2024", "L2", "一二三四五六七八九十一二三四五六", "x", "否", "0", "9", "0", "9" } }),
        today, QString());
    const ReadBack back = readBack(receipt);
    EXPECT_NE(back.find("當日套票使用"), nullptr);
    EXPECT_NE(back.find("套票餘額"), nullptr);
    EXPECT_EQ(back.find("E1"), nullptr) << "nothing left in it";
    EXPECT_TRUE(back.onOneLine("M1", "面部護理")) << "the category alone when both are too wide";
    EXPECT_EQ(back.find("十次面部深層清潔"), nullptr);
    EXPECT_TRUE(back.onOneLine("C1", "50.5")) << "an old package with money left";
    EXPECT_TRUE(back.onOneLine("任何服務", "現金"));
    EXPECT_NE(back.find("一二三四五六七八九十一二三四五"), nullptr) << "cut at 30 columns: 15 characters of two";
    EXPECT_EQ(lineOf(back, "套票餘額:"), (QStringList { "套票餘額:", "120", "59.50" }));

}

using ActivityUseReceipt = ActivityTest;

TEST_F(ActivityUseReceipt, ListsTodaysUsesAndPaidSalesOfEveryPurchase)
{
    const dbReference<PackageBuy> first = addPurchase({ .id = "C1", .transDate = daysAgo(30), .priceLeft = 260 });
    const dbReference<PackageBuy> second = addPurchase({ .id = "C2", .transDate = daysAgo(20), .priceLeft = 0 });
    addPackageUse({ .purchase = first, .transDate = dbDateTime(now.stamp - 3600), .price = 111 });
    addPackageUse({ .purchase = first, .transDate = daysAgo(1), .price = 222 });
    addProductSale({ .transDate = dbDateTime(now.stamp - 60), .price = 33, .paidFrom = second, .invoiceNo = 44 });
    open();

    ReceiptBuilder receipt(designedLayout());
    drawDayPackageUsesReceipt(receipt, *form->packageBuyGrid(), QString::fromUtf8(toDateText(now)), QString());
    const ReadBack back = readBack(receipt);
    EXPECT_TRUE(back.onOneLine("C1", "111"));
    EXPECT_EQ(back.find("222"), nullptr) << "yesterday's use";
    EXPECT_TRUE(back.onOneLine("C2", "44"));
    EXPECT_TRUE(back.onOneLine("44", "33"));
    EXPECT_EQ(lineOf(back, "套票餘額:"), (QStringList { "套票餘額:", "0", "260" }));

}

} // namespace
