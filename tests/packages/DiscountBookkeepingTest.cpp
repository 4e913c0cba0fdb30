/*
 * Checks the rules around discounts: when one is valid, when it may be deleted, how many points a
 * member's uses cost, and what deleting a use does to the records made with it. Discounts, uses
 * and sales refer to one another by database reference, so the tests store the records, call the
 * function and look at which records and links remain. Deleting a use asks a question for each
 * kind of linked record through a callback, which the tests answer from a prepared list. Either
 * all links are cleared and the use goes, or nothing changes.
 */
#include "PackagesTest.h"

#include "packages/DiscountUses.h"
#include "packages/Discounts.h"

#include <QSet>

namespace {

class DiscountBookkeeping : public PackagesTest { };

// Collects names into a set, because the order in which the query returns discounts is of no
// interest here.
QSet<QString> validNames(dbDateTime at)
{
    QSet<QString> names;
    dbCursor<Discount> discounts;
    if (discounts.select(validDiscountsAt(at)) > 0) {
        do
            names.insert(QString::fromUtf8(discounts->name));
        while (discounts.gotoNext());
    }
    return names;
}

// A discount is valid when start < now < end, so a limit that equals now makes it invalid. A stamp
// of 0 switches that limit off.
TEST_F(DiscountBookkeeping, ValidNowIsStrictAtBothEndsAndZeroIsNoLimit)
{
    const dbDateTime before(now.stamp - 1), after(now.stamp + 1);
    // 86400 is the number of seconds in a day.
    const dbDateTime dayAgo(now.stamp - 86400), dayOn(now.stamp + 86400);
    struct Case {
        const char* name;
        dbDateTime start, end;
        bool valid;
    };
    // The one-second cases sit right beside the limits: a start at now fails while one second
    // earlier passes, and an end at now fails while one second later passes.
    const Case cases[] = {
        { "no limits", dbDateTime(0), dbDateTime(0), true },
        { "starts now", now, dbDateTime(0), false },
        { "started a second ago", before, dbDateTime(0), true },
        { "ends now", dbDateTime(0), now, false },
        { "ends in a second", dayAgo, after, true },
        { "no end", dayAgo, dbDateTime(0), true },
        { "expired", makeDbDateTime(2023, 1, 1), dayAgo, false },
        { "not started", dayOn, dbDateTime(0), false },
    };
    // All discounts are stored together and queried once. The names identify the cases, so they
    // must differ.
    QSet<QString> expected;
    for (const Case& c : cases) {
        addDiscount({ .name = c.name, .startDate = c.start, .endDate = c.end });
        if (c.valid)
            expected.insert(c.name);
    }
    EXPECT_EQ(validNames(now), expected);
}

TEST_F(DiscountBookkeeping, DeleteIsRefusedWhileAnyRecordNamesTheDiscount)
{
    const QString refusal = "有會員享用這優惠, 不能刪除.";
    struct Case {
        const char* namedBy;
        std::function<void(dbReference<Discount>)> name;
    };
    // Each case names its discount from one kind of record alone, so leaving any of the four kinds
    // out of the check fails its own case.
    const Case cases[] = {
        { "a discount use",
            [](dbReference<Discount> d) {
                DiscountUse use;
                use.discount = d;
                insert(use);
            } },
        { "a package purchase",
            [](dbReference<Discount> d) {
                PackageBuy buy;
                buy.discount = d;
                insert(buy);
            } },
        { "an old single sale only",
            [](dbReference<Discount> d) {
                Sale sale;
                sale.discount = d;
                // The age of a sale does not matter: one from 2015 still blocks the delete.
                sale.transDate = makeDbDateTime(2015, 3, 1);
                insert(sale);
            } },
        { "a product sale only",
            [](dbReference<Discount> d) {
                ProductSale sale;
                sale.discount = d;
                insert(sale);
            } },
    };
    // Each case has a discount of its own, so the records of earlier cases cannot cause the
    // refusal.
    for (const Case& c : cases) {
        const dbReference<Discount> discount = addDiscount({ .name = c.namedBy });
        c.name(discount);
        mainDatabase.commit();
        EXPECT_EQ(deleteDiscount(discount), refusal) << c.namedBy;
        EXPECT_TRUE(isStored(discount)) << c.namedBy;
    }
    const dbReference<Discount> unused = addDiscount({ .name = "unused" });
    EXPECT_EQ(deleteDiscount(unused), QString());
    EXPECT_FALSE(isStored(unused));
    // The four refused discounts are still there, and the unused one is gone.
    EXPECT_EQ(countOf<Discount>(), 4);
}

TEST_F(DiscountBookkeeping, MarkUseSumsTheMembersUsesThatHaveADiscount)
{
    const dbReference<Member> chan = addMember("A001", "陳大文", 100);
    const dbReference<Member> lee = addMember("A002", "李小明");
    const dbReference<Discount> big = addDiscount({ .name = "big", .markUse = 30 });
    const dbReference<Discount> small = addDiscount({ .name = "small", .markUse = 12.5 });
    addUse(chan, big, now);
    addUse(chan, small, now);
    // An old use costs as much as a new one, and using the same discount twice costs twice: 30 +
    // 12.5 + 12.5 = 55 for this member.
    addUse(chan, small, makeDbDateTime(2016, 2, 1));
    addUse(chan, dbReference<Discount>(), now, "free text costs nothing");
    addUse(lee, big, now);
    // A use without a member is charged to nobody.
    addUse(dbReference<Member>(), big, now);

    EXPECT_DOUBLE_EQ(memberMarkUse(chan), 55);
    EXPECT_DOUBLE_EQ(memberMarkUse(lee), 30);
    EXPECT_DOUBLE_EQ(memberMarkUse(addMember("A003", "張三")), 0);
}

TEST_F(DiscountBookkeeping, OneUseTestCountsEveryUseOfThatMemberAndDiscount)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Member> lee = addMember("A002", "李小明");
    const dbReference<Discount> once = addDiscount({ .name = "once", .oneOnly = true });
    const dbReference<Discount> other = addDiscount({ .name = "other" });
    // A use from 2010 still counts, as the test has no time limit. The two checks that follow
    // change first the discount and then the member, to show that both must match.
    addUse(chan, once, makeDbDateTime(2010, 1, 1));
    EXPECT_TRUE(memberHasUsedDiscount(chan, once));
    EXPECT_FALSE(memberHasUsedDiscount(chan, other));
    EXPECT_FALSE(memberHasUsedDiscount(lee, once));
}

// A discount use made with a purchase, a single sale and a product sale, each with a discounted price.
struct LinkedUse {
    // The purchase and sale references stay null for the kinds that makeUse was not asked to
    // create.
    dbReference<DiscountUse> use;
    dbReference<Discount> discount;
    dbReference<PackageBuy> purchase;
    dbReference<Sale> sale;
    dbReference<ProductSale> productSale;
};

class DeleteDiscountUse : public PackagesTest {
protected:
    // Stores a new discount, member and use, plus the linked records asked for, and commits them.
    // The prices are plain amounts that a delete must leave as they are.
    LinkedUse makeUse(bool purchase, bool sale, bool productSale)
    {
        LinkedUse made;
        made.discount = addDiscount({ .name = "九折", .ratio = 10 });
        made.use = addUse(addMember("A001", "陳大文"), made.discount, now);
        if (purchase) {
            PackageBuy buy;
            buy.discount = made.discount;
            buy.discountUse = made.use;
            buy.price = 900;
            made.purchase = insert(buy);
        }
        if (sale) {
            Sale single;
            single.discount = made.discount;
            single.discountUse = made.use;
            single.price = 450;
            made.sale = insert(single);
        }
        if (productSale) {
            ProductSale products;
            products.discount = made.discount;
            products.discountUse = made.use;
            products.price = 180;
            made.productSale = insert(products);
        }
        mainDatabase.commit();
        return made;
    }

    // Runs the delete answering `answers` in turn; the questions asked are kept in `asked`.
    bool runDelete(const LinkedUse& made, QList<bool> answers)
    {
        // Returns what the delete returned. The answers are taken from the front, one per
        // question, and a question beyond the list is answered no, so an unexpected one cannot
        // delete anything by accident.
        const bool removed = deleteDiscountUse(made.use, [&](const QString& question) {
            asked << question;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        // Answers left over mean that the delete stopped asking too early.
        EXPECT_TRUE(answers.isEmpty()) << "questions not asked";
        return removed;
    }

    QStringList asked;
};

const QString purchaseQuestion = "這記錄是 '購買套票' 的優惠, 刪除嗎?";
const QString saleQuestion = "這記錄是 '單次消費' 的優惠, 刪除嗎?";
const QString productSaleQuestion = "這記錄是 '銷售貨品' 的優惠, 刪除嗎?";

TEST_F(DeleteDiscountUse, AUseNothingPointsToGoesWithoutAQuestion)
{
    const LinkedUse made = makeUse(false, false, false);
    EXPECT_TRUE(runDelete(made, {}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(isStored(made.use));
    EXPECT_TRUE(isStored(made.discount));
}

// A yes clears the link to the use and nothing else: the record still names its discount and keeps
// the reduced price, since the sale did take place at that price.
TEST_F(DeleteDiscountUse, YesUnlinksEachRecordWhichKeepsItsPriceAndDiscount)
{
    const LinkedUse made = makeUse(true, true, true);
    EXPECT_TRUE(runDelete(made, { true, true, true }));
    // The order is part of the check: purchase, single sale, product sale.
    EXPECT_EQ(asked, (QStringList { purchaseQuestion, saleQuestion, productSaleQuestion }));
    EXPECT_FALSE(isStored(made.use));
    const PackageBuy buy = storedRecord(made.purchase);
    EXPECT_TRUE(buy.discountUse.isNull());
    EXPECT_EQ(buy.discount, made.discount);
    EXPECT_DOUBLE_EQ(buy.price, 900);
    const Sale sale = storedRecord(made.sale);
    EXPECT_TRUE(sale.discountUse.isNull());
    EXPECT_EQ(sale.discount, made.discount);
    EXPECT_DOUBLE_EQ(sale.price, 450);
    const ProductSale productSale = storedRecord(made.productSale);
    EXPECT_TRUE(productSale.discountUse.isNull());
    EXPECT_EQ(productSale.discount, made.discount);
    EXPECT_DOUBLE_EQ(productSale.price, 180);
}

// With one kind of record linked, just the question for that kind may come, and its answer alone
// decides.
TEST_F(DeleteDiscountUse, EachLinkAloneIsAskedAboutAndANoKeepsIt)
{
    struct Case {
        const char* what;
        bool purchase, sale, productSale;
        QString question;
    };
    const Case cases[] = {
        { "package purchase", true, false, false, purchaseQuestion },
        { "single sale", false, true, false, saleQuestion },
        { "product sale", false, false, true, productSaleQuestion },
    };
    for (const Case& c : cases) {
        // A no comes first and a yes second, each on a newly made use, so neither answer depends
        // on what the other left behind.
        for (bool yes : { false, true }) {
            // runDelete appends to asked, so the questions of the round before must go first.
            asked.clear();
            const LinkedUse made = makeUse(c.purchase, c.sale, c.productSale);
            EXPECT_EQ(runDelete(made, { yes }), yes) << c.what;
            EXPECT_EQ(asked, QStringList { c.question }) << c.what;
            EXPECT_EQ(isStored(made.use), !yes) << c.what;
            // Reads the link from the one record that this case created, as the other two
            // references are null.
            const dbReference<DiscountUse> link = c.purchase ? storedRecord(made.purchase).discountUse
                : c.sale                                     ? storedRecord(made.sale).discountUse
                                                             : storedRecord(made.productSale).discountUse;
            EXPECT_EQ(link, yes ? dbReference<DiscountUse>() : made.use) << c.what;
            mainDatabase.commit();
        }
    }
}

TEST_F(DeleteDiscountUse, ANoToALaterQuestionLeavesEveryEarlierLinkInPlace)
{
    const LinkedUse made = makeUse(true, true, true);
    // The first two answers are yes, so clearing each link as soon as its question was answered
    // would already have changed the purchase and the sale when the no arrives.
    EXPECT_FALSE(runDelete(made, { true, true, false }));
    EXPECT_EQ(asked.size(), 3);
    EXPECT_TRUE(isStored(made.use));
    // Read without a rollback in between, so a link that was cleared and merely not committed
    // would show up here.
    EXPECT_EQ(storedRecord(made.purchase).discountUse, made.use) << "not cleared in the open transaction";
    EXPECT_EQ(storedRecord(made.sale).discountUse, made.use);
    EXPECT_EQ(storedRecord(made.productSale).discountUse, made.use);
}

} // namespace
