#include "PackageUseFormTest.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/TypedNumbers.h"
#include "packages/PackageUseReceipt.h"
#include "packages/PackageUses.h"
#include "support/DecimalPlaces.h"

#include <optional>
#include <vector>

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

// A new use starts its minutes before now on the calendar, however long its window has been open:
// one opened before midnight and finished after it is dated, and printed, by the clock.
TEST_F(PackageUseWindow, ANewUseStartsItsMinutesBeforeNowWhenTheWindowOpenedBeforeMidnight)
{
    buy({ .member = chan, .service = hour });
    struct Case {
        const char* name;
        dbDateTime opened, finished;
        const char* minutes;
        dbDateTime start;
    };
    const Case cases[] = {
        { "an hour begun before midnight", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 10), "60", makeDbDateTime(2024, 12, 17, 23, 10) },
        { "five minutes after midnight", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 10), "5", makeDbDateTime(2024, 12, 18, 0, 5) },
        { "twenty minutes at half past", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 30), "20", makeDbDateTime(2024, 12, 18, 0, 10) },
        { "opened after midnight, an hour", makeDbDateTime(2024, 12, 18, 0, 5),
            makeDbDateTime(2024, 12, 18, 0, 10), "60", makeDbDateTime(2024, 12, 17, 23, 10) },
        { "opened after midnight, five minutes", makeDbDateTime(2024, 12, 18, 0, 5),
            makeDbDateTime(2024, 12, 18, 0, 10), "5", makeDbDateTime(2024, 12, 18, 0, 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentTimeForTesting(c.opened.stamp);
        TPackageUseForm form;
        form.preparePackageUse(chan);
        ui::showWindow(&form);
        setCurrentTimeForTesting(c.finished.stamp);
        type(form, "minute", c.minutes);
        EXPECT_EQ(child<TDatePicker>(&form, "transDate")->date(), toDateTime(c.start).date());
        EXPECT_EQ(text(form, "transTime"), timeOfDayText(c.start));
        EXPECT_EQ(form.receiptTexts()->transDate, toDateTime(c.start)) << "the receipt's moment";
        trigger(form, "saveAction");
        ASSERT_EQ(form.result(), mrOk);
        PackageUse use;
        form.readPackageUse(use);
        EXPECT_EQ(use.transDate, c.start);
    }
}

// A day picked in the date box stays the use's day: only the time of day follows the minutes.
TEST_F(PackageUseWindow, APickedDayStaysWhateverTheMinutes)
{
    buy({ .member = chan, .service = hour });
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 17, 23, 50).stamp);
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    auto* day = child<TDatePicker>(&form, "transDate");
    day->setDate(QDate(2024, 12, 15));
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    type(form, "minute", "60");
    EXPECT_EQ(day->date(), QDate(2024, 12, 15));
    EXPECT_EQ(text(form, "transTime"), "23:10");
    type(form, "minute", "5");
    EXPECT_EQ(day->date(), QDate(2024, 12, 15));
    EXPECT_EQ(text(form, "transTime"), "00:05");
    trigger(form, "saveAction");
    ASSERT_EQ(form.result(), mrOk);
    PackageUse use;
    form.readPackageUse(use);
    EXPECT_EQ(use.transDate, makeDbDateTime(2024, 12, 15, 0, 5));
}

// A start never lies after now. Today picked in the date box just after midnight (the window opened
// before it, or showed the evening before), or a use of the same night edited, with minutes begun
// before midnight: the use starts the minutes before now on the calendar, and its receipt carries
// that moment. A past day picked, or an older use, keeps its day.
TEST_F(StoredUseWindow, AStartNeverLiesAfterNow)
{
    const dbDateTime finished = makeDbDateTime(2024, 12, 18, 0, 10); // the clock, once the window is open
    struct Case {
        const char* name;
        dbDateTime opened;
        std::optional<dbDateTime> stored; // the start of a stored use edited; none for a new use
        QDate picked; // picked in the date box at `finished`; null for none
        std::vector<const char*> minutes; // entered one after the other at `finished`
        dbDateTime start;
    };
    const Case cases[] = {
        { "today picked, the window opened before midnight", makeDbDateTime(2024, 12, 17, 23, 50), {},
            QDate(2024, 12, 18), { "60" }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "today picked, then five minutes", makeDbDateTime(2024, 12, 17, 23, 50), {}, QDate(2024, 12, 18),
            { "60", "5" }, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "today picked over the evening before shown", makeDbDateTime(2024, 12, 18, 0, 5), {},
            QDate(2024, 12, 18), { "60" }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "today picked in a window opened at the same minute", finished, {}, QDate(2024, 12, 18), { "60" },
            makeDbDateTime(2024, 12, 17, 23, 10) },
        { "a use of the same night", makeDbDateTime(2024, 12, 18, 0, 7), makeDbDateTime(2024, 12, 18, 0, 5),
            {}, { "60" }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "a use of the same night, then five minutes", makeDbDateTime(2024, 12, 18, 0, 7),
            makeDbDateTime(2024, 12, 18, 0, 5), {}, { "60", "5" }, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "a past day picked stays", makeDbDateTime(2024, 12, 17, 23, 50), {}, QDate(2024, 12, 15), { "60" },
            makeDbDateTime(2024, 12, 15, 23, 10) },
        { "an older use keeps its day", makeDbDateTime(2024, 12, 18, 0, 7),
            makeDbDateTime(2024, 12, 10, 15, 0), {}, { "60" }, makeDbDateTime(2024, 12, 10, 23, 10) },
    };
    // The window's steps once the clock has moved on, and what it shows then.
    const auto enter = [&finished](TPackageUseForm& form, const Case& c) {
        setCurrentTimeForTesting(finished.stamp);
        if (c.picked.isValid())
            child<TDatePicker>(&form, "transDate")->setDate(c.picked);
        for (const char* minutes : c.minutes)
            type(form, "minute", minutes);
        EXPECT_EQ(child<TDatePicker>(&form, "transDate")->date(), toDateTime(c.start).date());
        EXPECT_EQ(text(form, "transTime"), timeOfDayText(c.start));
        ASSERT_TRUE(form.receiptTexts());
        EXPECT_EQ(form.receiptTexts()->transDate, toDateTime(c.start)) << "the receipt's moment";
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++number);
        // Enough left for every case's hour, whichever purchase a new use takes.
        buy({ .member = chan, .id = id, .service = hour, .price = 10000, .priceLeft = 10000 });
        setCurrentTimeForTesting(c.opened.stamp);
        if (c.stored) {
            const dbReference<PackageUse> use = addUse(id, hour, *c.stored, 100, 10);
            edit(use, [&](TPackageUseForm& form) { enter(form, c); });
            EXPECT_EQ(storedRecord(use).transDate, c.start);
            continue;
        }
        TPackageUseForm form;
        form.preparePackageUse(chan);
        ui::showWindow(&form);
        enter(form, c);
        trigger(form, "saveAction");
        ASSERT_EQ(form.result(), mrOk);
        PackageUse use;
        form.readPackageUse(use);
        EXPECT_EQ(use.transDate, c.start);
    }
}

// A start time typed over the one worked out is the one stored and printed.
TEST_F(PackageUseWindow, ATypedStartTimeIsTheOneStoredAndPrinted)
{
    buy({ .member = chan, .service = hour });
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 12, 0).stamp);
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    ASSERT_EQ(text(form, "transTime"), "11:00");
    box(form, "transTime")->setText("09:30");
    const QDateTime typed(QDate(2024, 12, 18), QTime(9, 30));
    ASSERT_TRUE(form.receiptTexts());
    EXPECT_EQ(form.receiptTexts()->transDate, typed);
    trigger(form, "saveAction");
    ASSERT_EQ(form.result(), mrOk);
    PackageUse use;
    form.readPackageUse(use);
    EXPECT_EQ(use.transDate, toDbDateTime(typed));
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
