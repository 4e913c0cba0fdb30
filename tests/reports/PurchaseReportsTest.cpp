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
    const dbReference<PurchaseOrderCategory> a = addOrderCategory("A", "月結", false);
    const dbReference<PurchaseOrderCategory> b = addOrderCategory("B", "現金", true);
    const dbReference<Product> cream = addProduct("P1", "面霜");
    addOrder({ .id = 1, .when = at(2), .lines = { { cream, 10, 3, 3 } }, .category = a });
    addOrder({ .id = 2, .when = at(3), .lines = { { cream, 100, 1, 0 } }, .category = b });
    addOrder({ .id = 3, .when = at(4), .lines = { { cream, 5, 2, 1 } }, .category = a });
    addOrder({ .id = 4, .when = at(5), .lines = { { cream, 7, 9, 0 } }, .category = a, .cancel = true });
    addOrder({ .id = 5, .when = at(1, 12, 0, 4), .lines = { { cream, 7, 9, 0 } }, .category = b });

    const QString aId = QString::number(a.getOid()), bId = QString::number(b.getOid());
    EXPECT_EQ(purchasePaymentRows(at(1, 0, 0), marchEnd()),
        ReportRows({ { aId, "A", "月結", "否", "5", "40.00" }, { bId, "B", "現金", "是", "1", "100.00" },
            { "", "", "總數:", "2", "", "140.00" } }));

    addOrder({ .id = 6, .when = at(20), .lines = { { cream, 2.5, 10, 4 } }, .category = b });
    EXPECT_EQ(purchasePaymentRows(at(20, 0, 0), marchEnd()),
        ReportRows({ { bId, "B", "現金", "是", "10", "25.00" }, { "", "", "總數:", "1", "", "25.00" } }))
        << "ordered, not received, quantities";
}

TEST_F(PurchaseReports, DetailListsEachOrderLineByLineWithSubtotalsAndTotals)
{
    const dbReference<Supplier> early = addSupplier("早");
    const dbReference<Supplier> late = addSupplier("晚");
    const dbReference<Product> cream = addProduct("P1", "面霜");
    const dbReference<Product> mask = addProduct("P2", "面膜");
    const dbReference<Product> gone = addProduct("P3", "舊貨");
    const dbReference<PurchaseOrder> first = addOrder(
        { .id = 71, .when = at(2), .lines = { { cream, 10, 3, 1 }, { gone, 2.5, 2, 2 } }, .supplier = late });
    const dbReference<PurchaseOrder> second
        = addOrder({ .id = 72, .when = at(3), .lines = { { mask, 4, 1, 0 } }, .supplier = early });
    const dbReference<PurchaseOrder> third = addOrder({ .id = 73, .when = at(4), .lines = {} });
    addOrder({ .id = 74, .when = at(5), .lines = { { mask, 1, 1, 0 } }, .cancel = true });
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
    const dbReference<Product> cream = addProduct("P1", "面霜");
    const dbReference<Product> gone = addProduct("P9", "舊貨");
    const dbReference<PurchaseOrder> open = addOrder({ .id = 81,
        .when = at(2),
        .lines = { { cream, 1, 5, 2 }, { cream, 1, 3, 3 }, { gone, 1, 4, 0 }, { cream, 1, 2, 1 } } });
    addOrder({ .id = 82, .when = at(3), .lines = { { cream, 1, 5, 5 } } });
    const dbReference<PurchaseOrder> cancelled
        = addOrder({ .id = 83, .when = at(1, 12, 0, 1), .lines = { { cream, 1, 1, 0 } }, .cancel = true });
    removeRecord(gone);

    EXPECT_EQ(unreceivedPurchaseRows(),
        ReportRows({ { id(open), dateOf(at(2)), "81", "P1", "面霜", "5", "3" },
            { id(open), "", "", "", "", "4", "4" }, { id(open), "", "", "P1", "面霜", "2", "1" },
            { id(cancelled), dateOf(at(1, 12, 0, 1)), "83", "P1", "面霜", "1", "1" },
            { "", "總數:", "4", "", "", "12", "9" } }));
}

TEST_F(PurchaseReports, NoMatchingOrderGivesNoRows)
{
    addOrder({ .id = 1, .when = at(1, 12, 0, 4), .lines = { { {}, 1, 1, 1 } } });
    EXPECT_TRUE(purchasePaymentRows(at(1, 0, 0), marchEnd()).isEmpty());
    EXPECT_TRUE(purchaseDetailRows(at(1, 0, 0), marchEnd(), PurchaseDetailOrder::byDate).isEmpty());
    EXPECT_TRUE(unreceivedPurchaseRows().isEmpty());
}

} // namespace
