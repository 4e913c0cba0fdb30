#include "PackagesTest.h"

#include "packages/PackageBuys.h"
#include "packages/PackageUses.h"
#include "support/RecordBuilders.h"
#include "support/StoredRecords.h"
#include "ui/ActionGuard.h"

#include <random>
#include <vector>

namespace {

// A purchase as the purchase booking leaves it, or with balances already lowered.
struct Bought {
    std::string id = "1";
    double price = 1000;
    double priceFree = 0;
    int minute = 0; // 0: a cash package
    dbReference<Service> service = {};
    double priceLeft = -1; // -1: price + priceFree
    int minuteLeft = -1; // -1: minute
    double priceValue = -1; // -1: the paid value of a new purchase
};

// What the use window reads into a use.
struct Used {
    double price = 0;
    int minute = 0;
    dbReference<Service> service = {};
    const char* remark = "";
};

// The balances of a purchase.
struct Balances {
    double priceLeft;
    double priceValue;
    int minuteLeft;
    bool operator==(const Balances&) const = default;
};

void PrintTo(const Balances& b, std::ostream* out)
{
    *out << "{priceLeft " << b.priceLeft << ", priceValue " << b.priceValue << ", minuteLeft " << b.minuteLeft
         << "}";
}

class PackageUseBookkeeping : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        owner = addMember("A001", "陳大文");
        facial = records::service(records::category("面部"), records::period("一般"), "F60", 60, 600);
        mainDatabase.commit();
    }

    dbReference<PackageBuy> buy(const Bought& b)
    {
        PackageBuy purchase;
        purchase.member = owner;
        purchase.transDate = now;
        purchase.id = b.id.c_str();
        purchase.price = b.price;
        purchase.priceFree = b.priceFree;
        purchase.minute = int2(b.minute);
        purchase.service = b.service;
        purchase.priceLeft = b.priceLeft >= 0 ? b.priceLeft : b.price + b.priceFree;
        purchase.minuteLeft = int2(b.minuteLeft >= 0 ? b.minuteLeft : b.minute);
        purchase.priceValue = b.priceValue >= 0 ? b.priceValue : b.price;
        purchase.expireDate = dbDateTime(now.stamp + 365 * 86400);
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    void fill(PackageUse& use, dbReference<PackageBuy> purchase, const Used& u)
    {
        ids.push_back(fetchId(purchase));
        use.member = owner;
        use.transDate = now;
        use.id = ids.back().c_str();
        use.price = u.price;
        use.minute = int2(u.minute);
        use.service = u.service;
        use.remark = u.remark;
    }

    dbReference<PackageUse> book(dbReference<PackageBuy> purchase, const Used& u)
    {
        PackageUse use;
        fill(use, purchase, u);
        const dbReference<PackageUse> booked = bookPackageUse(purchase, use);
        mainDatabase.commit();
        return booked;
    }

    // An edit as the use window makes it: the stored use's own purchase, the new figures.
    QString edit(dbReference<PackageUse> use, const Used& u)
    {
        const dbReference<PackageBuy> purchase = purchaseOfUse(owner, fetchId(use).c_str());
        const QString refusal = editPackageUse(use, [&](PackageUse& record) { fill(record, purchase, u); });
        if (refusal.isEmpty())
            mainDatabase.commit();
        else
            mainDatabase.rollback();
        return refusal;
    }

    QString remove(dbReference<PackageUse> use)
    {
        const QString refusal = deletePackageUse(use);
        mainDatabase.commit();
        return refusal;
    }

    template <class T> static std::string fetchId(dbReference<T> ref)
    {
        dbCursor<T> cursor;
        return cursor.at(ref) ? std::string(cursor->id) : std::string();
    }

    static Balances balances(dbReference<PackageBuy> purchase)
    {
        const PackageBuy p = storedRecord(purchase);
        return { p.priceLeft, p.priceValue, p.minuteLeft };
    }

    dbReference<Member> owner;
    dbReference<Service> facial;
    std::vector<std::string> ids {}; // keeps the read package numbers alive until written
};

TEST_F(PackageUseBookkeeping, UsesRealiseThePaidValueBeforeTheFreeAmount)
{
    struct Step {
        double price;
        double useValue;
        Balances after;
    };
    const dbReference<PackageBuy> cash = buy({ .price = 1000, .priceFree = 200 });
    const Step steps[] = {
        { 300, 300, { 900, 700, 0 } },
        { 700, 700, { 200, 0, 0 } },
        { 200, 0, { 0, 0, 0 } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.price);
        const dbReference<PackageUse> use = book(cash, { .price = s.price });
        EXPECT_EQ(storedRecord(use).priceValue, s.useValue);
        EXPECT_EQ(balances(cash), s.after);
    }

    const dbReference<PackageBuy> exact = buy({ .id = "2", .price = 500, .priceValue = 500 });
    EXPECT_EQ(storedRecord(book(exact, { .price = 500 })).priceValue, 500) << "the whole paid value left";
    EXPECT_EQ(balances(exact), (Balances { 0, 0, 0 }));
}

// Once a cash package's free part is in use its balance is below its free amount; the paid value
// stays at 0 then, and no use realises less than nothing, whatever an earlier edit left stored.
TEST_F(PackageUseBookkeeping, NoPaidOrRealisedValueFallsBelow0)
{
    const dbReference<PackageBuy> cash = buy({ .price = 1000, .priceFree = 200 });
    EXPECT_EQ(storedRecord(book(cash, { .price = 1100 })).priceValue, 1000);
    ASSERT_EQ(changePackageBuy(cash, "1", [](PackageBuy& purchase) { purchase.remark = "只改備註"; }), "");
    mainDatabase.commit();
    EXPECT_EQ(balances(cash), (Balances { 100, 0, 0 })) << "the edit's cap";
    EXPECT_EQ(storedRecord(book(cash, { .price = 50 })).priceValue, 0);

    // A paid value of -100, as that edit used to leave it.
    const dbReference<PackageBuy> older
        = buy({ .id = "2", .price = 1000, .priceFree = 200, .priceLeft = 300 });
    auto storeValueBelow0 = [older] {
        dbCursor<PackageBuy> purchase(dbCursorForUpdate);
        purchase.at(older)->priceValue = -100;
        purchase.update();
        mainDatabase.commit();
    };
    storeValueBelow0();
    const dbReference<PackageUse> use = book(older, { .price = 100 });
    EXPECT_EQ(storedRecord(use).priceValue, 0);
    EXPECT_EQ(balances(older), (Balances { 200, 0, 0 }));
    storeValueBelow0();
    ASSERT_EQ(edit(use, { .price = 150 }), "");
    EXPECT_EQ(storedRecord(use).priceValue, 0) << "a raised amount realises nothing either";
    EXPECT_EQ(balances(older), (Balances { 150, 0, 0 }));
}

TEST_F(PackageUseBookkeeping, BookingStoresTheUseAndMarksTheOwnersVisit)
{
    const dbReference<PackageBuy> minutes = buy({ .minute = 10, .service = facial });
    setCurrentTimeForTesting(now.stamp + 600);
    const dbReference<PackageUse> use = book(minutes, { .price = 100, .minute = 1, .service = facial });
    EXPECT_EQ(balances(minutes), (Balances { 900, 900, 9 }));
    const PackageUse stored = storedRecord(use);
    EXPECT_EQ(stored.member, owner);
    EXPECT_EQ(fetchId(use), "1");
    EXPECT_EQ(stored.price, 100);
    EXPECT_EQ(stored.minute, 1);
    EXPECT_EQ(storedRecord(owner).visitDate, dbDateTime(now.stamp + 600));
    EXPECT_EQ(storedRecord(owner).mark, 0) << "a use earns no points";
}

TEST_F(PackageUseBookkeeping, TheFirstUseWithAServiceBindsAMinutesPackageForAnyService)
{
    const dbReference<PackageBuy> minutes = buy({ .minute = 600 });
    book(minutes, { .price = 100, .minute = 60 });
    EXPECT_TRUE(storedRecord(minutes).service.isNull()) << "a use without a service leaves it unbound";
    book(minutes, { .price = 100, .minute = 60, .service = facial });
    EXPECT_EQ(storedRecord(minutes).service, facial);

    const dbReference<PackageBuy> cash = buy({ .id = "2" });
    book(cash, { .price = 100, .service = facial });
    EXPECT_TRUE(storedRecord(cash).service.isNull()) << "a cash package is never bound";

    const dbReference<PackageBuy> other = buy({ .id = "3", .minute = 600 });
    const dbReference<PackageUse> use = book(other, { .price = 100, .minute = 60 });
    ASSERT_EQ(edit(use, { .price = 100, .minute = 60, .service = facial }), "");
    EXPECT_EQ(storedRecord(other).service, facial) << "an edit that names a service binds too";
}

TEST_F(PackageUseBookkeeping, ACashPackageKeepsItsMinutesLeft)
{
    const dbReference<PackageBuy> cash = buy({ .minuteLeft = 5 });
    const dbReference<PackageUse> use = book(cash, { .price = 300, .minute = 30 });
    EXPECT_EQ(balances(cash), (Balances { 700, 700, 5 }));
    ASSERT_EQ(edit(use, { .price = 300, .minute = 90 }), "");
    EXPECT_EQ(balances(cash).minuteLeft, 5);
    ASSERT_EQ(remove(use), "");
    EXPECT_EQ(balances(cash), (Balances { 1000, 1000, 5 }));
}

TEST_F(PackageUseBookkeeping, AnEditMovesTheRealisedValueWithTheAmount)
{
    const dbReference<PackageBuy> cash = buy({ .priceLeft = 1000, .priceValue = 100 });
    PackageUse stored;
    fill(stored, cash, { .price = 300 });
    stored.priceValue = 300;
    const dbReference<PackageUse> use = insert(stored);
    mainDatabase.commit();

    ASSERT_EQ(edit(use, { .price = 500 }), "");
    EXPECT_EQ(balances(cash), (Balances { 800, 0, 0 }));
    EXPECT_EQ(storedRecord(use).priceValue, 400);
    ASSERT_EQ(edit(use, { .price = 300 }), "");
    EXPECT_EQ(balances(cash), (Balances { 1000, 100, 0 }));
    EXPECT_EQ(storedRecord(use).priceValue, 300);
    ASSERT_EQ(edit(use, { .price = 350 }), "");
    EXPECT_EQ(balances(cash), (Balances { 950, 50, 0 })) << "more paid value than the raise";
    EXPECT_EQ(storedRecord(use).priceValue, 350);
}

TEST_F(PackageUseBookkeeping, ARefusedEditWritesNothing)
{
    struct Case {
        const char* name;
        Used edited;
        const char* refusal;
    };
    const Case cases[] = {
        { "minutes beyond those left", { .price = 100, .minute = 4, .service = facial, .remark = "x" },
            "使用分鐘錯誤, 無法更改." },
        { "amount beyond the amount left", { .price = 300.01, .minute = 1, .service = facial, .remark = "x" },
            "金額錯誤, 無法更改." },
        { "negative amount", { .price = -50, .minute = 1, .service = facial }, "金額和分鐘不能負數." },
        { "negative minutes", { .price = 100, .minute = -1, .service = facial }, "金額和分鐘不能負數." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dbReference<PackageBuy> minutes
            = buy({ .id = c.name, .minute = 10, .service = facial, .priceLeft = 200, .minuteLeft = 2 });
        const dbReference<PackageUse> use = book(minutes, { .price = 100, .minute = 1, .service = facial });
        const Balances before = balances(minutes);
        const PackageUse stored = storedRecord(use);
        EXPECT_EQ(edit(use, c.edited), c.refusal);
        EXPECT_EQ(balances(minutes), before);
        const PackageUse after = storedRecord(use);
        EXPECT_EQ(after.price, stored.price);
        EXPECT_EQ(after.minute, stored.minute);
        EXPECT_EQ(after.priceValue, stored.priceValue);
    }
}

// A negative use would raise the purchase's balances: it is refused before anything is written.
TEST_F(PackageUseBookkeeping, ANegativeUseIsNotBooked)
{
    const dbReference<PackageBuy> minutes = buy({ .minute = 10, .service = facial });
    const Balances before = balances(minutes);
    for (const Used& negative :
        { Used { .price = -100, .minute = 1 }, Used { .price = 100, .minute = -1 } }) {
        PackageUse use;
        fill(use, minutes, negative);
        EXPECT_THROW(bookPackageUse(minutes, use), dbException);
        mainDatabase.rollback();
        EXPECT_EQ(balances(minutes), before);
    }
    EXPECT_EQ(countOf<PackageUse>(), 0);
}

TEST_F(PackageUseBookkeeping, AnEditOfOtherFieldsKeepsTheBalances)
{
    const dbReference<PackageBuy> cash = buy({ .priceValue = 400 });
    const dbReference<PackageUse> use = book(cash, { .price = 300 });
    const Balances before = balances(cash);
    ASSERT_EQ(edit(use, { .price = 300, .remark = "改了" }), "");
    EXPECT_EQ(balances(cash), before);
    ASSERT_EQ(edit(use, { .price = 300.0000001 }), "") << "within the tolerance of the decimals";
    EXPECT_EQ(balances(cash), before);
    EXPECT_EQ(storedRecord(use).priceValue, 300);
}

TEST_F(PackageUseBookkeeping, AUseWhosePurchaseIsGoneIsNotDeleted)
{
    const dbReference<PackageBuy> cash = buy({});
    const dbReference<PackageUse> use = book(cash, { .price = 300 });
    {
        dbCursor<PackageBuy> purchase(dbCursorForUpdate);
        purchase.at(cash);
        purchase.remove();
        mainDatabase.commit();
    }
    EXPECT_EQ(remove(use), "不能刪除.");
    EXPECT_EQ(countOf<PackageUse>(), 1);
}

// A record removed meanwhile (by another window) stops the booking with a Chinese message and
// writes nothing.
TEST_F(PackageUseBookkeeping, ARecordRemovedMeanwhileIsToldInChinese)
{
    const dbReference<PackageBuy> cash = buy({});
    const dbReference<PackageUse> use = book(cash, { .price = 300 });
    const dbReference<PackageBuy> removedPurchase(cash.getOid() + 100);
    struct Case {
        const char* what;
        std::function<void()> booking;
        QString told;
    };
    const Case cases[] = {
        { "a use of a purchase removed",
            [&] {
                PackageUse added;
                fill(added, cash, { .price = 100 });
                bookPackageUse(removedPurchase, added);
            },
            "這套票購買已不存在." },
        { "an edit of a use removed",
            [&] { editPackageUse(dbReference<PackageUse>(use.getOid() + 100), [](PackageUse&) {}); },
            "這套票使用已不存在." },
        { "a change of a purchase removed",
            [&] { changePackageBuy(removedPurchase, QStringLiteral("1"), [](PackageBuy&) {}); },
            "這套票購買已不存在." },
    };
    const Balances before = balances(cash);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.warning(false, c.told);
        EXPECT_FALSE(runAction(nullptr, c.booking));
        EXPECT_FALSE(mainDatabase.inTransaction()) << "rolled back";
        EXPECT_EQ(countOf<PackageUse>(), 1);
        EXPECT_EQ(balances(cash), before);
    }
}

// Any sequence of bookings, edits and deletes keeps the purchase's balances equal to those at
// purchase less what its uses hold; deleting every use gives the purchase back exactly.
TEST_F(PackageUseBookkeeping, TheBalancesAlwaysAddUpToThoseAtPurchase)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 20; ++round) {
        const bool minutesPackage = round % 2 == 0;
        const Bought bought { .id = "P" + std::to_string(round),
            .price = 1000,
            .priceFree = double(random() % 5) * 100,
            .minute = minutesPackage ? 20 : 0,
            .minuteLeft = minutesPackage ? 25 : 3 };
        const dbReference<PackageBuy> purchase = buy(bought);
        const Balances atPurchase = balances(purchase);
        std::vector<dbReference<PackageUse>> uses;

        for (int step = 0; step < 30; ++step) {
            // Amounts in halves stay exact in binary, so the sums compare exactly.
            const Used used { .price = double(random() % 600) / 2, .minute = int(random() % 6) };
            const int action = int(random() % 3);
            if (action == 0 || uses.empty()) {
                uses.push_back(book(purchase, used));
            } else if (action == 1) {
                edit(uses[random() % uses.size()], used);
            } else {
                const auto chosen = uses.begin() + long(random() % uses.size());
                ASSERT_EQ(remove(*chosen), "");
                uses.erase(chosen);
            }

            Balances sum = balances(purchase);
            for (dbReference<PackageUse> use : uses) {
                const PackageUse u = storedRecord(use);
                sum.priceLeft += u.price;
                sum.priceValue += u.priceValue;
                if (minutesPackage)
                    sum.minuteLeft += u.minute;
            }
            ASSERT_EQ(sum, atPurchase) << "round " << round << " step " << step;
        }
        for (dbReference<PackageUse> use : uses)
            ASSERT_EQ(remove(use), "");
        EXPECT_EQ(balances(purchase), atPurchase);
    }
}

} // namespace
