#include "SaleTest.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "packages/DiscountUses.h"
#include "sales/Sales.h"
#include "ui/ActionGuard.h"

#include <functional>

namespace {

class SaleBookkeeping : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        lastVisit = makeDbDateTime(2024, 1, 2, 15, 0);
        Member member;
        member.id = "A001";
        member.chinese = "陳大文";
        member.mark = 1000;
        member.halfYearMark = 100;
        member.visitDate = lastVisit;
        chan = insert(member);
        once = addDiscount({ .name = "一次優惠", .oneOnly = true });
        mainDatabase.commit();
    }

    // What the sale window fills in: the member, price, rate and, with a discount, a new use.
    SaleReader reader(double price, int markRate, dbReference<Discount> discount = {})
    {
        return [this, price, markRate, discount](Sale& sale) {
            sale.member = chan;
            sale.transDate = dbDateTime::current();
            sale.description = "面部 日間";
            sale.price = price;
            sale.markRate = int1(markRate);
            sale.discountUse = replacedDiscountUse(sale.discountUse, chan, discount, sale.transDate);
        };
    }

    dbReference<Member> chan;
    dbReference<Discount> once;
    dbDateTime lastVisit;
};

// Each step runs on what the steps before it left, and is committed.
TEST_F(SaleBookkeeping, BookChangeAndDeleteMoveThePointsAndTheDiscountUse)
{
    dbReference<Sale> sale;
    const dbDateTime bookedAt = now;
    struct Step {
        const char* what;
        std::function<void()> act;
        double mark, halfYearMark;
        dbDateTime visit;
        int sales, uses;
        bool onceUsed;
    };
    const Step steps[] = {
        { "book 300 at 2 with the one-use discount", [&] { sale = bookSale(reader(300, 2, once)); }, 1600,
            700, bookedAt, 1, 1, true },
        { "change to 200 at 1, a day later",
            [&] {
                setCurrentTimeForTesting(now.stamp + 86400);
                changeSale(sale, reader(200, 1, once));
            },
            1200, 300, bookedAt, 1, 1, true },
        { "change to 200 at 1 without the discount", [&] { changeSale(sale, reader(200, 1)); }, 1200, 300,
            bookedAt, 1, 0, false },
        { "change back to the discount", [&] { changeSale(sale, reader(200, 1, once)); }, 1200, 300, bookedAt,
            1, 1, true },
        { "delete", [&] { EXPECT_TRUE(deleteSale(sale)); }, 1000, 100, bookedAt, 0, 0, false },
        { "delete a sale no longer stored", [&] { EXPECT_TRUE(deleteSale(sale)); }, 1000, 100, bookedAt, 0, 0,
            false },
        { "book at rate 0: no points, the visit still set",
            [&] {
                setCurrentTimeForTesting(now.stamp + 2 * 86400);
                bookSale(reader(450, 0));
            },
            1000, 100, dbDateTime(now.stamp + 2 * 86400), 1, 0, false },
    };
    for (const Step& step : steps) {
        step.act();
        mainDatabase.commit();
        const Member member = storedRecord(chan);
        EXPECT_DOUBLE_EQ(member.mark, step.mark) << step.what;
        EXPECT_DOUBLE_EQ(member.halfYearMark, step.halfYearMark) << step.what;
        EXPECT_EQ(member.visitDate, step.visit) << step.what;
        EXPECT_EQ(countOf<Sale>(), step.sales) << step.what;
        EXPECT_EQ(countOf<DiscountUse>(), step.uses) << step.what;
        EXPECT_EQ(memberHasUsedDiscount(chan, once), step.onceUsed) << step.what;
    }
}

TEST_F(SaleBookkeeping, ABookingIsOneTransactionThatTheCallerCommits)
{
    const dbReference<Sale> sale = bookSale(reader(300, 2, once));
    mainDatabase.rollback();
    EXPECT_FALSE(isStored(sale));
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, 1000);
    EXPECT_EQ(storedRecord(chan).visitDate, lastVisit);

    const dbReference<Sale> booked = bookSale(reader(300, 2, once));
    mainDatabase.commit();
    const Sale stored = storedRecord(booked);
    EXPECT_DOUBLE_EQ(stored.price, 300);
    EXPECT_FALSE(stored.discountUse.isNull());
    EXPECT_EQ(storedRecord(stored.discountUse).discount, once);
    EXPECT_TRUE(stored.discount.isNull()) << "a sale's discount is reached through its use";
}

TEST_F(SaleBookkeeping, BookingThenDeletingLeavesThePointsAndUsesAsTheyWere)
{
    const dbReference<Discount> often = addDiscount({ .name = "常用優惠" });
    addUse(chan, often, makeDbDateTime(2024, 3, 1));
    struct Case {
        double price;
        int markRate;
        bool discount;
    };
    const Case cases[] = { { 300, 2, true }, { 0, 100, false }, { 99.5, 3, true }, { 12345.25, 100, false },
        { 450, 0, true }, { 80, -1, false } };
    for (const Case& c : cases) {
        const Member before = storedRecord(chan);
        const dbReference<Sale> sale
            = bookSale(reader(c.price, c.markRate, c.discount ? often : dbReference<Discount>()));
        mainDatabase.commit();
        deleteSale(sale);
        mainDatabase.commit();
        const Member after = storedRecord(chan);
        EXPECT_DOUBLE_EQ(after.mark, before.mark) << c.price << " x " << c.markRate;
        EXPECT_DOUBLE_EQ(after.halfYearMark, before.halfYearMark) << c.price << " x " << c.markRate;
        EXPECT_EQ(countOf<DiscountUse>(), 1) << "only the use made apart from the sales";
        EXPECT_EQ(countOf<Sale>(), 0);
    }
}

TEST_F(SaleBookkeeping, AnEditThatFailsWhileTheRecordIsReadLeavesEveryRecordAsBefore)
{
    const dbReference<Sale> sale = bookSale(reader(300, 2, once));
    mainDatabase.commit();
    const Sale storedBefore = storedRecord(sale);
    const Member memberBefore = storedRecord(chan);

    // The window's reader replaces the discount use and fills the price before a field that does
    // not convert stops it.
    dialogs.warning(false);
    const bool ran = runAction(nullptr, [&] {
        changeSale(sale, [&](Sale& record) {
            reader(50, 1)(record);
            throw ConversionError("70000");
        });
        mainDatabase.commit();
    });
    EXPECT_FALSE(ran);
    const Sale storedAfter = storedRecord(sale);
    EXPECT_DOUBLE_EQ(storedAfter.price, 300);
    EXPECT_EQ(storedAfter.markRate, 2);
    EXPECT_EQ(storedAfter.discountUse, storedBefore.discountUse);
    EXPECT_TRUE(isStored(storedBefore.discountUse));
    EXPECT_EQ(countOf<DiscountUse>(), 1);
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, memberBefore.mark);
    EXPECT_DOUBLE_EQ(storedRecord(chan).halfYearMark, memberBefore.halfYearMark);

    mainDatabase.commit();
    EXPECT_THROW(changeSale(dbReference<Sale>(sale.getOid() + 100), reader(1, 1)), dbException);
    dialogs.warning(false, "這單次消費已不存在.");
    EXPECT_FALSE(
        runAction(nullptr, [&] { changeSale(dbReference<Sale>(sale.getOid() + 100), reader(1, 1)); }));
}

// A negative figure that reached the booking would take points away and lower the day's takings:
// booking and change stop with the sale window's message before anything stays written.
TEST_F(SaleBookkeeping, NegativeFiguresAreNeverBookedNorChangedTo)
{
    const dbReference<Sale> sale = bookSale(reader(300, 2));
    mainDatabase.commit();
    const Member memberBefore = storedRecord(chan);
    struct Case {
        double price;
        int minute;
        const char* message;
    };
    const Case cases[] = {
        { -300, 60, "金額錯誤." },
        { -0.01, 60, "金額錯誤." },
        { 300, -60, "分鐘/次錯誤." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " " + std::to_string(c.minute));
        const SaleReader negative = [&](Sale& record) {
            reader(c.price, 2, once)(record);
            record.minute = int2(c.minute);
        };
        dialogs.warning(false, c.message);
        EXPECT_FALSE(runAction(nullptr, [&] {
            bookSale(negative);
            mainDatabase.commit();
        }));
        dialogs.warning(false, c.message);
        EXPECT_FALSE(runAction(nullptr, [&] {
            changeSale(sale, negative);
            mainDatabase.commit();
        }));
    }
    EXPECT_EQ(countOf<Sale>(), 1);
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_DOUBLE_EQ(storedRecord(sale).price, 300);
    EXPECT_DOUBLE_EQ(storedRecord(chan).mark, memberBefore.mark);
    EXPECT_DOUBLE_EQ(storedRecord(chan).halfYearMark, memberBefore.halfYearMark);
}

TEST_F(SaleBookkeeping, TheNextInvoiceNumberFollowsTheLargestStored)
{
    EXPECT_EQ(nextSaleInvoiceNo(), 1);
    addSale({ .member = chan, .transDate = now, .invoiceNo = 41 });
    addSale({ .member = chan, .transDate = now, .invoiceNo = 7 });
    EXPECT_EQ(nextSaleInvoiceNo(), 42);
    // The largest number the field holds is proposed again, not one that wrapped below 0.
    addSale({ .member = chan, .transDate = now, .invoiceNo = int4Highest });
    EXPECT_EQ(nextSaleInvoiceNo(), int4Highest);
}

} // namespace
