/*
 * Checks how points are counted from purchases and sales, where the half-year and one-year periods
 * begin and end, and how a member's stored marks change. The date tests work on plain values,
 * while the others use a database with two members and a fixed clock. The second member is there
 * to show that one member's records do not leak into the other's points. Some functions sum stored
 * records, others apply a record in memory to its member, so a test inserts a record only when the
 * function has to find it.
 */
#include "members/PointsRule.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "support/MainDatabaseFolder.h"
#include "support/StoredRecords.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Day {
    int year, month, day;
};

dbDateTime at(Day d, int hour = 0, int minute = 0, int second = 0)
{
    return makeDbDateTime(d.year, d.month, d.day, hour, minute, second);
}

// The expected starts are midnights, whatever the time of day passed in.
struct DateCase {
    const char* name;
    Day today;
    Day yearStart;
    Day halfYearStart;
};

class PointsDatesTest : public ::testing::TestWithParam<DateCase> { };

TEST_P(PointsDatesTest, YearAndHalfYearStartRollPastMonthEnds)
{
    const DateCase& c = GetParam();
    const dbDateTime now = at(c.today, 15, 45, 12);
    EXPECT_EQ(todayStart(now), at(c.today));
    EXPECT_EQ(yearStart(now), at(c.yearStart));
    EXPECT_EQ(halfYearStart(now), at(c.halfYearStart));
}

// The year starts one year back and one day on, and the half-year six months after that: 15 May
// 2024 gives 16 May 2023 and 16 November 2023. Days past the end of a month roll over. From 30
// August 2024 the year starts on 31 August 2023, and six months on, 31 February becomes 2 March.
// The leap day shows that the half-year is taken from the rolled year start: 30 February 2023
// becomes 2 March, which gives 2 September and not 30 August.
INSTANTIATE_TEST_SUITE_P(Days, PointsDatesTest,
    ::testing::Values(DateCase { "MidMay", { 2024, 5, 15 }, { 2023, 5, 16 }, { 2023, 11, 16 } },
        DateCase { "EndOfAugustRollsFebruary31", { 2024, 8, 30 }, { 2023, 8, 31 }, { 2024, 3, 2 } },
        DateCase { "LeapDay", { 2024, 2, 29 }, { 2023, 3, 2 }, { 2023, 9, 2 } },
        DateCase { "NewYearsEve", { 2024, 12, 31 }, { 2024, 1, 1 }, { 2024, 7, 1 } }),
    [](const auto& info) { return std::string(info.param.name); });

// A database with one buyer and the clock at 15 May 2024 10:30 (C = 16 November 2023, D = 16 May
// 2023, T0 = 15 May 2024 00:00).
class PointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, so no member is inserted into a database that did
        // not open.
        ASSERT_TRUE(data.isOpen());
        now = at({ 2024, 5, 15 }, 10, 30);
        // The moment functions below read the current time, so it must agree with the now that is
        // passed to the points functions.
        setCurrentTimeForTesting(now.stamp);
        buyer = addMember("A001");
        other = addMember("A002");
    }
    void TearDown() override { setCurrentTimeForTesting(-1); }

    static dbReference<Member> addMember(const char* id, double mark = 0)
    {
        Member member;
        member.id = id;
        member.mark = mark;
        return insert(member);
    }

    // Constructed before SetUp runs and destroyed after TearDown, so the database outlasts the
    // work of a test.
    MainDatabaseFolder data;
    dbDateTime now;
    dbReference<Member> buyer;
    dbReference<Member> other;
};

enum class Kind { Purchase, SharedPurchase, Sale, CashProductSale, PackagePaidProductSale };

struct RecordCase {
    const char* name;
    Kind kind;
    // A function and not a date, because the parameters are built before SetUp has fixed the
    // clock. It is called in addRecord, when the clock is already set.
    dbDateTime (*when)();
    int rate;
    double price;
    double halfYear; // the record's part of the half-year points
    double oneYear; // and of the one-year points
};

dbDateTime halfYearStartNow()
{
    return halfYearStart(dbDateTime::current());
}
// Stamps count seconds, so adding or subtracting 1 gives the closest moment on the other side of a
// limit.
dbDateTime secondAfterHalfYearStart()
{
    return dbDateTime(halfYearStart(dbDateTime::current()).stamp + 1);
}
dbDateTime yearStartNow()
{
    return yearStart(dbDateTime::current());
}
dbDateTime secondBeforeYearStart()
{
    return dbDateTime(yearStart(dbDateTime::current()).stamp - 1);
}
dbDateTime todayMidnight()
{
    return todayStart(dbDateTime::current());
}
dbDateTime secondAfterMidnight()
{
    return dbDateTime(todayStart(dbDateTime::current()).stamp + 1);
}

class PointsRecordTest : public PointsTest, public ::testing::WithParamInterface<RecordCase> {
protected:
    // Inserts one record of the given kind for the member. The date comes from c.when(), so the
    // clock must already be set.
    void addRecord(const RecordCase& c, dbReference<Member> member)
    {
        const dbDateTime when = c.when();
        switch (c.kind) {
        case Kind::Purchase:
        case Kind::SharedPurchase: {
            PackageBuy purchase;
            purchase.member = member;
            purchase.transDate = when;
            purchase.isShare = c.kind == Kind::SharedPurchase;
            purchase.markRate = int1(c.rate);
            purchase.price = c.price;
            insert(purchase);
            break;
        }
        case Kind::Sale: {
            Sale sale;
            sale.member = member;
            sale.transDate = when;
            sale.markRate = int1(c.rate);
            sale.price = c.price;
            insert(sale);
            break;
        }
        case Kind::CashProductSale:
        case Kind::PackagePaidProductSale: {
            ProductSale sale;
            sale.member = member;
            sale.transDate = when;
            sale.markRate = int1(c.rate);
            sale.price = c.price;
            if (c.kind == Kind::PackagePaidProductSale) {
                // The link to this purchase is what makes the sale a package-paid one. The
                // purchase has no price set here and must add no points of its own, as the
                // expected sums are 0.
                PackageBuy paying;
                paying.member = member;
                sale.packageBuy = insert(paying);
            }
            insert(sale);
            break;
        }
        }
    }
};

TEST_P(PointsRecordTest, CountsInTheHalfYearAndOneYearPoints)
{
    const RecordCase& c = GetParam();
    addRecord(c, buyer);
    // The same record for the other member would double the sums if the member were ignored.
    addRecord(c, other);
    EXPECT_DOUBLE_EQ(halfYearPoints(buyer, now), c.halfYear);
    EXPECT_DOUBLE_EQ(oneYearPoints(buyer, now), c.oneYear);
}

// Points are rate times price, so 2 at 100 gives 200. The half-year counts what lies strictly
// after its start and includes today's records. The one-year period includes its start and ends at
// today's midnight, that moment included: a sale at midnight counts in both, one a second later in
// the half-year alone. Shared purchases and package-paid product sales count in neither.
INSTANTIATE_TEST_SUITE_P(Records, PointsRecordTest,
    ::testing::Values(
        RecordCase { "PurchaseAtHalfYearStart", Kind::Purchase, halfYearStartNow, 2, 100, 0, 200 },
        RecordCase { "PurchaseSecondAfter", Kind::Purchase, secondAfterHalfYearStart, 2, 100, 200, 200 },
        RecordCase { "SharedPurchase", Kind::SharedPurchase, secondAfterMidnight, 1, 100, 0, 0 },
        RecordCase { "SaleAtYearStart", Kind::Sale, yearStartNow, 1, 50, 0, 50 },
        RecordCase { "SaleSecondBeforeYearStart", Kind::Sale, secondBeforeYearStart, 1, 50, 0, 0 },
        RecordCase { "SaleAtMidnight", Kind::Sale, todayMidnight, 1, 50, 50, 50 },
        RecordCase { "SaleAfterMidnight", Kind::Sale, secondAfterMidnight, 1, 50, 50, 0 },
        RecordCase { "RateZero", Kind::Sale, secondAfterHalfYearStart, 0, 50, 0, 0 },
        RecordCase { "CashProductSale", Kind::CashProductSale, todayMidnight, 2, 300, 600, 600 },
        RecordCase { "PackagePaidProductSale", Kind::PackagePaidProductSale, todayMidnight, 2, 300, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// The records are not inserted, as earning and reversing work from the record passed in and change
// the marks of the member it names.
TEST_F(PointsTest, RecordsEarnAndReverseOnTheirMemberOnly)
{
    dbReference<Member> nobody;
    PackageBuy shared;
    shared.member = buyer;
    shared.isShare = true;
    shared.markRate = 1;
    shared.price = 1000;
    earnRecordPoints(shared);
    ProductSale packagePaid;
    packagePaid.member = buyer;
    // No purchase is stored here. A reference that is not null is enough to make the sale earn
    // nothing.
    packagePaid.packageBuy = dbReference<PackageBuy>(7);
    packagePaid.markRate = 2;
    packagePaid.price = 300;
    earnRecordPoints(packagePaid);
    Sale walkIn;
    walkIn.member = nobody;
    walkIn.markRate = 1;
    walkIn.price = 80;
    earnRecordPoints(walkIn);
    EXPECT_EQ(storedRecord(buyer).mark, 0);
    EXPECT_EQ(storedRecord(buyer).halfYearMark, 0);

    // The same sale without the link earns 2 x 300 = 600, which shows that the link alone held the
    // points back.
    ProductSale cash = packagePaid;
    cash.packageBuy = {};
    earnRecordPoints(cash);
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, 600);
    EXPECT_DOUBLE_EQ(storedRecord(buyer).halfYearMark, 600);
    EXPECT_EQ(storedRecord(other).mark, 0);

    Sale sale;
    sale.member = buyer;
    sale.markRate = 1;
    sale.price = 700;
    // 600 - 700 = -100 in both marks: a reversal is not stopped at zero.
    reverseRecordPoints(sale);
    EXPECT_DOUBLE_EQ(storedRecord(buyer).mark, -100);
    EXPECT_DOUBLE_EQ(storedRecord(buyer).halfYearMark, -100);
}

TEST_F(PointsTest, RecomputedHalfYearMarkKeepsCents)
{
    // 131072.01 is not a 4-byte real: stored as one, the cents would be lost.
    Sale sale;
    sale.member = buyer;
    sale.transDate = now;
    sale.markRate = 1;
    sale.price = 131072.01;
    insert(sale);
    Sale old = sale;
    // A day before the half-year start, so counting this copy would double the result.
    old.transDate = dbDateTime(halfYearStart(now).stamp - 86400);
    insert(old);
    recomputeHalfYearMark(buyer, now);
    // Compared exactly, since a tolerance could hide the lost cents.
    EXPECT_EQ(storedRecord(buyer).halfYearMark, 131072.01);
    // Inserting a record earns nothing by itself, and the recomputation rewrites the half-year
    // mark alone.
    EXPECT_EQ(storedRecord(buyer).mark, 0);
}

TEST_F(PointsTest, PointsLeftCountOnlyUsesOfADiscountAndMayGoNegative)
{
    dbCursor<Member> members(dbCursorForUpdate);
    members.at(buyer)->mark = 100;
    members.update();
    Discount cheap;
    cheap.markUse = 30;
    const dbReference<Discount> cheapRef = insert(cheap);
    // Points left are the member's mark less the marks of the discounts used: 100 - 30 = 70, and
    // after the second discount 70 - 200 = -130.
    DiscountUse use;
    use.member = buyer;
    use.discount = cheapRef;
    insert(use);
    // A use with a description and no discount costs no points.
    DiscountUse freeText;
    freeText.member = buyer;
    freeText.description = "生日";
    insert(freeText);
    EXPECT_DOUBLE_EQ(pointsLeft(buyer), 70);

    Discount dear;
    dear.markUse = 200;
    use.discount = insert(dear);
    insert(use);
    EXPECT_DOUBLE_EQ(pointsLeft(buyer), -130);
    EXPECT_DOUBLE_EQ(pointsLeft(other), 0);
}

} // namespace
