#include "PackageBuyFormTest.h"
#include "controls/ModalResult.h"
#include "data/TypedNumbers.h"
#include "packages/PackageBuys.h"
#include "support/DecimalPlaces.h"
#include "support/RecordBuilders.h"

namespace {

// A stored purchase opens and saves unchanged whatever the decimals: each box shows a plain number
// it takes, and each figure comes back whole, a fraction of a cent and the money bound included.
TEST_F(PackageBuyWindow, AStoredPurchaseOpensAndSavesUnchangedUnderEveryDecimals)
{
    const dbReference<Payment> cash = records::payment("現金");
    struct Case {
        const char* name;
        double price, priceFree, priceLeft, priceValue, receive;
    };
    const Case cases[] = {
        { "used in full", 99.995, 0, 99.995 - 100, 0, 100 },
        { "fractions of a cent", 0.00001, 0.00001, 0.00002, 0.00001, 0.00001 },
        { "at the bound", amountHighest, 0, amountHighest, amountHighest, amountHighest },
        { "half a dollar", 99.5, 0.5, 100, 99.5, 100 },
    };
    int number = 0;
    underEveryDecimals([&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string id = std::to_string(++number);
            const dbReference<PackageBuy> ref = records::packageBuy({ .member = chan,
                .id = id.c_str(),
                .description = "現金套票",
                .price = c.price,
                .priceFree = c.priceFree,
                .priceLeft = c.priceLeft,
                .priceValue = c.priceValue,
                .receive = c.receive,
                .payment = cash });
            mainDatabase.commit();

            TPackageBuyForm form(TakingsMode::change);
            form.showPackageBuy(*dbCursor<PackageBuy>().at(ref));
            ui::showWindow(&form);
            for (const char* name : { "price", "priceFree", "priceLeft", "totalAmount", "receive", "change" })
                EXPECT_TRUE(typedAmount(text(form, name)))
                    << name << " shows " << text(form, name).toStdString();
            trigger(form, "saveAction");
            ASSERT_EQ(form.result(), mrOk);
            ASSERT_EQ(changePackageBuy(
                          ref, form.packageNumber(), [&form](PackageBuy& p) { form.readPackageBuy(p); }),
                "");
            mainDatabase.commit();
            const PackageBuy saved = storedRecord(ref);
            EXPECT_EQ(saved.price, c.price);
            EXPECT_EQ(saved.priceFree, c.priceFree);
            EXPECT_EQ(saved.priceLeft, c.priceLeft);
            EXPECT_EQ(saved.receive, c.receive);
        }
    });
}

// The figures the window works out from a service or an offer are plain texts the boxes take.
TEST_F(PackageBuyWindow, WorkedOutFiguresArePlainAmountsWithinTheBound)
{
    records::service(records::category("面部"), records::period("一小時"), "F1", 60, 0.00001);
    TPackageBuyForm minutes(TakingsMode::newRecord);
    minutes.preparePackageBuy(chan);
    ui::showWindow(&minutes);
    type(minutes, "serviceId", "F1");
    type(minutes, "time", "3");
    EXPECT_EQ(text(minutes, "price"), "0");
    trigger(minutes, "saveAction");
    EXPECT_EQ(minutes.result(), mrOk);

    // An offer whose free amount would take the balance past the bound is not taken.
    addOffer(99'999'999, 1000, 30, "送一千");
    TPackageBuyForm cash(TakingsMode::newRecord);
    cash.preparePackageBuy(chan);
    ui::showWindow(&cash);
    dialogs.info("金額錯誤.");
    type(cash, "price", "99999999");
    EXPECT_EQ(text(cash, "packageDescription"), "");
    EXPECT_EQ(text(cash, "totalAmount"), "0");
    // Nor a free amount typed past it.
    type(cash, "price", "99999000");
    box(cash, "priceFree")->setText("1000.01");
    dialogs.info("贈送金額錯誤.");
    trigger(cash, "saveAction");
    EXPECT_EQ(cash.result(), 0);
    box(cash, "priceFree")->setText("999.99");
    trigger(cash, "saveAction");
    EXPECT_EQ(cash.result(), mrOk);
}

} // namespace
