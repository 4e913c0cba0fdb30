#include "PackagesTest.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "packages/DiscountUses.h"
#include "packages/PackageBuys.h"
#include "support/StoredRecords.h"
#include "ui/ActionGuard.h"

#include <vector>

namespace {

// What the purchase window would read into a record. New purchases start their balances from the
// price and minutes as the window does; an edit takes priceLeft and minuteLeft as typed.
struct Purchase {
    std::string id = "1";
    double price = 1000;
    double priceFree = 0;
    int minute = 0;
    int minuteFree = 0;
    bool isShare = false;
    int markRate = 1;
    int expireDays = 365;
    dbReference<Discount> discount = {};
    double priceLeft = -1; // an edit's typed balances; -1: from the price as a new purchase
    int minuteLeft = -1;
    double receive = 0;
};

class PackageBuyBookkeeping : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        buyer = addMember("A001", "陳大文", 50);
        other = addMember("A002", "李小明", 0);
    }

    PackageBuyReader reader(dbReference<Member> member, Purchase p)
    {
        return [this, member, p](PackageBuy& record) {
            ++reads;
            texts.push_back(p.id);
            record.member = member;
            record.transDate = now;
            record.id = texts.back().c_str();
            record.price = p.price;
            record.priceFree = p.priceFree;
            record.minute = int2(p.minute);
            record.minuteFree = int2(p.minuteFree);
            record.isShare = p.isShare;
            record.markRate = int1(p.markRate);
            record.expireDate = dbDateTime(now.stamp + p.expireDays * 86400);
            record.priceLeft = p.priceLeft >= 0 ? p.priceLeft : p.price + p.priceFree;
            record.minuteLeft = int2(p.minuteLeft >= 0 ? p.minuteLeft : p.minute + p.minuteFree);
            record.receive = p.receive;
            record.discountUse = replacedDiscountUse(record.discountUse, member, p.discount, now);
        };
    }

    dbReference<PackageBuy> book(dbReference<Member> member, const Purchase& p)
    {
        dbReference<PackageBuy> booked;
        EXPECT_EQ(bookPackageBuy(member, QString::fromStdString(p.id), reader(member, p), &booked), "");
        mainDatabase.commit();
        return booked;
    }

    QString change(dbReference<PackageBuy> purchase, dbReference<Member> member, const Purchase& p)
    {
        const QString refusal = changePackageBuy(purchase, QString::fromStdString(p.id), reader(member, p));
        mainDatabase.commit();
        return refusal;
    }

    static dbReference<PackageUse> addPackageUse(dbReference<Member> member, const char* id)
    {
        PackageUse use;
        use.member = member;
        use.id = id;
        const dbReference<PackageUse> ref = insert(use);
        mainDatabase.commit();
        return ref;
    }

    static std::string useNumber(dbReference<PackageUse> use)
    {
        dbCursor<PackageUse> uses;
        return uses.at(use) ? uses->id : "(gone)";
    }

    // The member's points, last visit and latest expiry.
    struct MemberState {
        double mark, halfYearMark;
        dbDateTime visitDate, pbExpireDate;
        bool operator==(const MemberState&) const = default;
    };
    static MemberState stateOf(dbReference<Member> member)
    {
        const Member m = storedRecord(member);
        return { m.mark, m.halfYearMark, m.visitDate, m.pbExpireDate };
    }

    dbReference<Member> buyer, other;
    std::vector<std::string> texts {}; // keeps the read ids alive until they are written
    int reads = 0;
};

TEST_F(PackageBuyBookkeeping, BookingStartsTheBalancesAndCreditsTheBuyer)
{
    struct Case {
        const char* name;
        Purchase purchase;
        double priceLeft;
        int minuteLeft;
        double priceValue;
        double points; // added to mark and halfYearMark
        bool movesExpiry;
    };
    const Case cases[] = {
        { "cash package", { .price = 1000, .priceFree = 200 }, 1200, 0, 1000, 1000, true },
        { "minutes package", { .price = 1000, .minute = 600, .minuteFree = 60 }, 1000, 660, 1000, 1000,
            true },
        { "rate 3", { .price = 500, .markRate = 3 }, 500, 0, 500, 1500, true },
        { "shared", { .price = 1000, .isShare = true, .markRate = 0 }, 1000, 0, 1000, 0, false },
        { "shared at rate 1", { .price = 1000, .isShare = true }, 1000, 0, 1000, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dbReference<Member> member = addMember("B" + std::string(c.name), "", 10);
        const MemberState before = stateOf(member);
        setCurrentTimeForTesting(now.stamp + 60);
        const PackageBuy stored = storedRecord(book(member, c.purchase));
        setCurrentTimeForTesting(now.stamp);
        EXPECT_EQ(stored.priceLeft, c.priceLeft);
        EXPECT_EQ(stored.minuteLeft, c.minuteLeft);
        EXPECT_EQ(stored.priceValue, c.priceValue);
        const MemberState after = stateOf(member);
        EXPECT_EQ(after.mark, before.mark + c.points);
        EXPECT_EQ(after.halfYearMark, before.halfYearMark + c.points);
        EXPECT_EQ(after.visitDate, dbDateTime(now.stamp + 60));
        EXPECT_EQ(after.pbExpireDate, c.movesExpiry ? stored.expireDate : before.pbExpireDate);
    }
}

TEST_F(PackageBuyBookkeeping, ALaterExpiryOfTheMemberIsKept)
{
    book(buyer, { .id = "1", .expireDays = 400 });
    const dbDateTime later = storedRecord(buyer).pbExpireDate;
    book(buyer, { .id = "2", .expireDays = 30 });
    EXPECT_EQ(storedRecord(buyer).pbExpireDate, later);
}

TEST_F(PackageBuyBookkeeping, ANumberIsRefusedForTheSameMemberOnlyBeforeAnyWrite)
{
    const dbReference<Discount> discount = addDiscount({ .name = "九折" });
    book(buyer, { .id = "7" });
    book(other, { .id = "7" });
    EXPECT_EQ(countOf<PackageBuy>(), 2);

    const MemberState before = stateOf(buyer);
    reads = 0;
    EXPECT_EQ(bookPackageBuy(buyer, "7", reader(buyer, { .id = "7", .discount = discount })),
        "套票編號已存在, 不能加入.");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(countOf<PackageBuy>(), 2);
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_EQ(stateOf(buyer), before);
}

TEST_F(PackageBuyBookkeeping, AnEditCapsThePaidValueAtTheNewBalanceAndNeverRaisesIt)
{
    struct Case {
        const char* name;
        Purchase bought;
        Purchase edited;
        double priceValue;
        int minuteLeft;
    };
    const Case cases[] = {
        { "minutes package lowered", { .price = 1000, .minute = 600 },
            { .price = 1000, .minute = 600, .priceLeft = 400, .minuteLeft = 240 }, 400, 240 },
        { "cash package lowered", { .price = 1000, .priceFree = 200 },
            { .price = 1000, .priceFree = 200, .priceLeft = 700, .minuteLeft = 0 }, 500, 0 },
        { "price raised", { .price = 1000, .minute = 600 },
            { .price = 1500, .minute = 600, .priceLeft = 1500, .minuteLeft = 600 }, 1000, 600 },
        { "cash package's free part in use", { .price = 1000, .priceFree = 200 },
            { .price = 1000, .priceFree = 200, .priceLeft = 100, .minuteLeft = 0 }, 0, 0 },
        { "minutes left capped", { .price = 1000, .minute = 600, .minuteFree = 60 },
            { .price = 1000, .minute = 600, .minuteFree = 60, .priceLeft = 1000, .minuteLeft = 900 }, 1000,
            660 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dbReference<PackageBuy> purchase = book(buyer, c.bought);
        EXPECT_EQ(change(purchase, buyer, c.edited), "");
        const PackageBuy stored = storedRecord(purchase);
        EXPECT_EQ(stored.priceValue, c.priceValue);
        EXPECT_EQ(stored.minuteLeft, c.minuteLeft);
        EXPECT_EQ(stored.priceLeft, c.edited.priceLeft);
        ASSERT_EQ(deletePackageBuy(purchase), "");
        mainDatabase.commit();
    }
}

TEST_F(PackageBuyBookkeeping, AnEditMovesThePointsBetweenSharedAndUnshared)
{
    struct Case {
        const char* name;
        Purchase bought;
        Purchase edited;
        double pointsAfter; // the buyer's mark beyond the 50 it started with
    };
    const Case cases[] = {
        { "price and rate changed", { .price = 1000 }, { .price = 800, .markRate = 2 }, 1600 },
        { "shared becomes unshared", { .price = 1000, .isShare = true, .markRate = 0 }, { .price = 1000 },
            1000 },
        { "unshared becomes shared", { .price = 1000 }, { .price = 1000, .isShare = true, .markRate = 0 },
            0 },
        { "shared at rate 1 becomes unshared", { .price = 1000, .isShare = true }, { .price = 300 }, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dbReference<Member> member = addMember("C" + std::string(c.name), "", 50);
        const dbReference<PackageBuy> purchase = book(member, c.bought);
        const MemberState booked = stateOf(member);
        EXPECT_EQ(change(purchase, member, c.edited), "");
        const MemberState after = stateOf(member);
        EXPECT_EQ(after.mark, 50 + c.pointsAfter);
        EXPECT_EQ(after.halfYearMark, c.pointsAfter);
        EXPECT_EQ(after.visitDate, booked.visitDate);
        EXPECT_EQ(after.pbExpireDate, booked.pbExpireDate);
    }
}

TEST_F(PackageBuyBookkeeping, RenumberingRenamesOnlyThatMembersUsesOfTheOldNumber)
{
    const dbReference<PackageBuy> purchase = book(buyer, { .id = "1" });
    book(buyer, { .id = "2" });
    book(other, { .id = "1" });
    const dbReference<PackageUse> own = addPackageUse(buyer, "1");
    const dbReference<PackageUse> ownOther = addPackageUse(buyer, "2");
    const dbReference<PackageUse> othersSame = addPackageUse(other, "1");

    EXPECT_EQ(change(purchase, buyer, { .id = "5" }), "");
    EXPECT_STREQ(dbCursor<PackageBuy>().at(purchase)->id, "5");
    EXPECT_EQ(useNumber(own), "5");
    EXPECT_EQ(useNumber(ownOther), "2");
    EXPECT_EQ(useNumber(othersSame), "1");
}

TEST_F(PackageBuyBookkeeping, ARefusedRenumberingWritesNothing)
{
    const dbReference<PackageBuy> purchase = book(buyer, { .id = "1", .price = 1000 });
    book(buyer, { .id = "2" });
    const dbReference<PackageUse> use = addPackageUse(buyer, "1");
    const MemberState before = stateOf(buyer);
    reads = 0;
    EXPECT_EQ(change(purchase, buyer, { .id = "2", .price = 10 }), "套票編號 '2' 已存在, 不能更改.");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(stateOf(buyer), before);
    EXPECT_EQ(useNumber(use), "1");
    EXPECT_EQ(storedRecord(purchase).price, 1000);
}

TEST_F(PackageBuyBookkeeping, DeleteIsRefusedWhileAUseOrAProductSaleDependsOnThePurchase)
{
    const dbReference<PackageBuy> used = book(buyer, { .id = "1" });
    addPackageUse(buyer, "1");
    const dbReference<PackageBuy> paying = book(buyer, { .id = "2" });
    ProductSale sale;
    sale.member = buyer;
    sale.packageBuy = paying;
    insert(sale);
    mainDatabase.commit();
    const MemberState before = stateOf(buyer);

    EXPECT_EQ(deletePackageBuy(used), "套票已有使用, 不能刪除.");
    EXPECT_EQ(deletePackageBuy(paying), "套票已有銷售貨品使用, 不能刪除.");
    EXPECT_EQ(countOf<PackageBuy>(), 2);
    EXPECT_EQ(stateOf(buyer), before);
}

TEST_F(PackageBuyBookkeeping, BookThenDeleteLeavesPointsAndDiscountUsesAsBefore)
{
    const dbReference<Discount> discount = addDiscount({ .name = "會員價", .markUse = 20 });
    const dbReference<DiscountUse> earlier = addUse(buyer, discount, now);
    const MemberState before = stateOf(buyer);

    const dbReference<PackageBuy> purchase
        = book(buyer, { .price = 800, .markRate = 2, .discount = discount });
    EXPECT_EQ(countOf<DiscountUse>(), 2);
    EXPECT_EQ(storedRecord(buyer).mark, before.mark + 1600);
    EXPECT_EQ(deletePackageBuy(purchase), "");
    mainDatabase.commit();

    const MemberState after = stateOf(buyer);
    EXPECT_EQ(after.mark, before.mark);
    EXPECT_EQ(after.halfYearMark, before.halfYearMark);
    EXPECT_EQ(allRecords<DiscountUse>().size(), 1u);
    EXPECT_TRUE(isStored(earlier));
    EXPECT_FALSE(isStored(purchase));
    // The last visit and the latest expiry are not restored.
    EXPECT_EQ(after.visitDate, now);
    EXPECT_NE(after.pbExpireDate, before.pbExpireDate);
}

TEST_F(PackageBuyBookkeeping, AnEditThatFailsAfterTheReversalLeavesTheFileAsBefore)
{
    const dbReference<Discount> discount = addDiscount({ .name = "八折" });
    const dbReference<PackageBuy> purchase = book(buyer, { .id = "1", .price = 1000, .discount = discount });
    const dbReference<PackageUse> use = addPackageUse(buyer, "1");
    const PackageBuy storedBefore = storedRecord(purchase);
    const MemberState before = stateOf(buyer);

    dialogs.warning(false);
    const PackageBuyReader failing = [&](PackageBuy& record) {
        reader(buyer, { .id = "9", .price = 10 })(record);
        throw ConversionError("abc");
    };
    EXPECT_FALSE(runAction(nullptr, [&] {
        changePackageBuy(purchase, "9", failing);
        mainDatabase.commit();
    }));

    EXPECT_EQ(stateOf(buyer), before);
    EXPECT_EQ(useNumber(use), "1");
    const PackageBuy storedAfter = storedRecord(purchase);
    EXPECT_EQ(storedAfter.price, storedBefore.price);
    EXPECT_EQ(storedAfter.discountUse, storedBefore.discountUse);
    EXPECT_TRUE(isStored(storedBefore.discountUse));
    EXPECT_EQ(countOf<DiscountUse>(), 1);
}

// A negative figure that reached the booking would take points away or shrink a balance the
// other way: the booking and the change stop before anything stays written.
TEST_F(PackageBuyBookkeeping, NegativeFiguresAreNeverBookedNorChangedTo)
{
    const dbReference<Discount> discount = addDiscount({ .name = "八折" });
    const dbReference<PackageBuy> purchase = book(buyer, { .id = "1", .price = 1000 });
    const PackageBuy storedBefore = storedRecord(purchase);
    const MemberState before = stateOf(buyer);
    const QString negativeFigure = "套票的金額, 分鐘和所得值分倍率不能是負數.";
    const std::pair<Purchase, QString> negatives[] = {
        { { .price = -1000 }, negativeFigure },
        { { .priceFree = -200 }, negativeFigure },
        { { .minute = -60 }, negativeFigure },
        { { .minuteFree = -60 }, negativeFigure },
        { { .markRate = -5 }, negativeFigure },
        { { .receive = -500 }, "收取或找贖金額錯誤." },
    };
    for (auto [negative, message] : negatives) {
        negative.id = "2";
        negative.discount = discount;
        dialogs.warning(false, message);
        EXPECT_FALSE(runAction(nullptr, [&] {
            bookPackageBuy(buyer, "2", reader(buyer, negative));
            mainDatabase.commit();
        }));
        negative.id = "1";
        dialogs.warning(false, message);
        EXPECT_FALSE(runAction(nullptr, [&] {
            changePackageBuy(purchase, "1", reader(buyer, negative));
            mainDatabase.commit();
        }));
    }
    EXPECT_EQ(stateOf(buyer), before);
    EXPECT_EQ(countOf<PackageBuy>(), 1);
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    const PackageBuy storedAfter = storedRecord(purchase);
    EXPECT_EQ(storedAfter.price, storedBefore.price);
    EXPECT_EQ(storedAfter.priceLeft, storedBefore.priceLeft);
    EXPECT_EQ(storedAfter.priceValue, storedBefore.priceValue);
}

// A balance past the money bound could never be shown or saved back unchanged.
TEST_F(PackageBuyBookkeeping, ANewBalancePastTheMoneyBoundIsNeverBooked)
{
    const MemberState before = stateOf(buyer);
    dialogs.warning(false, "剩餘金額錯誤.");
    EXPECT_FALSE(runAction(nullptr, [&] {
        bookPackageBuy(buyer, "1", reader(buyer, { .price = 99'999'999, .priceFree = 1000 }));
        mainDatabase.commit();
    }));
    EXPECT_EQ(countOf<PackageBuy>(), 0);
    EXPECT_EQ(stateOf(buyer), before);
    book(buyer, { .price = 99'998'999.99, .priceFree = 1000 });
    EXPECT_EQ(allRecords<PackageBuy>().front().priceLeft, amountHighest);
}

} // namespace
