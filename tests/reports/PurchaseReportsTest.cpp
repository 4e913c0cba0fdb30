#include "reports/PurchaseReports.h"
#include "BookReportTest.h"

namespace {

class PurchaseReports : public BookReportTest {
protected:
    static QString id(dbReference<PurchaseOrder> order) { return QString::number(order.getOid()); }
    static QString dateOf(dbDateTime when) { return toDateText(when); }
    static dbDateTime marchEnd() { return makeDbDateTime(2025, 3, 31, 23, 59, 59); }
    // A row of `columns` cells, the given ones set.
    static QStringList row(int columns, std::initializer_list<std::pair<int, QString>> cells)
    {
        QStringList texts(columns);
        for (const auto& [column, text] : cells)
            texts[column] = text;
        return texts;
    }
};

TEST_F(PurchaseReports, PaymentsSumOrderedQuantitiesPerCategoryOfTheRangesOpenOrders)
{
    const dbReference<PurchaseOrderCategory> a = records::orderCategory("A", "月結", false);
    const dbReference<PurchaseOrderCategory> b = records::orderCategory("B", "現金", true);
    const dbReference<Product> cream = records::product({ .id = "P1", .name = "面霜" });
    records::purchaseOrder({ .id = 1, .transDate = at(2), .lines = { { cream, 3, 3, 10 } }, .category = a });
    records::purchaseOrder({ .id = 2, .transDate = at(3), .lines = { { cream, 1, 0, 100 } }, .category = b });
    records::purchaseOrder({ .id = 3, .transDate = at(4), .lines = { { cream, 2, 1, 5 } }, .category = a });
    records::purchaseOrder(
        { .id = 4, .transDate = at(5), .lines = { { cream, 9, 0, 7 } }, .category = a, .cancel = true });
    records::purchaseOrder(
        { .id = 5, .transDate = at(1, 12, 0, 4), .lines = { { cream, 9, 0, 7 } }, .category = b });

    const QString aId = QString::number(a.getOid()), bId = QString::number(b.getOid());
    EXPECT_EQ(purchasePaymentRows(at(1, 0, 0), marchEnd()),
        ReportRows({ { aId, "A", "月結", "否", "5", "40.00" }, { bId, "B", "現金", "是", "1", "100.00" },
            { "", "", "總數:", "2", "", "140.00" } }));

    records::purchaseOrder(
        { .id = 6, .transDate = at(20), .lines = { { cream, 10, 4, 2.5 } }, .category = b });
    EXPECT_EQ(purchasePaymentRows(at(20, 0, 0), marchEnd()),
        ReportRows({ { bId, "B", "現金", "是", "10", "25.00" }, { "", "", "總數:", "1", "", "25.00" } }))
        << "ordered, not received, quantities";
}

TEST_F(PurchaseReports, DetailListsEachOrderLineByLineWithSubtotalsAndTotals)
{
    const dbReference<Supplier> early = records::named<Supplier>("早");
    const dbReference<Supplier> late = records::named<Supplier>("晚");
    const dbReference<Product> cream = records::product({ .id = "P1", .name = "面霜" });
    const dbReference<Product> mask = records::product({ .id = "P2", .name = "面膜" });
    const dbReference<Product> gone = records::product({ .id = "P3", .name = "舊貨" });
    const dbReference<PurchaseOrder> first = records::purchaseOrder({ .id = 71,
        .transDate = at(2),
        .lines = { { cream, 3, 1, 10 }, { gone, 2, 2, 2.5 } },
        .supplier = late });
    const dbReference<PurchaseOrder> second = records::purchaseOrder(
        { .id = 72, .transDate = at(3), .lines = { { mask, 1, 0, 4 } }, .supplier = early });
    const dbReference<PurchaseOrder> third
        = records::purchaseOrder({ .id = 73, .transDate = at(4), .lines = {} });
    records::purchaseOrder({ .id = 74, .transDate = at(5), .lines = { { mask, 1, 0, 1 } }, .cancel = true });
    removeRecord(gone);

    const ReportRows byDate = purchaseDetailRows(at(1, 0, 0), marchEnd(), PurchaseDetailOrder::byDate);
    const ReportRows expected = {
        row(10,
            { { 0, id(first) }, { 1, dateOf(at(2)) }, { 2, "71" }, { 3, "晚" }, { 4, "P1" }, { 5, "面霜" },
                { 6, "10.00" }, { 7, "3" }, { 8, "1" }, { 9, "30.00" } }),
        row(10, { { 6, "2.50" }, { 7, "2" }, { 8, "2" }, { 9, "5.00" } }),
        row(10, { { 6, "總數" }, { 7, "5" }, { 8, "3" }, { 9, "35.00" } }),
        row(10, {}),
        row(10,
            { { 0, id(second) }, { 1, dateOf(at(3)) }, { 2, "72" }, { 3, "早" }, { 4, "P2" }, { 5, "面膜" },
                { 6, "4.00" }, { 7, "1" }, { 8, "0" }, { 9, "4.00" } }),
        row(10, { { 6, "總數" }, { 7, "1" }, { 8, "0" }, { 9, "4.00" } }),
        row(10, {}),
        row(10,
            { { 0, id(third) }, { 1, dateOf(at(4)) }, { 2, "73" }, { 3, "非供應商" }, { 6, "總數" },
                { 7, "0" }, { 8, "0" }, { 9, "0" } }),
        row(10, {}),
        row(10, {}),
        row(10, {}),
        row(10, { { 8, "總金額: " }, { 9, "39.00" } }),
        row(10, { { 1, "採購編號:" }, { 8, "總數量: " }, { 9, "6.00" } }),
        row(10, { { 1, "由:" }, { 2, "71" }, { 3, "至" }, { 4, "73" }, { 8, "總存入: " }, { 9, "3.00" } }),
    };
    EXPECT_EQ(byDate, expected);

    const ReportRows bySupplier
        = purchaseDetailRows(at(1, 0, 0), marchEnd(), PurchaseDetailOrder::bySupplierThenDate);
    QStringList numbers;
    for (const QStringList& cells : bySupplier)
        if (!cells[0].isEmpty())
            numbers << cells[2];
    EXPECT_EQ(numbers, QStringList({ "73", "72", "71" })) << "no supplier first, then suppliers as stored";
    EXPECT_EQ(bySupplier.last().mid(1, 4), QStringList({ "由:", "73", "至", "71" }));
}

TEST_F(PurchaseReports, NotReceivedListsOpenLinesOfEveryOrderWithItsDateAndNumberOnce)
{
    const dbReference<Product> cream = records::product({ .id = "P1", .name = "面霜" });
    const dbReference<Product> gone = records::product({ .id = "P9", .name = "舊貨" });
    const dbReference<PurchaseOrder> open = records::purchaseOrder({ .id = 81,
        .transDate = at(2),
        .lines = { { cream, 5, 2, 1 }, { cream, 3, 3, 1 }, { gone, 4, 0, 1 }, { cream, 2, 1, 1 } } });
    records::purchaseOrder({ .id = 82, .transDate = at(3), .lines = { { cream, 5, 5, 1 } } });
    const dbReference<PurchaseOrder> cancelled = records::purchaseOrder(
        { .id = 83, .transDate = at(1, 12, 0, 1), .lines = { { cream, 1, 0, 1 } }, .cancel = true });
    removeRecord(gone);

    EXPECT_EQ(unreceivedPurchaseRows(),
        ReportRows({ { id(open), dateOf(at(2)), "81", "P1", "面霜", "5", "3" },
            { id(open), "", "", "", "", "4", "4" }, { id(open), "", "", "P1", "面霜", "2", "1" },
            { id(cancelled), dateOf(at(1, 12, 0, 1)), "83", "P1", "面霜", "1", "1" },
            { "", "總數:", "4", "", "", "12", "9" } }));
}

TEST_F(PurchaseReports, NoMatchingOrderGivesNoRows)
{
    records::purchaseOrder({ .id = 1, .transDate = at(1, 12, 0, 4), .lines = { { {}, 1, 1, 1 } } });
    EXPECT_TRUE(purchasePaymentRows(at(1, 0, 0), marchEnd()).isEmpty());
    EXPECT_TRUE(purchaseDetailRows(at(1, 0, 0), marchEnd(), PurchaseDetailOrder::byDate).isEmpty());
    EXPECT_TRUE(unreceivedPurchaseRows().isEmpty());
}

} // namespace
