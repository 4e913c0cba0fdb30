#include "SaleFormTest.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/TypedNumbers.h"
#include "reports/DailyTakings.h"
#include "sales/Sales.h"
#include "support/DecimalPlaces.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

TEST_F(SaleWindow, AnEditedSaleKeepsItsDayOnEveryEnterPath)
{
    const dbReference<Discount> tenOff = addPriceDiscount("減十", 10, 0);
    const dbReference<Sale> stored = addSale({ .member = chan,
        .transDate = makeDbDateTime(2024, 12, 10, 15, 0),
        .service = facial,
        .price = 590,
        .minute = 60,
        .payment = cash,
        .discount = tenOff,
        .receive = 590 });
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 11, 0).stamp);
    struct Path {
        const char* name;
        std::function<void(TSaleForm&)> enter;
        dbDateTime stored;
    };
    const auto enterIn = [](const char* box) {
        return [box](TSaleForm& edit) { ui::pressKey(child<TALEdit>(&edit, box), Qt::Key_Return); };
    };
    // Each path works the start out as now less the minutes: only the time of day may move.
    const Path paths[] = {
        { "minutes", enterIn("minute"), makeDbDateTime(2024, 12, 10, 10, 0) },
        { "service number", enterIn("serviceId"), makeDbDateTime(2024, 12, 10, 10, 0) },
        { "invoice number", enterIn("invoiceNo"), makeDbDateTime(2024, 12, 10, 10, 0) },
        { "discount", enterIn("discount"), makeDbDateTime(2024, 12, 10, 10, 0) },
        { "half more", [](TSaleForm& edit) { child<TXiButton>(&edit, "halfButton")->click(); },
            makeDbDateTime(2024, 12, 10, 9, 30) },
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        TSaleForm edit(TakingsMode::change);
        dbCursor<Sale> shown; // keeps the shown record's texts alive
        edit.showSale(*shown.at(stored));
        ui::showWindow(&edit);
        path.enter(edit);
        EXPECT_EQ(child<TDatePicker>(&edit, "transDate")->date(), QDate(2024, 12, 10));
        EXPECT_EQ(child<TALEdit>(&edit, "transTime")->text(), timeOfDayText(path.stored));
        ui::pressKey(child<TALEdit>(&edit, "receive"), Qt::Key_Return);
        child<QAction>(&edit, "saveAction")->trigger();
        ASSERT_EQ(edit.result(), mrOk);
        Sale record = storedRecord(stored);
        edit.readSale(record);
        EXPECT_EQ(record.transDate, path.stored);
        EXPECT_EQ(storedRecord(record.discountUse).transDate, path.stored);
        mainDatabase.rollback(); // the stored sale's discount use back for the next path
    }
}

// A new sale starts its minutes before now on the calendar, however long its window has been open:
// one opened before midnight and finished after it is dated by the clock, not by the day it opened
// on. Its discount use carries the same moment.
TEST_F(SaleWindow, ANewSaleStartsItsMinutesBeforeNowWhenTheWindowOpenedBeforeMidnight)
{
    const dbReference<Discount> tenOff = addPriceDiscount("減十", 10, 0);
    struct Case {
        const char* name;
        dbDateTime opened, finished;
        int minutes;
        dbDateTime start;
    };
    const Case cases[] = {
        { "an hour begun before midnight", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 10), 60, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "five minutes after midnight", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 10), 5, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "twenty minutes at half past", makeDbDateTime(2024, 12, 17, 23, 50),
            makeDbDateTime(2024, 12, 18, 0, 30), 20, makeDbDateTime(2024, 12, 18, 0, 10) },
        { "opened after midnight, an hour", makeDbDateTime(2024, 12, 18, 0, 5),
            makeDbDateTime(2024, 12, 18, 0, 10), 60, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "opened after midnight, five minutes", makeDbDateTime(2024, 12, 18, 0, 5),
            makeDbDateTime(2024, 12, 18, 0, 10), 5, makeDbDateTime(2024, 12, 18, 0, 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentTimeForTesting(c.opened.stamp);
        TSaleForm sale(TakingsMode::newRecord);
        sale.prepareSale(chan);
        ui::showWindow(&sale);
        setCurrentTimeForTesting(c.finished.stamp);
        sale.applyService(facial);
        if (c.minutes != 60) {
            child<TALEdit>(&sale, "minute")->setText(QString::number(c.minutes));
            ui::pressKey(child<TALEdit>(&sale, "minute"), Qt::Key_Return);
        }
        EXPECT_EQ(child<TDatePicker>(&sale, "transDate")->date(), toDateTime(c.start).date());
        EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), timeOfDayText(c.start));
        chooseDiscount(sale, "減十");
        const dbReference<Sale> booked = saveAndBook(sale);
        ASSERT_FALSE(booked.isNull());
        const Sale stored = storedRecord(booked);
        EXPECT_EQ(stored.transDate, c.start);
        ASSERT_FALSE(stored.discountUse.isNull());
        EXPECT_EQ(storedRecord(stored.discountUse).discount, tenOff);
        EXPECT_EQ(storedRecord(stored.discountUse).transDate, c.start);
    }
}

// A day picked in the date box stays the sale's day, before or after midnight: only the time of day
// follows the minutes.
TEST_F(SaleWindow, APickedDayStaysWhateverTheMinutes)
{
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 17, 23, 50).stamp);
    TSaleForm sale(TakingsMode::newRecord);
    sale.prepareSale(chan);
    ui::showWindow(&sale);
    auto* day = child<TDatePicker>(&sale, "transDate");
    day->setDate(QDate(2024, 12, 15));
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    sale.applyService(facial);
    EXPECT_EQ(day->date(), QDate(2024, 12, 15));
    EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), "23:10");
    child<TALEdit>(&sale, "minute")->setText("5");
    ui::pressKey(child<TALEdit>(&sale, "minute"), Qt::Key_Return);
    EXPECT_EQ(day->date(), QDate(2024, 12, 15));
    EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), "00:05");
    child<TALEdit>(&sale, "minute")->setText("60");
    ui::pressKey(child<TALEdit>(&sale, "minute"), Qt::Key_Return);
    const dbReference<Sale> booked = saveAndBook(sale);
    ASSERT_FALSE(booked.isNull());
    EXPECT_EQ(storedRecord(booked).transDate, makeDbDateTime(2024, 12, 15, 23, 10));
}

// A start never lies after now. Today picked in the date box just after midnight (the window opened
// before it, or showed the evening before), or a sale of the same night edited, with a service begun
// before midnight: the sale starts the minutes before now on the calendar, and the takings carry
// that day. A past day picked, or an older sale, keeps its day.
TEST_F(SaleWindow, AStartNeverLiesAfterNow)
{
    const dbDateTime finished = makeDbDateTime(2024, 12, 18, 0, 10); // the clock, once the window is open
    struct Case {
        const char* name;
        dbDateTime opened;
        std::optional<dbDateTime> stored; // the start of a stored sale edited; none for a new sale
        bool serviceOnOpening; // a new sale's service entered when the window opened
        QDate picked; // picked in the date box at `finished`; null for none
        std::vector<int> minutes; // entered one after the other at `finished`
        dbDateTime start;
    };
    const Case cases[] = {
        { "today picked, the window opened before midnight", makeDbDateTime(2024, 12, 17, 23, 50), {}, false,
            QDate(2024, 12, 18), { 60 }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "today picked, then five minutes", makeDbDateTime(2024, 12, 17, 23, 50), {}, false,
            QDate(2024, 12, 18), { 60, 5 }, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "today picked, five minutes", makeDbDateTime(2024, 12, 17, 23, 50), {}, false, QDate(2024, 12, 18),
            { 5 }, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "today picked over the evening before shown", makeDbDateTime(2024, 12, 18, 0, 5), {}, true,
            QDate(2024, 12, 18), { 60 }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "a later day picked", makeDbDateTime(2024, 12, 18, 0, 5), {}, false, QDate(2024, 12, 20), { 60 },
            makeDbDateTime(2024, 12, 17, 23, 10) },
        { "a sale of the same night", makeDbDateTime(2024, 12, 18, 0, 7), makeDbDateTime(2024, 12, 18, 0, 5),
            false, {}, { 60 }, makeDbDateTime(2024, 12, 17, 23, 10) },
        { "a sale of the same night, then five minutes", makeDbDateTime(2024, 12, 18, 0, 7),
            makeDbDateTime(2024, 12, 18, 0, 5), false, {}, { 60, 5 }, makeDbDateTime(2024, 12, 18, 0, 5) },
        { "a past day picked stays", makeDbDateTime(2024, 12, 17, 23, 50), {}, false, QDate(2024, 12, 15),
            { 60 }, makeDbDateTime(2024, 12, 15, 23, 10) },
        { "yesterday picked stays", makeDbDateTime(2024, 12, 18, 0, 5), {}, false, QDate(2024, 12, 17), { 5 },
            makeDbDateTime(2024, 12, 17, 0, 5) },
        { "an older sale keeps its day", makeDbDateTime(2024, 12, 18, 0, 7),
            makeDbDateTime(2024, 12, 10, 15, 0), false, {}, { 60 }, makeDbDateTime(2024, 12, 10, 23, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentTimeForTesting(c.opened.stamp);
        dbReference<Sale> stored;
        if (c.stored)
            stored = addSale({ .member = chan,
                .transDate = *c.stored,
                .service = facial,
                .price = 600,
                .payment = cash,
                .receive = 600 });
        TSaleForm sale(stored.isNull() ? TakingsMode::newRecord : TakingsMode::change);
        dbCursor<Sale> shown; // keeps the shown record's texts alive
        if (stored.isNull())
            sale.prepareSale(chan);
        else
            sale.showSale(*shown.at(stored));
        ui::showWindow(&sale);
        if (stored.isNull() && c.serviceOnOpening)
            sale.applyService(facial);
        setCurrentTimeForTesting(finished.stamp);
        if (c.picked.isValid())
            child<TDatePicker>(&sale, "transDate")->setDate(c.picked);
        if (stored.isNull() && !c.serviceOnOpening)
            sale.applyService(facial);
        for (int minutes : c.minutes) {
            child<TALEdit>(&sale, "minute")->setText(QString::number(minutes));
            ui::pressKey(child<TALEdit>(&sale, "minute"), Qt::Key_Return);
        }
        EXPECT_EQ(child<TDatePicker>(&sale, "transDate")->date(), toDateTime(c.start).date());
        EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), timeOfDayText(c.start));
        dbReference<Sale> booked = stored;
        if (stored.isNull()) {
            booked = saveAndBook(sale);
        } else {
            ui::pressKey(child<TALEdit>(&sale, "receive"), Qt::Key_Return);
            child<QAction>(&sale, "saveAction")->trigger();
            ASSERT_EQ(sale.result(), mrOk);
            changeSale(stored, [&sale](Sale& record) { sale.readSale(record); });
            mainDatabase.commit();
        }
        ASSERT_FALSE(booked.isNull());
        EXPECT_EQ(storedRecord(booked).transDate, c.start);
        const DailyTakings december
            = dailyTakings(makeDbDateTime(2024, 12, 1), makeDbDateTime(2024, 12, 31, 23, 59, 59));
        const int day = toDateTime(c.start).date().day();
        for (int other = 1; other <= 31; ++other)
            EXPECT_EQ(december.total[other - 1], other == day ? storedRecord(booked).price : 0)
                << "the takings of day " << other;
        ASSERT_TRUE(deleteSale(booked));
        mainDatabase.commit();
    }
}

TEST_F(SaleWindow, ASaleAfterMidnightHoldsOneMomentForItsRecordAndItsDiscountUse)
{
    addPriceDiscount("減十", 10, 0);
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    TSaleForm sale(TakingsMode::newRecord);
    sale.prepareSale(chan);
    ui::showWindow(&sale);
    sale.applyService(facial);
    chooseDiscount(sale, "減十");
    const dbReference<Sale> booked = saveAndBook(sale);
    ASSERT_FALSE(booked.isNull());
    const Sale stored = storedRecord(booked);
    EXPECT_EQ(stored.transDate, makeDbDateTime(2024, 12, 17, 23, 10));
    EXPECT_EQ(storedRecord(stored.discountUse).transDate, stored.transDate);
}

// A stored sale opens and saves unchanged whatever the decimals: its change agrees and its figures
// come back whole, a half that the decimals round up and the money bound included.
TEST_F(SaleWindow, AStoredSaleOpensAndSavesUnchangedUnderEveryDecimals)
{
    struct Case {
        double price, receive;
    };
    const Case cases[]
        = { { 99.5, 100 }, { 99.995, 100 }, { 0.00001, 0.00001 }, { amountHighest, amountHighest } };
    underEveryDecimals([&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.price);
            const dbReference<Sale> stored = addSale({ .member = chan,
                .transDate = now,
                .price = c.price,
                .payment = cash,
                .receive = c.receive });
            TSaleForm edit(TakingsMode::change);
            dbCursor<Sale> shown; // keeps the shown record's texts alive
            edit.showSale(*shown.at(stored));
            for (const char* name : { "price", "totalAmount", "receive", "change" })
                EXPECT_TRUE(typedAmount(child<TALEdit>(&edit, name)->text())) << name;
            child<QAction>(&edit, "saveAction")->trigger();
            ASSERT_EQ(edit.result(), mrOk);
            Sale record = storedRecord(stored);
            edit.readSale(record);
            EXPECT_EQ(record.price, c.price);
            EXPECT_EQ(record.receive, c.receive);
        }
    });
}

} // namespace
