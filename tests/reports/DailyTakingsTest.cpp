#include "reports/DailyTakings.h"
#include "BookReportTest.h"

#include <QRandomGenerator>

namespace {

class DailyTakingsBook : public BookReportTest {
protected:
    static DailyTakings march() { return dailyTakings(at(1, 0, 0), makeDbDateTime(2025, 3, 31, 23, 59, 59)); }
};

TEST_F(DailyTakingsBook, ADayAddsItsTakingsByMethodAndLeavesOutSalesPaidFromAPackage)
{
    const dbReference<Payment> cash = records::payment("現金");
    const dbReference<Payment> visa = records::payment("VISA");
    const dbReference<PackageBuy> buy
        = records::packageBuy({ .transDate = at(3, 11), .price = 1000, .payment = cash });
    records::sale({ .transDate = at(3, 15), .price = 200, .payment = visa });
    records::productSale({ .transDate = at(3, 16), .price = 300, .packageBuy = buy, .payment = cash });
    records::productSale({ .transDate = at(4, 16), .price = 80, .payment = visa });

    const DailyTakings book = march();
    ASSERT_EQ(book.methods.size(), 2);
    EXPECT_EQ(book.methods[0].method, "現金");
    EXPECT_EQ(book.methods[1].method, "VISA");
    EXPECT_EQ(book.byMethod[2], std::vector<double>({ 1000, 200 }));
    EXPECT_DOUBLE_EQ(book.total[2], 1200);
    EXPECT_EQ(book.byMethod[3], std::vector<double>({ 0, 80 }));
    EXPECT_EQ(book.byMethod[4], std::vector<double>({ 0, 0 }));
    EXPECT_DOUBLE_EQ(book.total[4], 0);
}

TEST_F(DailyTakingsBook, TakingsOfNoListedMethodCountInTheTotalAlone)
{
    const dbReference<Payment> cash = records::payment("現金");
    const dbReference<Payment> gone = records::payment("舊卡");
    records::sale({ .transDate = at(7), .price = 50 });
    records::packageBuy({ .transDate = at(7), .price = 20, .payment = gone });
    records::sale({ .transDate = at(7), .price = 5, .payment = cash });
    removeRecord(gone);

    const DailyTakings book = march();
    ASSERT_EQ(book.methods.size(), 1);
    EXPECT_EQ(book.byMethod[6], std::vector<double>({ 5 }));
    EXPECT_DOUBLE_EQ(book.total[6], 75);
}

TEST_F(DailyTakingsBook, DaysOfTwoMonthsAddIntoOneRowWithinTheRangesBothEnds)
{
    const dbReference<Payment> cash = records::payment("現金");
    records::sale({ .transDate = at(3, 0, 0, 3), .price = 10, .payment = cash });
    records::sale({ .transDate = at(3, 23, 0, 4), .price = 20, .payment = cash });
    records::sale({ .transDate = dbDateTime(at(3, 0, 0, 3).stamp - 1), .price = 400, .payment = cash });
    const DailyTakings book = dailyTakings(at(3, 0, 0, 3), at(3, 23, 0, 4));
    EXPECT_EQ(book.byMethod[2], std::vector<double>({ 30 }));
    EXPECT_DOUBLE_EQ(book.total[1], 0) << "the 2nd of March lies before the range";
}

TEST_F(DailyTakingsBook, ARandomMonthsTotalsAddUpToThePlainSumOfItsTakings)
{
    QList<dbReference<Payment>> methods
        = { {}, records::payment("現金"), records::payment("VISA"), records::payment("八達通") };
    QRandomGenerator random(8108);
    const dbDateTime from = at(1, 0, 0), to = makeDbDateTime(2025, 3, 31, 23, 59, 59);
    for (int i = 0; i < 600; ++i) {
        const dbDateTime when(from.stamp - 86400 + random.bounded(qint64(33 * 86400)));
        const double price = random.bounded(100000) / 100.0;
        const dbReference<Payment> payment = methods[random.bounded(methods.size())];
        switch (i % 4) {
        case 0:
            records::packageBuy({ .transDate = when, .price = price, .payment = payment });
            break;
        case 1:
            records::sale({ .transDate = when, .price = price, .payment = payment });
            break;
        default:
            records::productSale({ .transDate = when,
                .price = price,
                .packageBuy = i % 4 == 3 ? dbReference<PackageBuy>(1) : dbReference<PackageBuy>(),
                .payment = payment });
        }
    }

    const DailyTakings book = march();
    double total = 0, inColumns = 0;
    for (int day = 0; day < 31; ++day) {
        total += book.total[day];
        for (double cell : book.byMethod[day])
            inColumns += cell;
    }
    dbQuery plain
        = "SELECT total(price), total(CASE WHEN payment <> 0 THEN price END) FROM (SELECT transDate, price,"
          " payment FROM PackageBuy UNION ALL SELECT transDate, price, payment FROM Sale UNION ALL"
          " SELECT transDate, price, payment FROM ProductSale WHERE packageBuy = 0) WHERE transDate BETWEEN";
    plain, from, "AND", to;
    const dbRow sums = mainDatabase.selectRow(plain);
    EXPECT_NEAR(total, sums.real(0), 1e-6);
    EXPECT_NEAR(inColumns, sums.real(1), 1e-6);
    EXPECT_GT(total, inColumns);
}

TEST(TakingsMonth, TheBookCoversTheWholeMonthOfADayToItsLastSecond)
{
    struct Case {
        int year, month, day;
        dbDateTime from, to;
    };
    const Case cases[] = {
        { 2017, 12, 15, makeDbDateTime(2017, 12, 1), makeDbDateTime(2017, 12, 31, 23, 59, 59) },
        { 2016, 2, 10, makeDbDateTime(2016, 2, 1), makeDbDateTime(2016, 2, 29, 23, 59, 59) },
        { 2025, 3, 31, makeDbDateTime(2025, 3, 1), makeDbDateTime(2025, 3, 31, 23, 59, 59) },
    };
    for (const Case& c : cases) {
        const MonthRange month = monthOf(makeDbDateTime(c.year, c.month, c.day, 23, 59, 59));
        EXPECT_EQ(month.from.stamp, c.from.stamp) << c.year << "-" << c.month;
        EXPECT_EQ(month.to.stamp, c.to.stamp) << c.year << "-" << c.month;
    }
}

} // namespace
