#include "PackageUseFormTest.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/TypedNumbers.h"
#include "packages/PackageUseReceipt.h"
#include "packages/PackageUses.h"
#include "support/DecimalPlaces.h"

namespace {

class StoredUseWindow : public PackageUseWindow {
protected:
    dbReference<PackageUse> addUse(
        const std::string& id, dbReference<Service> service, dbDateTime when, double price, int minute)
    {
        const dbReference<PackageUse> ref = records::packageUse({ .member = chan,
            .id = id.c_str(),
            .service = service,
            .transDate = when,
            .price = price,
            .priceValue = price,
            .minute = minute });
        mainDatabase.commit();
        return ref;
    }

    // Opens the stored use, lets `change` act on the window, saves and books the edit.
    void edit(dbReference<PackageUse> use, const std::function<void(TPackageUseForm&)>& change = {})
    {
        TPackageUseForm form;
        dbCursor<PackageUse> shown; // keeps the shown record's texts alive
        form.showPackageUse(*shown.at(use));
        ui::showWindow(&form);
        if (change)
            change(form);
        trigger(form, "saveAction");
        ASSERT_EQ(form.result(), mrOk);
        ASSERT_EQ(editPackageUse(use, [&form](PackageUse& record) { form.readPackageUse(record); }), "");
        mainDatabase.commit();
    }
};

TEST_F(StoredUseWindow, AnEditedUseKeepsItsDayWhenItsMinutesAreEntered)
{
    struct Case {
        std::string id;
        dbReference<Service> bound;
    };
    const Case cases[] = { { "1", hour }, { "2", {} } }; // bound to its service, or for any
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        buy({ .member = chan, .id = c.id, .service = c.bound });
        const dbReference<PackageUse> use = addUse(c.id, hour, makeDbDateTime(2024, 12, 10, 15, 0), 300, 30);
        setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 11, 0).stamp);
        edit(use, [](TPackageUseForm& form) {
            type(form, "minute", "60");
            EXPECT_EQ(text(form, "transTime"), "10:00");
            EXPECT_EQ(form.receiptTexts()->transDate.date(), QDate(2024, 12, 10)) << "the receipt's day";
        });
        EXPECT_EQ(storedRecord(use).transDate, makeDbDateTime(2024, 12, 10, 10, 0));
        setCurrentTimeForTesting(now.stamp);
    }
}

TEST_F(PackageUseWindow, ANewUseKeepsThePickedDayUnlessItStartsBeforeMidnight)
{
    buy({ .member = chan, .service = hour });
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 11, 0).stamp);
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    auto* day = child<TDatePicker>(&form, "transDate");
    day->setDate(QDate(2024, 12, 14));
    type(form, "minute", "30");
    EXPECT_EQ(day->date(), QDate(2024, 12, 14));
    EXPECT_EQ(text(form, "transTime"), "10:30");
    type(form, "minute", "700");
    EXPECT_EQ(day->date(), QDate(2024, 12, 13));
    EXPECT_EQ(text(form, "transTime"), "23:20");
}

// A stored use opens and saves unchanged whatever the decimals, its amount a fraction of a cent
// or the whole of a balance rounded to the cent.
TEST_F(StoredUseWindow, AStoredUseOpensAndSavesUnchangedUnderEveryDecimals)
{
    struct Case {
        const char* name;
        double bought, left, used;
    };
    const Case cases[] = {
        { "a balance of 99.995 used in full", 99.995, 0, 99.995 },
        { "the rounded balance used", 99.995, 99.995 - 100, 100 },
        { "a fraction of a cent", 1000, 1000 - 0.00001, 0.00001 },
    };
    int number = 0;
    underEveryDecimals([&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string id = std::to_string(++number);
            const dbReference<PackageBuy> purchase
                = buy({ .member = chan, .id = id, .price = c.bought, .priceLeft = c.left });
            const dbReference<PackageUse> use = addUse(id, {}, now, c.used, 0);
            edit(use, [](TPackageUseForm& form) {
                EXPECT_TRUE(typedAmount(text(form, "price"))) << text(form, "price").toStdString();
            });
            EXPECT_EQ(storedRecord(use).price, c.used);
            EXPECT_EQ(storedRecord(use).priceValue, c.used);
            EXPECT_EQ(storedRecord(purchase).priceLeft, c.left);
            EXPECT_EQ(storedRecord(purchase).priceValue, c.bought);
        }
    });
}

TEST_F(PackageUseWindow, AServicePriceIsProposedAsAPlainAmount)
{
    records::service(records::category("面部"), records::period("一般"), "F0", 60, 0.00001);
    buy({ .member = chan });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    type(form, "serviceId", "F0");
    EXPECT_EQ(text(form, "price"), "0");
    trigger(form, "saveAction");
    EXPECT_EQ(form.result(), mrOk);
}

} // namespace
