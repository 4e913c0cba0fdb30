/*
 * Drives the sale window from typed figures through its save checks to the stored record, and
 * watches what reaches the pole display, the cash drawer and the receipt printer. A save that
 * passes sets the result to mrOk; readSale then fills the Sale to be stored, and bookingCommitted
 * releases the outputs held back until then. Enter in a box and the save are separate gates: Enter
 * recalculates and confirms, while the save judges the texts as they stand. Where dialogs.info is
 * called, it names the message ahead of the step that raises it.
 */
#include "FrontDeskOutputs.h"
#include "SaleFormTest.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "sales/Sales.h"
#include "support/DecimalPlaces.h"
#include "support/HostileNumbers.h"
#include "support/PoleAndDrawer.h"
#include "support/TypedFigures.h"

namespace {

// The single-sale window with the pole display and the drawer.
using SaleDevices = WithPoleAndDrawer<SaleWindow>;

// The amount due is sent at once, when the service is applied and again on Enter in the payment
// method. The change and the drawer have to wait, because the sale could still fail to be stored
// after the window has accepted it.
TEST_F(SaleDevices, TheAmountDueGoesToTheDisplayTheChangeAndTheDrawerWaitForTheBooking)
{
    form->applyService(facial);
    EXPECT_EQ(display.readAll(), shown("1", "600.00"));
    payment()->setCurrentIndex(1);
    ui::pressKey(payment(), Qt::Key_Return);
    EXPECT_EQ(display.readAll(), shown("1", "600.00")) << "Enter in the payment method";
    EXPECT_TRUE(hasFocus("receive"));

    dialogs.info("收取金額不能少過總金額.");
    // 500 is less than the total of 600, so Enter puts the box back to 600.00 and the change to 0.
    // A change of nothing reads "0" even when the other amounts show decimals.
    typeEnter("receive", "500");
    EXPECT_EQ(text("receive"), "600.00");
    EXPECT_EQ(text("change"), "0");
    EXPECT_EQ(drawer.readAll(200), QByteArray()) << "no drawer for too little";

    typeEnter("receive", "1000");
    EXPECT_EQ(text("receive"), "1000.00");
    EXPECT_EQ(text("change"), "400.00");
    EXPECT_TRUE(hasFocus("saveButton"));
    save();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(display.readAll(200), QByteArray()) << "no change before the sale is stored";
    EXPECT_EQ(drawer.readAll(200), QByteArray()) << "no drawer before the sale is stored";

    form->bookingCommitted();
    EXPECT_EQ(display.readAll(), shown("4", "400.00"));
    EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
}

// A price or an amount received typed with more decimals than the decimals setting shows is
// refused with the box's message: the total, the pole display, the change and the drawer stay as
// they were, and the save refuses it too. What is taken is stored as the window shows it, so that
// the amount received less the price stored is the change shown, displayed and handed back.
TEST_F(SaleDevices, AFigureTypedFinerThanShownIsRefusedAndWhatIsTakenIsStoredAsShown)
{
    // Each row holds the decimals, the price and the amount received as typed, the box that
    // refuses its text (nullptr if both are taken), then the total, amount received and change
    // shown. With 1 decimal, 500 less 450.4 gives 49.6, while 500.45 is refused and stays in its
    // box with the change at 0.
    const TypedFigures cases[] = {
        { 0, "450.45", "500", "price", "600", "600", "0" },
        { 0, "0.35", "1", "price", "600", "600", "0" },
        { 0, "450.5", "500", "price", "600", "600", "0" },
        { 0, "450", "500.5", "receive", "450", "500.5", "0" },
        { 0, "450", "500", nullptr, "450", "500", "50" },
        { 0, "0", "0", nullptr, "0", "0", "0" },
        { 1, "450.45", "500", "price", "600.0", "600.0", "0" },
        { 1, "450.4", "500.45", "receive", "450.4", "500.45", "0" },
        { 1, "450.4", "500", nullptr, "450.4", "500.0", "49.6" },
        { 1, "0.3", "1", nullptr, "0.3", "1.0", "0.7" },
        { 2, "450.451", "500", "price", "600.00", "600.00", "0" },
        { 2, "450.45", "500", nullptr, "450.45", "500.00", "49.55" },
    };
    for (const TypedFigures& c : cases) {
        SCOPED_TRACE(c.trace());
        const DecimalPlaces places(c.decimals);
        // Built anew under this row's decimals, so that its texts are formatted by them: the
        // untouched 600 reads "600", "600.0" or "600.00".
        form = std::make_unique<TSaleForm>(TakingsMode::newRecord);
        form->prepareSale(chan);
        ui::showWindow(form.get());
        form->applyService(facial);
        // Takes the service's amount due off the display, so that the next read holds what Enter
        // in the price box sends.
        display.readAll();
        if (c.priceRefused())
            dialogs.info("金額錯誤.");
        typeEnter("price", c.price);
        EXPECT_EQ(text("totalAmount"), c.total);
        EXPECT_EQ(display.readAll(c.priceRefused() ? 200 : 2000),
            c.priceRefused() ? QByteArray() : shown("1", c.total));
        if (c.receivedRefused())
            dialogs.info("金額錯誤.");
        if (!c.priceRefused())
            typeEnter("receive", c.received);
        EXPECT_EQ(text("receive"), c.receivedShown);
        EXPECT_EQ(text("change"), c.change);
        // The refused text is still in its box, so the save meets it again. For the amount
        // received its message differs from the one on Enter, as it covers the change too.
        if (!c.taken()) {
            dialogs.info(c.priceRefused() ? "金額錯誤." : "收取或找贖金額錯誤.");
            save();
            EXPECT_EQ(form->result(), 0) << "saved";
            EXPECT_EQ(display.readAll(200), QByteArray());
            EXPECT_EQ(drawer.readAll(200), QByteArray());
            continue;
        }
        const dbReference<Sale> booked = saveAndBook(*form);
        form->bookingCommitted();
        EXPECT_EQ(display.readAll(), shown("4", c.change));
        EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
        c.expectStoredAsShown(storedRecord(booked).price, storedRecord(booked).receive);
    }
    EXPECT_EQ(countOf<Sale>(), 5) << "only the figures taken";
}

// A stored price held behind its text stays as stored; the change is the amount received less the
// total as its box shows it, in its box and on the pole display.
TEST_F(SaleDevices, TheChangeOfAStoredPriceIsWorkedOutFromTheTotalShown)
{
    const DecimalPlaces places(0);
    const dbReference<Sale> stored
        = addSale({ .member = chan, .transDate = now, .price = 450.5, .payment = cash, .receive = 451 });
    form = std::make_unique<TSaleForm>(TakingsMode::change);
    dbCursor<Sale> record; // keeps the shown record's texts alive
    form->showSale(*record.at(stored));
    ui::showWindow(form.get());
    // With no decimals 450.5 shows as 451, so the change is 500 - 451 = 49. Worked out from the
    // stored price it would be 49.5 and disagree with the boxes.
    EXPECT_EQ(text("totalAmount"), "451");
    typeEnter("receive", "500");
    EXPECT_EQ(text("change"), "49");
    save();
    ASSERT_EQ(form->result(), mrOk);
    // The price was not retyped, so readSale gives back the 450.5 held behind the text, while the
    // amount received comes back as the 500 typed.
    changeSale(stored, [this](Sale& sale) { form->readSale(sale); });
    mainDatabase.commit();
    form->bookingCommitted();
    EXPECT_EQ(display.readAll(), shown("4", "49"));
    EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
    EXPECT_EQ(storedRecord(stored).price, 450.5) << "as stored";
    EXPECT_EQ(storedRecord(stored).receive, 500);
}

// The amounts filled in with the service pass the save, but nobody pressed Enter on the amount
// received. Without that confirmation bookingCommitted sends neither the change nor the drawer
// signal.
TEST_F(SaleDevices, WithoutAConfirmedAmountReceivedTheDrawerStaysShut)
{
    form->applyService(facial);
    display.readAll();
    save();
    ASSERT_EQ(form->result(), mrOk);
    form->bookingCommitted();
    EXPECT_EQ(display.readAll(200), QByteArray());
    EXPECT_EQ(drawer.readAll(200), QByteArray());
}

// The confirmation outlives the figures it was given for: Enter on the employee puts the amount
// received back to 600.00 and the change to 0, yet the drawer still opens after the booking.
TEST_F(SaleDevices, AnAmountConfirmedBeforeARefreshStillOpensTheDrawerOnceStored)
{
    form->applyService(facial);
    typeEnter("receive", "1000");
    typeEnter("employeeId", "E1");
    EXPECT_EQ(text("receive"), "600.00") << "the employee refreshes the payment";
    EXPECT_EQ(text("change"), "0");
    save();
    ASSERT_EQ(form->result(), mrOk) << "the refreshed amounts pass without another Enter";
    EXPECT_EQ(drawer.readAll(200), QByteArray());
    form->bookingCommitted();
    EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
}

TEST_F(SaleWindow, SaveChecksRunInOrderAndTheFirstFailureIsShown)
{
    form->applyService(facial);
    // Each case breaks its own field and every field checked after it.
    struct Break {
        const char* field;
        QString text;
        QString message;
    };
    // Listed in the order the save checks them. 32768 and 2147483648 are one above the largest
    // signed 16-bit and 32-bit values; 700 received is a sound number, but disagrees with a total
    // of 600 and a change of 0.
    const Break breaks[] = {
        { "description", " ", "請輸入消費類型." },
        { "price", "六百", "金額錯誤." },
        { "markRate", "101", "所得值分倍率錯誤." },
        { "minute", "32768", "分鐘/次錯誤." },
        { "invoiceNo", "2147483648", "發票編號錯誤." },
        { "receive", "700", "收取或找贖金額錯誤." },
    };
    const int count = int(std::size(breaks));
    // The boxes before `first` hold good texts and the rest are broken, so the message shown
    // proves which check comes first. With first = 2 the mark rate is reported, although the
    // minutes, invoice number and amount received are wrong too.
    for (int first = 0; first < count; ++first) {
        QMap<QString, QString> kept;
        for (int i = first; i < count; ++i) {
            kept[breaks[i].field] = text(breaks[i].field);
            field(breaks[i].field)->setText(breaks[i].text);
        }
        dialogs.info(breaks[first].message);
        save();
        EXPECT_EQ(form->result(), 0) << breaks[first].field;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            field(it.key().toUtf8().constData())->setText(it.value());
    }

    struct Extra {
        const char* field;
        QString text;
        QString message;
    };
    const Extra extras[] = {
        { "markRate", "-1", "所得值分倍率錯誤." }, { "markRate", "1.5", "所得值分倍率錯誤." },
        { "minute", "-32769", "分鐘/次錯誤." }, { "invoiceNo", "", "發票編號錯誤." },
        { "change", "0", "收取或找贖金額錯誤." },
        { "price", "700", "金額已更改, 請按 Enter 確認." }, // the total still says 600
    };
    // Enter on 700 makes the change 100, so that a change of 0 typed over it no longer adds up
    // with the total of 600.
    typeEnter("receive", "700");
    for (const Extra& extra : extras) {
        const QString before = text(extra.field);
        field(extra.field)->setText(extra.text);
        dialogs.info(extra.message);
        save();
        EXPECT_EQ(form->result(), 0) << extra.field << " " << extra.text.toStdString();
        field(extra.field)->setText(before);
    }

    // The box held "600.00" before; "600" is the same amount as the total, so it needs no Enter.
    field("price")->setText("600");
    save();
    EXPECT_EQ(form->result(), mrOk) << "a confirmed change passes, with the price of the total retyped";
}

TEST_F(SaleWindow, SavingRightAfterThePaymentRefreshPassesTheChangeCheck)
{
    form->applyService(facial);
    save();
    EXPECT_EQ(form->result(), mrOk);
}

// The same Sale goes through readSale three times, carrying the discount use of the call before.
// Each call has to drop that use and store a new one only if a discount is chosen.
TEST_F(SaleWindow, ReadSaleBuildsTheRecordAndReplacesItsDiscountUse)
{
    const dbReference<Discount> tenOff = addPriceDiscount("減十再八折", 10, 20);
    form->applyService(facial);
    typeEnter("minute", "45");
    chooseDiscount("減十再八折");
    typeEnter("employeeId", "E1");
    payment()->setCurrentIndex(1);
    field("refNo")->setText("R-7");
    field("markRate")->setText("2");
    field("invoiceNo")->setText("42");
    // The day and time are set after the minutes and the discount, since Enter in those boxes
    // works the start out afresh and would overwrite 09:45.
    child<TDatePicker>(form.get(), "transDate")->setDate(QDate(2024, 5, 14));
    field("transTime")->setText("09:45");
    typeEnter("receive", "500");

    Sale sale;
    form->readSale(sale);
    EXPECT_EQ(sale.member, chan);
    EXPECT_EQ(sale.service, facial);
    EXPECT_EQ(sale.employee, may);
    EXPECT_EQ(sale.transDate, makeDbDateTime(2024, 5, 14, 9, 45));
    EXPECT_STREQ(sale.description, "面部 日間");
    EXPECT_STREQ(sale.refNo, "R-7");
    // 45 of the 60 minutes bring 600 down to 450; 10 off gives 440, and 20 percent off that gives
    // 352. Taking the percentage first would give 350.
    EXPECT_DOUBLE_EQ(sale.price, 352);
    EXPECT_EQ(sale.minute, 45);
    EXPECT_EQ(sale.markRate, 2);
    EXPECT_DOUBLE_EQ(sale.receive, 500);
    EXPECT_EQ(sale.invoiceNo, 42);
    EXPECT_EQ(sale.payment, visa);
    // A fixed 3 plus 2.5 percent of the price: 3 + 8.8 = 11.8.
    EXPECT_DOUBLE_EQ(sale.paymentCost, 3 + 2.5 * 352 * 0.01);
    EXPECT_TRUE(sale.discount.isNull());
    const DiscountUse use = storedRecord(sale.discountUse);
    EXPECT_EQ(use.member, chan);
    EXPECT_EQ(use.discount, tenOff);
    EXPECT_EQ(use.transDate, sale.transDate) << "the sale's one moment";

    const dbReference<DiscountUse> first = sale.discountUse;
    form->readSale(sale);
    EXPECT_FALSE(isStored(first));
    EXPECT_EQ(countOf<DiscountUse>(), 1);
    chooseDiscount("");
    payment()->setCurrentIndex(-1);
    form->readSale(sale);
    EXPECT_TRUE(sale.discountUse.isNull());
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_TRUE(sale.payment.isNull());
    EXPECT_DOUBLE_EQ(sale.paymentCost, 0);
}

TEST_F(SaleWindow, AStoredSaleIsShownAsSavedAndAViewCannotBeSaved)
{
    const dbReference<Discount> tenOff = addPriceDiscount("減十再八折", 10, 20);
    const dbReference<Sale> stored = addSale({ .member = chan,
        .transDate = makeDbDateTime(2024, 5, 1, 14, 5),
        .price = 352,
        .markRate = 2,
        .minute = 45,
        .invoiceNo = 42,
        .payment = visa,
        .employee = may,
        .discount = tenOff,
        .receive = 500 });
    TSaleForm view(TakingsMode::view);
    dbCursor<Sale> storedSales; // keeps the shown record's texts alive
    view.showSale(*storedSales.at(stored));
    auto shown = [&view](const char* name) { return child<TALEdit>(&view, name)->text(); };
    EXPECT_EQ(shown("member"), "A001");
    EXPECT_EQ(shown("memberName"), "陳大文");
    EXPECT_EQ(shown("employeeId"), "E1");
    EXPECT_EQ(shown("employee"), "陳美");
    EXPECT_EQ(shown("discount"), "減十再八折");
    EXPECT_EQ(shown("transTime"), "14:05");
    EXPECT_EQ(child<TDatePicker>(&view, "transDate")->date(), QDate(2024, 5, 1));
    EXPECT_EQ(shown("price"), "352.00");
    EXPECT_EQ(shown("totalAmount"), "352.00");
    EXPECT_EQ(shown("minute"), "45");
    EXPECT_EQ(shown("markRate"), "2");
    EXPECT_EQ(shown("invoiceNo"), "42");
    EXPECT_EQ(child<QComboBox>(&view, "payment")->currentText(), "VISA");
    EXPECT_EQ(shown("receive"), "500.00");
    EXPECT_EQ(shown("change"), "148.00");
    NoOtherModal none;
    ui::showWindow(&view);
    // No box has been touched, so it is the view mode that has to stop the save.
    ui::pressShortcut(&view, QKeySequence(Qt::Key_F4));
    EXPECT_EQ(view.result(), 0) << "no save in a view";
    EXPECT_TRUE(view.isVisible());

    // With no member, the member box shows a fixed text instead of a number, and readSale must not
    // turn that text into a member.
    const dbReference<Sale> walkIn = addSale({ .member = {}, .transDate = now, .price = 80 });
    TSaleForm other(TakingsMode::change);
    other.showSale(*storedSales.at(walkIn));
    EXPECT_EQ(child<TALEdit>(&other, "member")->text(), "非會員");
    EXPECT_EQ(child<TALEdit>(&other, "memberName")->text(), "");
    EXPECT_EQ(child<QComboBox>(&other, "payment")->currentIndex(), -1);
    EXPECT_EQ(child<TALEdit>(&other, "receive")->text(), "0");
    EXPECT_EQ(child<TALEdit>(&other, "change")->text(), "0");
    Sale reread = storedRecord(walkIn);
    other.readSale(reread);
    EXPECT_TRUE(reread.payment.isNull()) << "a sale without a method keeps none";
    EXPECT_TRUE(reread.member.isNull());
}

TEST_F(SaleWindow, AStartSetBackPastMidnightTakesThePreviousDay)
{
    struct Case {
        dbDateTime clock;
        dbDateTime stored;
    };
    // A 60-minute service that ends now started an hour ago.
    const Case cases[] = {
        { makeDbDateTime(2024, 12, 18, 0, 10), makeDbDateTime(2024, 12, 17, 23, 10) },
        { makeDbDateTime(2024, 12, 18, 23, 30), makeDbDateTime(2024, 12, 18, 22, 30) },
    };
    for (const Case& c : cases) {
        // The clock is set before the window is built and stands still afterwards, so the start
        // shown and the start stored come from the same now: 00:10 less 60 minutes is 23:10 the
        // day before.
        setCurrentTimeForTesting(c.clock.stamp);
        TSaleForm sale(TakingsMode::newRecord);
        sale.prepareSale(chan);
        sale.applyService(facial);
        EXPECT_EQ(child<TDatePicker>(&sale, "transDate")->date(), toDateTime(c.stored).date());
        EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), timeOfDayText(c.stored));
        const dbReference<Sale> booked = saveAndBook(sale);
        ASSERT_FALSE(booked.isNull());
        EXPECT_EQ(storedRecord(booked).transDate, c.stored) << ymdText(c.clock).toStdString();
    }
    // Minutes typed again move the start, and its day, back to today.
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    TSaleForm late(TakingsMode::newRecord);
    late.prepareSale(chan);
    late.applyService(facial);
    child<TALEdit>(&late, "minute")->setText("5");
    ui::pressKey(child<TALEdit>(&late, "minute"), Qt::Key_Return);
    EXPECT_EQ(child<TDatePicker>(&late, "transDate")->date(), QDate(2024, 12, 18));
    EXPECT_EQ(child<TALEdit>(&late, "transTime")->text(), "00:05");
}

TEST_F(SaleWindow, AStartTimeThatIsNoTimeOfDayIsRefused)
{
    form->applyService(facial);
    // Hours end at 23 and minutes at 59, so 24:00 and 12:60 lie just past the edge.
    for (const QString typed : { "25:61", "24:00", "12:60" }) {
        field("transTime")->setText(typed);
        dialogs.info("時間錯誤.");
        save();
        EXPECT_EQ(form->result(), 0) << typed.toStdString();
        EXPECT_TRUE(hasFocus("transTime"));
        Sale sale;
        // A caller that reaches readSale without a passed save gets an exception instead of a
        // record with a wrong start.
        EXPECT_THROW(form->readSale(sale), ConversionError) << "never the time the window opened";
    }
    field("transTime")->setText("09:05");
    save();
    EXPECT_EQ(form->result(), mrOk);
}

// The sale window printing a receipt on saving, with the pole display and the drawer attached.
class SaleOutputs : public SaleWindow {
protected:
    // The outputs have to be running before the window under test is built. If they are not,
    // ASSERT_TRUE ends SetUp here and the test body does not run.
    void SetUp() override
    {
        SaleWindow::SetUp();
        outputs = std::make_unique<FrontDeskOutputs>(1);
        ASSERT_TRUE(outputs->running()) << outputs->failure().toStdString();
        // Opened again once the layout prints one copy of each new sale by itself.
        form = std::make_unique<TSaleForm>(TakingsMode::newRecord);
        form->prepareSale(chan);
        ui::showWindow(form.get());
    }
    // Releases the outputs while what SaleWindow set up still stands, the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        outputs.reset();
        SaleWindow::TearDown();
    }

    std::unique_ptr<FrontDeskOutputs> outputs;
};

// Printing by hand passes the same kind of checks as the save. "1E2" is refused as a price even
// though it could be read as 100.
TEST_F(SaleOutputs, F11PrintsNothingTheSaveWouldRefuse)
{
    form->applyService(facial);
    outputs->displayed();
    expectNothingPrinted(dialogs, *outputs, form.get(),
        { { "price", "1E2", "金額錯誤." }, { "price", "700", "金額已更改, 請按 Enter 確認." },
            { "minute", "-5", "分鐘/次錯誤." }, { "invoiceNo", "x", "發票編號錯誤." },
            { "transTime", "25:00", "時間錯誤." }, { "receive", "-5", "收取或找贖金額錯誤." } });
    // With good texts the same action prints, so the silence before came from the refusals. It
    // needs neither a save nor a booking.
    child<QAction>(form.get(), "printAction")->trigger();
    EXPECT_EQ(outputs->receipts(), 1);
}

TEST_F(SaleOutputs, NoBoxTakesATextThatIsNoSaneNumber)
{
    form->applyService(facial);
    // Reading the display also takes the amount due off it, which nothingSaved would otherwise
    // meet as output.
    EXPECT_FALSE(outputs->displayed().isEmpty()) << "the amount due";
    auto nothingSaved = [this] {
        EXPECT_EQ(form->result(), 0) << "saved";
        outputs->expectNothingOut();
    };
    const NumberBox saved[] = {
        { "price", "金額錯誤." },
        { "markRate", "所得值分倍率錯誤.", true },
        { "minute", "分鐘/次錯誤.", true },
        { "invoiceNo", "發票編號錯誤.", true },
        { "receive", "收取或找贖金額錯誤." },
    };
    for (const NumberBox& box : saved)
        expectHostileTextsRefused(dialogs, box,
            { .window = [this] { return form.get(); },
                .save = [this] { save(); },
                .nothingDone = nothingSaved });

    // Enter refuses them as well, before anything reaches the display or the drawer.
    const NumberBox entered[] = {
        { "price", "金額錯誤." },
        { "minute", "分鐘/次錯誤.", true },
        { "receive", "金額錯誤." },
    };
    // The step tried here is Enter in the box itself, so the amount received is refused with the
    // message of that box alone.
    for (const NumberBox& box : entered)
        expectHostileTextsRefused(dialogs, box,
            { .window = [this] { return form.get(); },
                .save = [&] { ui::pressKey(field(box.name), Qt::Key_Return); },
                .nothingDone = nothingSaved });
    EXPECT_EQ(text("price"), "600.00");
    EXPECT_EQ(text("totalAmount"), "600.00");

    // What the window shows is sane: it is saved, and its receipt printed once it is stored.
    save();
    // Unlike a print by hand, the receipt of a save waits for bookingCommitted, so that none is
    // handed out for a sale that failed to be stored.
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(outputs->receipts(), 0);
    form->bookingCommitted();
    EXPECT_EQ(outputs->receipts(), 1);
}

} // namespace
