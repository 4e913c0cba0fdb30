#include "PackageBuyFormTest.h"
#include "data/Numbers.h"
#include "members/TMemberListForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TServiceListForm.h"
#include "support/RecordBuilders.h"

namespace {

TEST_F(PackageBuyWindow, ProposesTheNextFreePackageNumberAndInvoice)
{
    struct Case {
        const char* name;
        std::vector<NewPurchase> purchases;
        QString id;
        QString invoice;
    };
    const dbDateTime earlier(now.stamp - 86400), later(now.stamp - 3600);
    const Case cases[] = {
        { "no purchases", {}, "1", "1" },
        { "newest B-12, 13 taken",
            { { chan, "13", earlier, 5 }, { chan, "B-12", later, 7 }, { lee, "14", earlier, 41 } }, "14",
            "42" },
        { "newest not a number", { { chan, "1", earlier, 1 }, { chan, "X", later, 2 } }, "2", "3" },
        { "number after the first dash", { { chan, "A-7-2", later, 0 } }, "1", "1" },
        { "another member's numbers", { { lee, "B-12", later, 9 } }, "1", "10" },
        { "newest at the highest whole number", { { chan, "2147483647", later, 2147483647 } }, "1", "1" },
        { "the highest taken after the newest",
            { { chan, "1", earlier, 3 }, { chan, "2147483647", earlier, 4 },
                { chan, "B-2147483646", later, 5 } },
            "2", "6" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const NewPurchase& p : c.purchases)
            addPurchase(p);
        TPackageBuyForm form(TakingsMode::newRecord);
        form.preparePackageBuy(chan);
        EXPECT_EQ(text(form, "id"), c.id);
        EXPECT_EQ(text(form, "invoiceNo"), c.invoice);
        EXPECT_EQ(text(form, "member"), "A001");
        EXPECT_EQ(text(form, "chinese"), "陳大文");
        dbCursor<PackageBuy> stored(dbCursorForUpdate);
        if (stored.select() > 0)
            stored.removeAllSelected();
        mainDatabase.commit();
    }
}

TEST_F(PackageBuyWindow, ACashPackageTakesTheFirstOfferOfItsPrice)
{
    addOffer(500, 50, 10, "送五十");
    addOffer(1000, 200, 30, "送二百");
    addOffer(1000, 300, 60, "送三百");
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    const dbDateTime designedExpiry = expiry(form);

    type(form, "price", "800");
    EXPECT_EQ(text(form, "priceFree"), "0");
    EXPECT_EQ(text(form, "priceLeft"), "800");
    EXPECT_EQ(text(form, "packageDescription"), "");
    EXPECT_EQ(expiry(form), designedExpiry) << "no offer leaves the expiry";

    type(form, "price", "1000");
    EXPECT_EQ(text(form, "priceFree"), "200");
    EXPECT_EQ(text(form, "priceLeft"), "1200");
    EXPECT_EQ(text(form, "packageDescription"), "送二百");
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");
    EXPECT_EQ(text(form, "receive"), "1000.00");
    EXPECT_EQ(text(form, "change"), "0");

    type(form, "price", "700");
    EXPECT_EQ(text(form, "packageDescription"), "送二百") << "kept without an offer";
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    child<TXiButton>(&form, "cancelButton")->click();
    EXPECT_EQ(text(form, "packageDescription"), "");
    EXPECT_EQ(text(form, "priceLeft"), "700");
}

TEST_F(PackageBuyWindow, ServiceTimesMakeAMinutesPackageWithItsOffer)
{
    const auto facial = records::category("面部");
    const auto body = records::category("身體");
    const auto hour = records::period("一小時");
    records::service(facial, hour, "F60", 60, 100);
    records::service(body, hour, "B30", 30, 250);
    Package offer;
    offer.count = 10;
    offer.countFree = 2;
    offer.day = 90;
    offer.description = "十送二";
    offer.services = { facial };
    insert(offer);
    for (const char* description : { "身體五送一", "身體五送二" }) {
        Package bodyOffer;
        bodyOffer.count = 5;
        bodyOffer.countFree = description == std::string("身體五送一") ? 1 : 2;
        bodyOffer.day = 30;
        bodyOffer.description = description;
        bodyOffer.services = { body };
        insert(bodyOffer);
    }
    mainDatabase.commit();

    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    dialogs.info("找不到服務編號.");
    type(form, "serviceId", "X1");
    EXPECT_FALSE(child<QWidget>(&form, "timePanel")->isVisible());

    type(form, "serviceId", "F60");
    EXPECT_EQ(text(form, "service"), "面部");
    EXPECT_EQ(text(form, "description"), "一小時 分鐘: 60 價格: 100.00");
    EXPECT_TRUE(box(form, "description")->isReadOnly());
    EXPECT_TRUE(child<QWidget>(&form, "timePanel")->isVisible());
    {
        // The only offer of the category and times is taken without showing the list.
        NoOtherModal none;
        child<TXiButton>(&form, "addItemButton")->click();
    }
    EXPECT_EQ(text(form, "price"), "1000");
    EXPECT_EQ(text(form, "minute"), "600");
    EXPECT_EQ(text(form, "minuteFree"), "120");
    EXPECT_EQ(text(form, "minuteLeft"), "720");
    EXPECT_EQ(text(form, "priceLeft"), "1000.00");
    EXPECT_EQ(text(form, "priceFree"), "0");
    EXPECT_EQ(text(form, "packageDescription"), "十送二");
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");
    EXPECT_EQ(text(form, "receive"), "1000.00");
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 8, 13, 23, 59, 59));
    EXPECT_TRUE(child<QWidget>(&form, "minutePanel")->isVisible());

    // No offer for 8 times: the offer is dropped, the expiry stays.
    type(form, "time", "8");
    EXPECT_EQ(text(form, "price"), "800");
    EXPECT_EQ(text(form, "minuteFree"), "0");
    EXPECT_EQ(text(form, "minuteLeft"), "480");
    EXPECT_EQ(text(form, "priceLeft"), "800");
    EXPECT_EQ(text(form, "packageDescription"), "");
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 8, 13, 23, 59, 59));

    dialogs.info("次數錯誤.");
    type(form, "time", "ten");
    EXPECT_EQ(text(form, "price"), "800") << "a wrong count changes nothing";

    // Two offers: the list is shown and the chosen one applies; Cancel drops the offer.
    auto pick = pickRow<TServiceListForm>(3, "B30");
    child<TXiButton>(&form, "selectServiceButton")->click();
    EXPECT_TRUE(pick->done);
    EXPECT_EQ(text(form, "serviceId"), "B30");
    EXPECT_EQ(text(form, "service"), "身體");
    box(form, "time")->setText("5");
    auto offers = pickRow<TPackageListForm>(5, "身體五送二");
    enter(form, "markRate");
    EXPECT_TRUE(offers->done);
    EXPECT_EQ(text(form, "price"), "1250");
    EXPECT_EQ(text(form, "minuteFree"), "60");
    EXPECT_EQ(text(form, "minuteLeft"), "210");
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    offers = pickRow<TPackageListForm>(5, "");
    child<TXiButton>(&form, "addItemButton")->click();
    EXPECT_TRUE(offers->done);
    EXPECT_EQ(text(form, "minuteFree"), "0");
    EXPECT_EQ(text(form, "minuteLeft"), "150");
    EXPECT_EQ(text(form, "packageDescription"), "");

    PackageBuy purchase;
    form.readPackageBuy(purchase);
    EXPECT_EQ(purchase.minute, 150);
    EXPECT_EQ(purchase.minuteLeft, 150);
    EXPECT_EQ(purchase.price, 1250);
    EXPECT_EQ(purchase.priceLeft, 1250);
    EXPECT_STREQ(purchase.description, "一小時 分鐘: 30 價格: 250.00");
}

TEST_F(PackageBuyWindow, OfferAndSharingPickers)
{
    addOffer(1000, 200, 30, "送二百");
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    {
        NoOtherModal none;
        child<TXiButton>(&form, "selectPackageButton")->click();
    }
    EXPECT_EQ(text(form, "price"), "1000");
    EXPECT_EQ(text(form, "priceLeft"), "1200");
    EXPECT_EQ(text(form, "packageDescription"), "送二百");
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");

    addOffer(500, 50, 10, "送五十");
    auto offers = pickRow<TPackageListForm>(5, "送五十");
    child<TXiButton>(&form, "selectPackageButton")->click();
    EXPECT_TRUE(offers->done);
    EXPECT_EQ(text(form, "price"), "500");
    EXPECT_EQ(text(form, "priceLeft"), "550");
    EXPECT_EQ(text(form, "receive"), "500.00");
    offers = pickRow<TPackageListForm>(5, "");
    child<TXiButton>(&form, "selectPackageButton")->click();
    EXPECT_TRUE(offers->done);
    EXPECT_EQ(text(form, "price"), "500") << "the price stays";
    EXPECT_EQ(text(form, "priceFree"), "50") << "the offer of that price still applies";

    child<QCheckBox>(&form, "isShare")->setChecked(true);
    auto members = pickRow<TMemberListForm>(1, "A002");
    child<TXiButton>(&form, "share2Button")->click();
    EXPECT_TRUE(members->done);
    EXPECT_EQ(text(form, "shareUser2"), "A002");
    members = pickRow<TMemberListForm>(1, "");
    child<TXiButton>(&form, "share2Button")->click();
    EXPECT_TRUE(members->done);
    EXPECT_EQ(text(form, "shareUser2"), "");
}

TEST_F(PackageBuyWindow, ExpiryRunsAYearFromThePurchaseDate)
{
    setCurrentTimeForTesting(makeDbDateTime(2024, 3, 1, 10).stamp);
    TPackageBuyForm form(TakingsMode::newRecord);
    EXPECT_EQ(expiry(form), makeDbDateTime(2025, 3, 1, 23, 59, 59));
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 3, 2));
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(expiry(form), makeDbDateTime(2025, 2, 28));
}

TEST_F(PackageBuyWindow, DiscountsApplyToThePriceBeforeAnyDiscount)
{
    addOffer(1000, 200, 30, "送二百");
    addDiscount({ .name = "八百", .fixedPrice = 800 });
    addDiscount({ .name = "減一百八折", .fixed = 100, .ratio = 20 });
    addDiscount({ .name = "大減價", .fixed = 2000 });
    const dbReference<Discount> once = addDiscount({ .name = "一次", .oneOnly = true, .fixedPrice = 900 });
    addUse(chan, once, makeDbDateTime(2024, 1, 5));
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");

    struct Step {
        QString discount; // "" cancels the picker
        QString shown, price, priceLeft, receive;
    };
    const Step steps[] = {
        { "八百", "八百", "800.00", "1000.00", "800.00" },
        { "減一百八折", "減一百八折", "720.00", "920.00", "720.00" },
        { "大減價", "大減價", "0", "200.00", "0" },
        { "", "", "1000", "1200", "1000.00" },
        { "減一百八折", "減一百八折", "720.00", "920.00", "720.00" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.discount.toStdString());
        chooseDiscount(form, s.discount);
        EXPECT_EQ(text(form, "discount"), s.shown);
        EXPECT_EQ(text(form, "price"), s.price);
        EXPECT_EQ(text(form, "totalAmount"), formatDecimals(parseRealText(s.price)));
        EXPECT_EQ(text(form, "priceLeft"), s.priceLeft);
        EXPECT_EQ(text(form, "receive"), s.receive);
    }

    dialogs.info("這優惠只可以享用一次, 這會員已經享用過, 不能再享用.");
    chooseDiscount(form, "一次");
    EXPECT_EQ(text(form, "discount"), "減一百八折");
    EXPECT_EQ(text(form, "price"), "720.00");

    // A price typed after a discount is the new price before any discount.
    type(form, "price", "500");
    chooseDiscount(form, "減一百八折");
    EXPECT_EQ(text(form, "price"), "320.00");
}

} // namespace
