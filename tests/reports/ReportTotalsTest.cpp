/*
 * Checks the totals of the reports against sums taken directly from the tables, on a few hundred
 * random records instead of chosen ones. The records are spread over February to April with
 * missing services and payments mixed in, then each report runs for March and its totals row is
 * turned back from text into a number. The SQL repeats the report's rule on what counts, so a
 * change to such a rule has to be made in both places.
 */
#include "ReportsTest.h"

#include "data/Numbers.h"
#include "reports/PackageReports.h"
#include "reports/TakingsReports.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using ReportTotals = ReportsTest;

// The SQL passed in must end with "transDate>=", as the first date is bound straight after it and
// the upper limit is appended here; further conditions go before that. total() gives 0.0 when
// nothing matches, where sum() would give null.
double sqlTotal(const char* sql, dbDateTime from, dbDateTime to)
{
    dbQuery query;
    query.append(sql).bind(from.stamp).append("AND transDate<=").bind(to.stamp);
    return mainDatabase.selectRow(query).real(0);
}

// Needs at least one row, since last() may not be called on an empty list. A column beyond the end
// of the row reads as an empty text.
double cell(const QList<QStringList>& rows, int col)
{
    return parseRealText(rows.last().value(col));
}

// On records spread at random over services, payments and days, every report's total row holds
// what plain SQL sums over the same range.
TEST_F(ReportTotals, TotalsEqualPlainSqlSums)
{
    // The fixed seed gives the same sequence of draws on each run, so a failure can be repeated.
    std::mt19937 random(20170310);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Element 0 is a null reference, so pick(4) leaves out the payment about one time in four;
    // services below work the same way with pick(10).
    std::vector<dbReference<Payment>> payments { dbReference<Payment>() };
    for (const char* method : { "現金", "信用卡", "八達通" })
        payments.push_back(records::payment(method));
    std::vector<dbReference<Service>> services { dbReference<Service>() };
    const auto period = records::named<ServicePeriod>("早");
    for (int c = 0; c < 3; ++c) {
        const auto category = records::named<ServiceCategory>("類");
        for (int s = 0; s < 3; ++s)
            services.push_back(records::service(category, period, "S", 30 * (s + 1)));
    }
    const auto member = records::member({ .id = "M1" });
    std::vector<dbReference<PackageBuy>> buys { dbReference<PackageBuy>() };
    // Days stop at 28 so that each date exists in February too.
    auto when = [&] { return day(2 + pick(3), 1 + pick(28), pick(24)); };
    for (int i = 0; i < 60; ++i) {
        buys.push_back(records::packageBuy({ .member = member,
            .service = services[pick(10)],
            .transDate = when(),
            .price = double(pick(1000)) + 0.5,
            .priceFree = double(pick(50)),
            .priceLeft = double(pick(300)),
            .minute = pick(600),
            .minuteFree = pick(60),
            .minuteLeft = pick(3),
            .expireDate = when(),
            .payment = payments[pick(4)],
            .paymentCost = double(pick(20)) }));
        records::packageUse({ .member = member,
            .service = services[pick(10)],
            .transDate = when(),
            .price = double(pick(200)),
            .priceValue = double(pick(150)),
            .minute = pick(90) });
        records::sale({ .service = services[pick(10)],
            .transDate = when(),
            .price = double(pick(500)),
            .minute = pick(60),
            .payment = payments[pick(4)],
            .paymentCost = double(pick(9)) });
        // Draws from the purchases made so far or the null one at the front, which gives sales
        // paid by package as well as direct ones.
        records::productSale({ .transDate = when(),
            .price = double(pick(400)),
            .priceValue = double(pick(300)),
            .packageBuy = buys[pick(int(buys.size()))],
            .payment = payments[pick(4)] });
    }
    const dbDateTime from = day(3, 1, 0, 0, 0), to = day(3, 31, 23, 59, 59);

    // Product sales paid from a package are left out, because that money was counted when the
    // package was bought.
    const double income
        = sqlTotal("SELECT total(price) FROM (SELECT price, transDate FROM PackageBuy UNION ALL "
                   "SELECT price, transDate FROM Sale UNION ALL SELECT price, transDate FROM "
                   "ProductSale WHERE packageBuy=0) WHERE transDate>=",
            from, to);
    const QList<QStringList> incomeRows = incomeReport(from, to);
    EXPECT_DOUBLE_EQ(cell(incomeRows, 1), income);
    // The first blank row parts the two halves of the report, so the row before it is the total by
    // kind; the last row is the total by payment method.
    EXPECT_DOUBLE_EQ(parseRealText(incomeRows[incomeRows.indexOf(QStringList()) - 1].value(2)), income)
        << "both totals agree";

    const QList<QStringList> buyRows = packageBuyReport(from, to);
    EXPECT_DOUBLE_EQ(
        cell(buyRows, 5), sqlTotal("SELECT total(price) FROM PackageBuy WHERE transDate>=", from, to));
    // Purchases without a service were given random minutes too, and the report's total must not
    // include them.
    EXPECT_DOUBLE_EQ(cell(buyRows, 7),
        sqlTotal("SELECT total(minute) FROM PackageBuy WHERE service<>0 AND transDate>=", from, to));
    const double packageSales
        = sqlTotal("SELECT total(price) FROM ProductSale WHERE packageBuy<>0 AND transDate>=", from, to);
    // Uses and package-paid product sales live in separate tables but share one total in the
    // report.
    EXPECT_DOUBLE_EQ(cell(packageUseReport(from, to), 5),
        sqlTotal("SELECT total(price) FROM PackageUse WHERE transDate>=", from, to) + packageSales);
    EXPECT_DOUBLE_EQ(cell(packageRealizeReport(from, to), 5),
        sqlTotal("SELECT total(priceValue) FROM PackageUse WHERE transDate>=", from, to)
            + sqlTotal(
                "SELECT total(priceValue) FROM ProductSale WHERE packageBuy<>0 AND transDate>=", from, to));
    EXPECT_DOUBLE_EQ(cell(saleReport(from, to), 6),
        sqlTotal("SELECT total(minute) FROM Sale WHERE transDate>=", from, to));

    dbQuery expiring;
    // The assignment binds before the commas, so the query starts with this text and each comma
    // then adds text or a date in order.
    expiring = "SELECT count(*), total(priceLeft) FROM PackageBuy WHERE expireDate>=", from,
    "AND expireDate<=", to, "AND (priceLeft>0 OR minuteLeft>0)";
    const dbRow expected = mainDatabase.selectRow(expiring);
    const QList<QStringList> expiryRows = packageExpiryReport(from, to);
    EXPECT_EQ(cell(expiryRows, 2), double(expected.integer(0)));
    // Half of the last decimal shown, as the cell is text with two decimals.
    EXPECT_NEAR(cell(expiryRows, 9), expected.real(1), 0.005);
}

} // namespace
