/*
 * Feeds the list reports small sets of records with known sums and compares the rows they return,
 * mostly cell by cell as text. A case writes its records through the records:: builders or insert,
 * calls a report function with two dates, and checks the resulting Rows, often including the
 * totals row at the end. The fixture supplies March 2017 as the usual range, and records dated
 * just outside it show what is left out. Several cases add more records between two report calls,
 * so the statements within a case can't be reordered freely.
 */
#include "ReportsTest.h"

#include "data/dbCursor.h"
#include "reports/MemberReports.h"
#include "reports/PackageReports.h"
#include "reports/TakingsReports.h"

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

// Rows as the grid shows them: every row as wide as the widest, empty cells filled in.
Rows padded(Rows rows, int width)
{
    // resize also cuts a row that is longer than width, so width has to be the report's full
    // column count; with a smaller one, an unexpected extra cell would be dropped and go unseen.
    // The cells it adds are null strings, which compare equal to "".
    for (QStringList& row : rows)
        row.resize(width);
    return rows;
}

class ReportRows : public ReportsTest {
protected:
    // Both ends are given to the second, because day() without a time means 12:00 and would lose
    // the first morning and the last afternoon of March.
    dbDateTime from = day(3, 1, 0, 0, 0), to = day(3, 31, 23, 59, 59);
};

TEST_F(ReportRows, IncomeByKindAndPaymentMethodWithOtherTakingsApart)
{
    // With no records and no payment methods, both totals rows and the heading of the second part
    // are still there, with plain "0" in place of "0.00".
    EXPECT_EQ(padded(incomeReport(from, to), 3),
        padded({ { "總數:", "0", "0" }, {}, { "付款方式", "金額", "費用" }, { "總數:", "0", "0" } }, 3));

    const auto cash = records::payment("現金");
    const auto card = records::payment("信用卡");
    // No record uses this method, yet the report is expected to list it with zeros.
    records::payment("八達通");
    const auto member = records::member({ .id = "A1" });
    const auto package
        = records::packageBuy({ .member = member, .transDate = day(3, 2), .price = 1000, .payment = cash });
    // The cost of 5 does not lower the income: the price of 200 counts in full and the 5.00 stands
    // in the cost column beside it.
    records::sale({ .transDate = day(3, 3), .price = 200, .payment = card, .paymentCost = 5 });
    records::sale({ .transDate = day(3, 4), .price = 70 }); // no method
    records::productSale({ .transDate = day(3, 5), .price = 300, .payment = cash });
    // Paid from the package bought above, so it is not income again: the goods row stays at one
    // sale of 300.00.
    records::productSale({ .transDate = day(3, 5), .price = 50, .packageBuy = package });
    records::sale({ .transDate = day(4, 1), .price = 999, .payment = cash }); // after the range
    // Both parts must reach the same sum: by kind 1000 + 270 + 300 = 1570, by method 1300 + 200 +
    // 0 + 70 = 1570. The 70 without a method goes to the row for other takings.
    EXPECT_EQ(padded(incomeReport(from, to), 3),
        padded({ { "套票購買", "1", "1000.00" }, { "單次消費", "2", "270.00" }, { "銷售貨品", "1", "300.00" },
                   { "總數:", "4", "1570.00" }, {}, { "付款方式", "金額", "費用" },
                   { "現金", "1300.00", "0" }, { "信用卡", "200.00", "5.00" }, { "八達通", "0", "0" },
                   { "其他", "70.00", "0" }, { "總數:", "1570.00", "5.00" } },
            3));
}

TEST_F(ReportRows, ServiceReportsGroupByCategoryWithSubtotalsWhereAGroupHasTwoRows)
{
    const auto a = records::named<ServiceCategory>("面部");
    const auto b = records::named<ServiceCategory>("身體");
    const auto period = records::named<ServicePeriod>("早");
    // The last argument is the length of the service, shown in column 3; the minutes bought with a
    // package are a separate figure in column 7.
    const auto a1 = records::service(a, period, "A1", 60);
    const auto a2 = records::service(a, period, "A2", 90);
    const auto b1 = records::service(b, period, "B1", 30);
    const auto member = records::member({ .id = "M1" });
    // This and the next purchase are of the same service and share one row: 2 bought, 200.00 paid,
    // 10.00 free, 1200 minutes and 60 free minutes.
    records::packageBuy({ .member = member,
        .service = a1,
        .transDate = day(3, 2),
        .price = 100,
        .priceFree = 10,
        .minute = 600,
        .minuteFree = 60 });
    records::packageBuy(
        { .member = member, .service = a1, .transDate = day(3, 3), .price = 100, .minute = 600 });
    records::packageBuy(
        { .member = member, .service = a2, .transDate = day(3, 4), .price = 50, .minute = 300 });
    records::packageBuy(
        { .member = member, .service = b1, .transDate = day(3, 5), .price = 30, .minute = 100 });
    // A purchase without a service gets the row above the categories, which a blank row sets
    // apart.
    records::packageBuy(
        { .member = member, .transDate = day(3, 6), .price = 500, .priceFree = 50, .minute = 0 });
    // The first category has two service rows and so a subtotal, 200 + 50 = 250; the second has
    // one and goes straight on to the total. The total adds service rows and the row without a
    // service, not the subtotal: 500 + 200 + 50 + 30 = 780, for 1 + 2 + 1 + 1 = 5 purchases.
    EXPECT_EQ(padded(packageBuyReport(from, to), 9),
        padded({ { "現金套票", "", "", "", "1", "500.00", "50.00", "0", "0" }, {},
                   { "面部", "A1", "早", "60", "2", "200.00", "10.00", "1200", "60" },
                   { "面部", "A2", "早", "90", "1", "50.00", "0", "300", "0" },
                   { "", "", "", "小計:", "3", "250.00", "10.00", "1500", "60" }, {},
                   { "身體", "B1", "早", "30", "1", "30.00", "0", "100", "0" },
                   { "總數:", "", "", "", "5", "780.00", "60.00", "1600", "60" } },
            9));

    // With two services in the last category its subtotal moves to column 2 here, not in the uses.
    const auto b2 = records::service(b, period, "B2", 45);
    records::packageBuy(
        { .member = member, .service = b2, .transDate = day(3, 7), .price = 20, .minute = 45 });
    // Row 8 is the second category's subtotal now: the row without a service, a blank, two
    // services and their subtotal, a blank, then B1 and B2 come before it.
    EXPECT_EQ(packageBuyReport(from, to).at(8).mid(0, 5), (QStringList { "", "", "小計:", "", "2" }));
    records::packageUse(
        { .member = member, .service = b1, .transDate = day(3, 8), .price = 10, .minute = 30 });
    records::packageUse(
        { .member = member, .service = b2, .transDate = day(3, 8), .price = 15, .minute = 45 });
    const Rows uses = packageUseReport(from, to);
    EXPECT_EQ(uses.at(4).mid(0, 5), (QStringList { "", "", "", "小計:", "2" }));
    // The purchases above don't enter this report. Its total comes from the two uses alone: 10 +
    // 15 = 25.00 and 30 + 45 = 75 minutes.
    EXPECT_EQ(uses.last(), (QStringList { "", "", "", "總數:", "2", "25.00", "75" }));
}

TEST_F(ReportRows, UsesCountPackagePaidProductSalesAtPriceAndRealisationAtValue)
{
    const auto member = records::member({ .id = "M1" });
    // Bought in February, outside the range; it is here to be the payer of the product sale below.
    const auto package = records::packageBuy({ .member = member, .transDate = day(2, 1), .price = 1000 });
    // Price and priceValue differ on purpose here and in the use below, so a report that read the
    // wrong one would show 80 for 60 or 100 for 90.
    records::productSale({ .transDate = day(3, 5), .price = 80, .priceValue = 60, .packageBuy = package });
    records::packageUse(
        { .member = member, .transDate = day(3, 6), .price = 100, .priceValue = 90, .minute = 30 });
    records::sale({ .transDate = day(3, 6), .price = 40, .minute = 20 });
    struct Case {
        // The three reports share one signature, so a plain function pointer lets them run over
        // the same records and shows which records each one leaves out.
        Rows (*report)(dbDateTime, dbDateTime);
        Rows expected;
    };
    // The first two reports count the product sale and the use but not the direct sale of 40;
    // saleReport counts that sale alone and has an empty row where the others show goods.
    const Case cases[] = {
        { packageUseReport,
            { { "銷售貨品", "", "", "", "1", "80.00", "0" }, { "任何服務", "", "", "", "1", "100.00", "30" },
                { "", "", "", "總數:", "2", "180.00", "30" } } },
        { packageRealizeReport,
            { { "銷售貨品", "", "", "", "1", "60.00", "0" }, { "任何服務", "", "", "", "1", "90.00", "30" },
                { "", "", "", "總數:", "2", "150.00", "30" } } },
        { saleReport,
            { {}, { "任何服務", "", "", "", "1", "40.00", "20" },
                { "", "", "", "總數:", "1", "40.00", "20" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(padded(c.report(from, to), 7), padded(c.expected, 7));
}

TEST_F(ReportRows, BeautyGoodsBoughtInTheRangeInStoredOrder)
{
    // The order of these inserts is the order expected in the result, although cream is the first
    // one bought below. The third item has no purchase and gets no row.
    const auto mask = records::named<Beauty>("面膜");
    const auto cream = records::named<Beauty>("面霜");
    records::named<Beauty>("精華");
    // Naming std::pair in the first element settles the type of the list, so the others can be
    // bare braces. The purchase of 1 April is out of range, which leaves mask with 1 and cream
    // with 2.
    for (auto [good, when] :
        { std::pair { cream, day(3, 2) }, { mask, day(3, 3) }, { cream, day(3, 4) }, { mask, day(4, 1) } }) {
        BeautyUse use;
        use.beauty = good;
        use.transDate = when;
        insert(use);
    }
    EXPECT_EQ(beautyReport(from, to), (Rows { { "面膜", "1" }, { "面霜", "2" }, { "總數:", "3" } }));
}

TEST_F(ReportRows, ProductSalesSplitCashAndPackageWithProfitAndStockNow)
{
    // Without sales the report still returns its totals row, unlike the balance report, which
    // returns no rows at all.
    EXPECT_EQ(productSaleReport(from, to), (Rows { { "", "總數:", "0", "0", "0", "0", "0" } }));
    const auto product = records::product({ .id = "P01", .name = "潤膚露", .quantity = 7 });
    const auto member = records::member({ .id = "M1" });
    const auto package = records::packageBuy({ .member = member, .transDate = day(2, 1), .price = 1000 });
    // Price and cost are per piece: three pieces at 100 make up the sale of 300 below.
    auto soldIn = [product](dbReference<ProductSale> sale, int quantity) {
        records::productSaleItem(
            { .product = product, .quantity = quantity, .price = 100, .cost = 60, .sale = sale });
    };
    soldIn(records::productSale({ .transDate = day(3, 2), .price = 300 }), 3);
    soldIn(records::productSale({ .transDate = day(3, 3), .price = 100, .packageBuy = package }), 1);
    soldIn(records::productSale({ .transDate = day(4, 3), .price = 100 }), 1);
    // Quantity is 3 + 1 = 4, with 300.00 paid directly and 100.00 from the package. Profit covers
    // both: 4 pieces at 100 - 60 give 160.00. The last column is the quantity held on the product,
    // not a figure for the range.
    EXPECT_EQ(productSaleReport(from, to),
        (Rows { { "P01", "潤膚露", "4", "300.00", "160.00", "100.00", "7" },
            { "", "總數:", "4", "300.00", "160.00", "100.00", "7" } }));
}

// Balances as they stood at the end of the to date: later uses and (for amount packages) later
// product sales are given back; a purchase counts when bought at or before the moment.
TEST_F(ReportRows, BalanceAsOfTheToDateGivesLaterUsesBack)
{
    const auto member = records::member({ .id = "M1", .chinese = "陳" });
    // The 600 minutes left are the state after the use below, so a date before that use must show
    // 600 + 60 = 660, even though that is more than was bought.
    records::packageBuy({ .member = member,
        .id = "P1",
        .transDate = day(3, 1),
        .price = 1000,
        .minute = 600,
        .minuteLeft = 600,
        .expireDate = day(12, 31) });
    records::packageUse({ .member = member, .id = "P1", .transDate = day(3, 5, 14), .minute = 60 });
    // An amount package: it holds money and no minutes. The product sale of 50 on the 6th is later
    // than both dates asked for, so both show 200.50 + 50 = 250.50.
    const auto amount = records::packageBuy(
        { .member = member, .id = "P2", .transDate = day(3, 1), .price = 300, .priceLeft = 200.5 });
    records::productSale({ .transDate = day(3, 6), .price = 50, .packageBuy = amount });
    // Nothing is left on this package now, but its 60 minutes were used on the 6th, so it must
    // still be listed with 60 for the earlier dates.
    records::packageBuy({ .member = member,
        .id = "P3",
        .transDate = day(3, 2),
        .price = 100,
        .minute = 60,
        .minuteLeft = 0 });
    records::packageUse(
        { .member = member, .id = "P3", .transDate = day(3, 6), .minute = 60 }); // used up after the 5th
    // Bought in the very second asked for below, to pin down the edge: the purchase counts, while
    // the use in that same second is not later and stays deducted, leaving 10.00.
    records::packageBuy(
        { .member = member, .id = "P4", .transDate = day(3, 5, 23, 59, 59), .priceLeft = 10 });
    records::packageUse(
        { .member = member, .id = "P4", .transDate = day(3, 5, 23, 59, 59), .price = 5 }); // not given back

    // Joins number, minutes left and amount left into one short text per row. In the totals row
    // column 2 holds the count of packages, hence "3:720/250.50".
    auto leftOf = [](const Rows& rows) {
        QStringList cells;
        for (const QStringList& row : rows)
            cells.append(row[2] + ":" + row[8] + "/" + row[9]);
        return cells;
    };
    EXPECT_EQ(leftOf(packageBalanceReport(day(3, 3, 23, 59, 59))),
        (QStringList { "P1:660/0", "P2:0/250.50", "P3:60/0", "3:720/250.50" }));
    const Rows fifth = packageBalanceReport(day(3, 5, 23, 59, 59));
    EXPECT_EQ(
        leftOf(fifth), (QStringList { "P1:600/0", "P2:0/250.50", "P3:60/0", "P4:0/10.00", "4:660/260.50" }));
    EXPECT_EQ(fifth[0],
        (QStringList {
            "M1", "陳", "P1", "任何服務", "2017/03/01", "2017/12/31", "600", "1000.00", "600", "0" }));
    EXPECT_EQ(fifth.last(), (QStringList { "", "總數:", "4", "", "", "", "660", "1400", "660", "260.50" }))
        << "sums from the texts, whole ones without decimals";
    // Before the first purchase the list is quite empty, without a totals row.
    EXPECT_TRUE(packageBalanceReport(day(2, 28, 23, 59, 59)).isEmpty());
}

TEST_F(ReportRows, ExpiryListsPackagesExpiringInTheRangeThatStillHoldABalance)
{
    const auto category = records::named<ServiceCategory>("面部");
    const auto period = records::named<ServicePeriod>("早");
    const auto facial = records::service(category, period, "F1", 60);
    const auto member = records::member({ .id = "M1", .chinese = "陳" });
    // Expires exactly at the start of the range, which still counts as inside.
    records::packageBuy({ .member = member,
        .id = "P1",
        .service = facial,
        .transDate = day(1, 1),
        .price = 100,
        .minute = 600,
        .minuteLeft = 120,
        .expireDate = day(3, 10, 0, 0, 0) });
    // Expires on the right day but holds neither minutes nor money, so it is left out.
    records::packageBuy(
        { .member = member, .id = "P2", .transDate = day(1, 1), .priceLeft = 0, .expireDate = day(3, 10) });
    // Holds money but expires a day after the range, so it is left out as well.
    records::packageBuy({ .member = member,
        .id = "P3",
        .transDate = day(1, 1),
        .priceLeft = 50.5,
        .expireDate = day(3, 11) });
    const Rows rows = packageExpiryReport(day(3, 10, 0, 0, 0), day(3, 10, 23, 59, 59));
    // ASSERT ends the case here, since the lines below would index past the end of a shorter list.
    ASSERT_EQ(rows.size(), 2);
    // The service cell is put together from category, period and length.
    EXPECT_EQ(rows[0][3], "面部 早 60 分鐘");
    EXPECT_EQ(rows[0][8], "120");
    EXPECT_EQ(rows[1], (QStringList { "", "總數:", "1", "", "", "", "600", "100", "120", "0" }));
}

TEST_F(ReportRows, MemberReportFiltersAndShowsPointsLeftAfterDiscountUses)
{
    struct Fields {
        const char* id;
        int sex, birthMonth;
        bool vip;
        dbDateTime renewDate;
        double mark;
    };
    // Stored out of order to show that the report sorts by id. The renewal dates lie around the
    // limit of 10 March 2016 00:00: A1 is one second after it and valid, B2 is exactly on it and
    // not.
    for (const Fields& f : { Fields { "C3", 1, 5, true, day(3, 11, 0, 0, 0, 2016), 100 },
             Fields { "A1", 1, 5, false, day(3, 10, 0, 0, 1, 2016), 0 },
             Fields { "B2", 0, 5, true, day(3, 10, 0, 0, 0, 2016), 0 } }) {
        Member member;
        member.id = f.id;
        member.sex = int1(f.sex);
        member.birthMonth = int1(f.birthMonth);
        member.vip = f.vip;
        member.renewDate = f.renewDate;
        member.mark = f.mark;
        member.applyDate = day(1, 2, 0, 0, 0, 2010);
        insert(member);
    }
    Discount discount;
    discount.markUse = 30;
    DiscountUse use;
    // Refers to the first member stored, C3, by its record number; this holds as long as C3 stays
    // first in the list above.
    use.member = dbReference<Member>(1);
    use.discount = insert(discount);
    insert(use);
    DiscountUse withoutDiscount; // costs nothing
    withoutDiscount.member = use.member;
    insert(withoutDiscount);

    const dbDateTime toDate = day(3, 10, 23, 59, 59);
    // Each condition drops somebody: A1 is not a VIP and B2 has the other sex, so C3 remains.
    MemberFilter filter { .month = "5", .sex = 1, .sexText = "女", .vipOnly = true };
    // The date is passed in but does not appear, because validOnly is not set.
    EXPECT_EQ(memberFilterDescription(filter, "10/3/2017"), "出生月份 5   VIP 會員   性別: 女");
    Rows rows = memberReport(filter, toDate);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], "C3");
    EXPECT_EQ(rows[0][9], "70") << "100 points less 30 used";
    EXPECT_EQ(rows[0][10], "2010/01/02");

    const MemberFilter valid { .validOnly = true };
    EXPECT_EQ(memberFilterDescription(valid, "10/3/2017"), " 有效: 10/3/2017");
    rows = memberReport(valid, toDate);
    ASSERT_EQ(rows.size(), 2) << "renewed after 10 March 2016 00:00";
    EXPECT_EQ(rows[0][0], "A1");
    EXPECT_EQ(rows[1][0], "C3");
    EXPECT_EQ(memberReport(MemberFilter {}, toDate).size(), 3);
    // "0" is taken as a month to look for, not as no filter, and no member has it.
    EXPECT_TRUE(memberReport(MemberFilter { .month = "0" }, toDate).isEmpty());
    EXPECT_EQ(memberFilterDescription(MemberFilter { .year = "1980" }, ""), "出生年份 1980");

    // The limit lies one year back at midnight. 29 February 2015 does not exist, so the result
    // moves on to 1 March, and the 10:00 is dropped.
    EXPECT_EQ(validityCutOff(day(2, 29, 10, 0, 0, 2016)), day(3, 1, 0, 0, 0, 2015));
}

TEST_F(ReportRows, AbsenceRefreshesPackageSummariesAndListsOldestVisitsFirst)
{
    auto addVisitor = [](const char* id, dbDateTime visit) {
        Member member;
        member.id = id;
        member.visitDate = visit;
        member.mark = 100;
        member.mobile = "9123";
        member.homeTel = "2345";
        return insert(member);
    };
    const auto owner = addVisitor("M1", day(2, 15));
    addVisitor("M2", day(4, 2));
    // The one visit inside the range asked for below; it keeps M3 off the list, while visits
    // before or after the range do not.
    addVisitor("M3", day(3, 20));
    const auto never = addVisitor("M4", dbDateTime());
    // The summary takes the sum of what is left, 100 + 50 = 150.00, and the later of the two
    // expiry dates.
    records::packageBuy({ .member = owner, .id = "P1", .priceLeft = 100, .expireDate = day(6, 1) });
    records::packageBuy(
        { .member = owner, .id = "P2", .priceLeft = 50, .expireDate = day(5, 1, 0, 0, 0, 2018) });

    EXPECT_EQ(refreshMemberPackageSummary(), 1) << "only the owner's figures change";
    // The result counts members whose figures changed, so a second run over unchanged packages has
    // to give 0.
    EXPECT_EQ(refreshMemberPackageSummary(), 0);
    const Rows rows = absenceReport(day(3, 1, 0, 0, 0), day(3, 31, 23, 59, 59), day(4, 3, 9, 0, 0));
    QStringList order;
    for (const QStringList& row : rows)
        order.append(row[0]);
    // A member who has not visited sorts ahead of the oldest visit.
    EXPECT_EQ(order, (QStringList { "M4", "M1", "M2" }));
    // From noon on 15 February to 9:00 on 3 April is 46 days and 21 hours, and the part of a day
    // counts as a whole one: 47. The first cell joins both telephone numbers.
    EXPECT_EQ(rows[1].mid(6),
        (QStringList { "9123 2345", "0", "0", "0", "100", "2017/02/15", "47", "2018/05/01", "150.00" }));
    // The missing visit gives empty cells, but the missing package gives a date, 2001/01/01, and
    // not an empty text.
    EXPECT_EQ(rows[0].mid(11), (QStringList { "", "", "2001/01/01", "0" })) << "no visit, no package";
    (void)never;

    // Days: 14 hours ago is day 1, 38 hours ago day 2, later today day 1.
    struct Case {
        dbDateTime visit;
        QString days;
    };
    for (const Case& c :
        { Case { day(4, 2, 10), "1" }, Case { day(4, 1, 10), "2" }, Case { day(4, 3, 18), "1" } }) {
        Member member;
        member.id = "X";
        member.visitDate = c.visit;
        const auto ref = insert(member);
        // The range is kept in early January so that none of the visits falls inside it and hides
        // X.
        const Rows listed = absenceReport(day(1, 1, 0, 0, 0), day(1, 2, 0, 0, 0), day(4, 3, 0, 0, 0));
        const auto found
            = std::find_if(listed.begin(), listed.end(), [](const QStringList& r) { return r[0] == "X"; });
        ASSERT_NE(found, listed.end());
        EXPECT_EQ((*found)[12], c.days) << ymdText(c.visit).toStdString();
        // X is removed after each round; otherwise the search for "X" in the next one could stop
        // at the row of an earlier visit.
        dbCursor<Member> cursor(dbCursorForUpdate);
        cursor.at(ref);
        cursor.remove();
    }
}

} // namespace
