#include "PackageBuyFormTest.h"
#include "controls/ModalResult.h"
#include "packages/PackageBuyReceipt.h"
#include "packages/PackageBuyRules.h"
#include "packages/PackageBuys.h"
#include "support/DecimalPlaces.h"
#include "support/HostileNumbers.h"
#include "support/PoleAndDrawer.h"
#include "support/PrivateCupsServer.h"
#include "support/ReceiptReadBack.h"
#include "support/RecordBuilders.h"
#include "support/TypedFigures.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

TEST_F(PackageBuyWindow, SaveChecksRunInOrderAndTheFirstFailureIsShown)
{
    addPurchase({ chan, "7", now });
    addMember("B001", "");
    struct Case {
        const char* name;
        std::function<void(TPackageBuyForm&)> breakIt;
        QString message;
    };
    auto set = [](const char* name, const char* value) {
        return [name, value](TPackageBuyForm& form) { box(form, name)->setText(value); };
    };
    const Case cases[] = {
        { "number taken", set("id", "7"), "套票編號已存在." },
        { "no package type", set("description", ""), "請輸入消費類型." },
        { "price", set("price", "1O0"), "金額錯誤." },
        { "rate not whole", set("markRate", "1.5"), "所得值分倍率錯誤." },
        { "rate above 100", set("markRate", "101"), "所得值分倍率錯誤." },
        { "minutes", set("minute", "60x"), "分鐘/次錯誤." },
        { "negative free minutes", set("minuteFree", "-1"), "贈送分鐘/次錯誤." },
        { "minutes past the field",
            [](TPackageBuyForm& form) {
                box(form, "minute")->setText("30000");
                box(form, "minuteFree")->setText("3000");
            },
            "贈送分鐘/次錯誤." },
        { "free amount", set("priceFree", "nan"), "贈送金額錯誤." },
        { "invoice", set("invoiceNo", "A1"), "發票編號錯誤." },
        { "invoice past 32 bits", set("invoiceNo", "3000000000"), "發票編號錯誤." },
        { "received", set("receive", "abc"), "收取金額錯誤." },
        { "unknown sharing member",
            [](TPackageBuyForm& form) {
                child<QCheckBox>(&form, "isShare")->setChecked(true);
                box(form, "shareUser1")->setText("B001");
                box(form, "shareUser2")->setText("Z9");
            },
            "找不到會員編號 'Z9'" },
        { "received not confirmed", set("receive", "2000"), "收取或找贖金額錯誤." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPackageBuyForm form(TakingsMode::newRecord);
        form.preparePackageBuy(chan);
        ui::showWindow(&form);
        type(form, "price", "1000");
        c.breakIt(form);
        dialogs.info(c.message);
        trigger(form, "saveAction");
        EXPECT_TRUE(form.isVisible()) << "the window stays open";
        EXPECT_EQ(form.result(), 0);
    }

    // Everything right: closes with OK; sharing with empty boxes is accepted.
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    child<QCheckBox>(&form, "isShare")->setChecked(true);
    type(form, "receive", "1500");
    EXPECT_EQ(text(form, "change"), "500.00");
    trigger(form, "saveAction");
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(countOf<DiscountUse>(), 0) << "the window writes nothing itself";
}

// Every number box of a new purchase (a minutes package, so that every box counts) and of a change
// refuses the hostile texts with its own message: nothing is booked and no receipt is printed.
TEST_F(PackageBuyWindow, HostileNumbersAreRefusedAndNothingIsBookedOrPrinted)
{
    SocketPrinter printer;
    PrivateCupsServer server({ { "Receipt", printer.deviceUri() } }, "Receipt");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    records::service(records::category("面部"), records::period("一小時"), "F60", 60, 100);
    Payment cash;
    cash.method = "現金";
    PackageBuy stored;
    stored.member = chan;
    stored.id = "9";
    stored.description = "現金套票";
    stored.price = 1000;
    stored.priceLeft = 1000;
    stored.receive = 1000;
    stored.payment = insert(cash);
    const dbReference<PackageBuy> storedRef = insert(stored);
    mainDatabase.commit();
    const PackageBuy before = storedRecord(storedRef);

    auto newPurchase = [this] {
        auto form = std::make_unique<TPackageBuyForm>(TakingsMode::newRecord);
        form->preparePackageBuy(chan);
        ui::showWindow(form.get());
        type(*form, "serviceId", "F60");
        type(*form, "time", "10");
        type(*form, "receive", "1000");
        return form;
    };
    auto change = [storedRef] {
        auto form = std::make_unique<TPackageBuyForm>(TakingsMode::change);
        dbCursor<PackageBuy> purchase; // keeps the shown record's texts alive
        form->showPackageBuy(*purchase.at(storedRef));
        ui::showWindow(form.get());
        return form;
    };
    struct Window {
        std::function<std::unique_ptr<TPackageBuyForm>()> open;
        std::vector<NumberBox> boxes;
    };
    const Window windows[] = {
        { newPurchase,
            { { "price", "金額錯誤." }, { "markRate", "所得值分倍率錯誤.", true },
                { "time", "次數錯誤.", true }, { "minute", "分鐘/次錯誤.", true },
                { "minuteFree", "贈送分鐘/次錯誤.", true }, { "priceFree", "贈送金額錯誤." },
                { "invoiceNo", "發票編號錯誤.", true }, { "totalAmount", "總金額錯誤." },
                { "receive", "收取金額錯誤." } } },
        { change, { { "priceLeft", "剩餘金額錯誤." }, { "minuteLeft", "剩餘分鐘錯誤.", true } } },
    };
    for (const Window& window : windows) {
        {
            // The window as it is opened saves: the refusals below are the hostile texts'.
            const std::unique_ptr<TPackageBuyForm> form = window.open();
            trigger(*form, "saveAction");
            ASSERT_EQ(form->result(), mrOk);
        }
        std::unique_ptr<TPackageBuyForm> form;
        for (const NumberBox& box : window.boxes)
            expectHostileTextsRefused(dialogs, box, { .window = [&] {
                form.reset();
                form = window.open();
                return form.get();
            } });
    }
    {
        // Nor does F11 print a receipt of numbers the save refuses.
        const std::unique_ptr<TPackageBuyForm> form = newPurchase();
        box(*form, "receive")->setText("1e307");
        dialogs.info("收取金額錯誤.");
        trigger(*form, "printAction");
    }
    EXPECT_EQ(countOf<PackageBuy>(), 1);
    const PackageBuy after = storedRecord(storedRef);
    EXPECT_EQ(after.priceLeft, before.priceLeft);
    EXPECT_EQ(after.minuteLeft, before.minuteLeft);
    EXPECT_TRUE(server.jobs().isEmpty()) << "no receipt";
}

using PackageBuyDevices = WithPoleAndDrawer<PackageBuyWindow>;

// Saves the purchase, books it to `member` and commits as the front desk does; then its drawer,
// pole display and receipts go out.
void saveAndBook(TPackageBuyForm& form, dbReference<Member> member)
{
    child<QAction>(&form, "saveAction")->trigger();
    ASSERT_EQ(form.result(), mrOk);
    ASSERT_EQ(
        bookPackageBuy(member, form.packageNumber(), [&form](PackageBuy& p) { form.readPackageBuy(p); }), "");
    mainDatabase.commit();
    form.bookingCommitted();
}

TEST_F(PackageBuyDevices, AHostileAmountReceivedOpensNoDrawerAndShowsNoChange)
{
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    display.readAll(200);
    for (const char* received : { "1e307", "inf", "2147483648", "1,0,0,0" }) {
        SCOPED_TRACE(received);
        dialogs.info("收取金額錯誤.");
        type(form, "receive", received);
        EXPECT_EQ(text(form, "change"), "0");
        EXPECT_EQ(display.readAll(200), QByteArray()) << "no change shown";
        EXPECT_EQ(drawer.readAll(200), QByteArray()) << "no drawer";
    }
    dialogs.info("金額錯誤.");
    type(form, "price", "1e307");
    EXPECT_EQ(display.readAll(200), QByteArray()) << "no amount due shown";
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");
}

// The change is the amount received less the total as its box shows it, under every decimals: in
// its box, on the pole display and in what is stored, where the amount received is the one typed.
TEST_F(PackageBuyDevices, TheChangeIsWorkedOutFromTheTotalShown)
{
    records::payment("現金");
    const dbReference<ServiceCategory> face = records::category("面部");
    const dbReference<ServicePeriod> hour = records::period("一小時");
    records::service(face, hour, "F0", 60, 450.5);
    records::service(face, hour, "F1", 60, 450.55);
    mainDatabase.commit();
    struct Case {
        int decimals;
        const char* service;
        double price;
        const char* total;
        const char* received;
        const char* receivedShown;
        const char* change;
    };
    const Case cases[] = {
        { 0, "F0", 450.5, "451", "500", "500", "49" },
        { 0, "F0", 450.5, "451", "451", "451", "0" },
        { 1, "F1", 450.55, "450.6", "500", "500.0", "49.4" },
        { 2, "F1", 450.55, "450.55", "500", "500.00", "49.45" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals) + " decimals, " + c.received + " received");
        const DecimalPlaces places(c.decimals);
        TPackageBuyForm form(TakingsMode::newRecord);
        form.preparePackageBuy(chan);
        ui::showWindow(&form);
        display.readAll(200); // the window opens with 0 due
        type(form, "serviceId", c.service);
        type(form, "time", "1");
        EXPECT_EQ(text(form, "totalAmount"), c.total);
        EXPECT_EQ(display.readAll(), QByteArray("\x1Bs1\x1BQA ") + c.total + "\r") << "the amount due";
        type(form, "receive", c.received);
        EXPECT_EQ(text(form, "receive"), c.receivedShown);
        EXPECT_EQ(text(form, "change"), c.change);
        ASSERT_NO_FATAL_FAILURE(saveAndBook(form, chan));
        EXPECT_EQ(display.readAll(), QByteArray("\x1Bs4\x1BQA ") + c.change + "\r");
        EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
        const PackageBuy booked = allRecords<PackageBuy>().back();
        EXPECT_EQ(booked.price, c.price);
        EXPECT_EQ(booked.receive, parseRealText(c.received)) << "as typed";
    }
}

// A price or an amount received typed with more decimals than the decimals setting shows is
// refused with the box's message: the total, the pole display, the change and the drawer stay as
// they were, and the save refuses it too. What is taken is stored as the window shows it, so that
// the amount received less the price stored is the change shown, displayed and handed back.
TEST_F(PackageBuyDevices, AFigureTypedFinerThanShownIsRefusedAndWhatIsTakenIsStoredAsShown)
{
    records::payment("現金");
    mainDatabase.commit();
    const TypedFigures cases[] = {
        { 0, "450.45", "500", "price", "0", "0", "0" },
        { 0, "0.35", "1", "price", "0", "0", "0" },
        { 0, "450", "500.5", "receive", "450", "500.5", "0" },
        { 0, "450", "500", nullptr, "450", "500", "50" },
        { 1, "450.45", "500", "price", "0", "0", "0" },
        { 1, "450.5", "500.55", "receive", "450.5", "500.55", "0" },
        { 1, "450.5", "500", nullptr, "450.5", "500.0", "49.5" },
        { 2, "450.45", "500", nullptr, "450.45", "500.00", "49.55" },
    };
    for (const TypedFigures& c : cases) {
        SCOPED_TRACE(c.trace());
        const DecimalPlaces places(c.decimals);
        TPackageBuyForm form(TakingsMode::newRecord);
        form.preparePackageBuy(chan);
        ui::showWindow(&form);
        display.readAll(200); // the window opens with 0 due
        const QString refusal = buyNumberMessage(c.priceRefused() ? BuyNumber::price : BuyNumber::receive);
        if (c.priceRefused())
            dialogs.info(refusal);
        type(form, "price", c.price);
        EXPECT_EQ(text(form, "totalAmount"), c.total);
        if (c.priceRefused()) {
            EXPECT_EQ(display.readAll(200), QByteArray()) << "no amount due shown";
            dialogs.info(refusal);
            trigger(form, "saveAction");
            EXPECT_EQ(form.result(), 0) << "saved";
            continue;
        }
        EXPECT_EQ(display.readAll(), shown("1", c.total) + shown("1", c.total))
            << "the amount due, shown by the price and the payment";
        if (c.receivedRefused())
            dialogs.info(refusal);
        type(form, "receive", c.received);
        EXPECT_EQ(text(form, "receive"), c.receivedShown);
        EXPECT_EQ(text(form, "change"), c.change);
        if (c.receivedRefused()) {
            dialogs.info(refusal);
            trigger(form, "saveAction");
            EXPECT_EQ(form.result(), 0) << "saved";
            EXPECT_EQ(display.readAll(200), QByteArray());
            EXPECT_EQ(drawer.readAll(200), QByteArray());
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(saveAndBook(form, chan));
        EXPECT_EQ(display.readAll(), shown("4", c.change));
        EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
        const PackageBuy booked = allRecords<PackageBuy>().back();
        c.expectStoredAsShown(booked.price, booked.receive);
    }
    EXPECT_EQ(countOf<PackageBuy>(), 3) << "only the figures taken";
}

TEST_F(PackageBuyDevices, APriceChangedWithoutEnterIsRefusedByNameAndNothingGoesOut)
{
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    type(form, "receive", "1000");
    box(form, "price")->setText("100000");
    display.readAll(200);
    dialogs.info("金額已更改, 請按 Enter 確認.");
    trigger(form, "saveAction");
    EXPECT_EQ(form.result(), 0);
    dialogs.info("金額已更改, 請按 Enter 確認.");
    trigger(form, "printAction");
    EXPECT_EQ(display.readAll(200), QByteArray());
    EXPECT_EQ(drawer.readAll(200), QByteArray());

    // Enter makes it the price charged; the same price as the total needs none.
    enter(form, "price");
    EXPECT_EQ(text(form, "totalAmount"), "100000.00");
    box(form, "price")->setText("100000.0");
    trigger(form, "saveAction");
    ASSERT_EQ(form.result(), mrOk);
    ASSERT_EQ(
        bookPackageBuy(chan, form.packageNumber(), [&form](PackageBuy& p) { form.readPackageBuy(p); }), "");
    mainDatabase.commit();
    const PackageBuy booked = allRecords<PackageBuy>().front();
    EXPECT_EQ(booked.price, 100000);
    EXPECT_EQ(booked.receive, 100000);
    EXPECT_EQ(booked.priceLeft, 100000);
}

TEST_F(PackageBuyWindow, ReceivingLessThanTheTotalIsRefused)
{
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    dialogs.info("收取金額不能少過總金額.");
    type(form, "receive", "900");
    EXPECT_EQ(text(form, "receive"), "1000.00");
    EXPECT_EQ(text(form, "change"), "0");
}

TEST_F(PackageBuyWindow, SharingSetsTheRateAndReadFillsTheRecord)
{
    Payment card;
    card.method = "VISA";
    card.fixed = 5;
    card.ratio = 2;
    Payment cash;
    cash.method = "現金";
    insert(cash);
    const dbReference<Payment> cardRef = insert(card);
    Employee employee;
    employee.id = "E1";
    employee.name = "李小芬";
    const dbReference<Employee> employeeRef = insert(employee);
    mainDatabase.commit();
    const dbReference<Discount> discount = addDiscount({ .name = "八百", .fixedPrice = 800 });

    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    chooseDiscount(form, "八百");
    child<QComboBox>(&form, "payment")->setCurrentIndex(1);
    type(form, "employeeId", "E1");
    EXPECT_EQ(text(form, "employee"), "李小芬");
    dialogs.info("找不到員工編號.");
    type(form, "employeeId2", "E9");
    EXPECT_EQ(text(form, "employeeId2"), "");

    QCheckBox* share = child<QCheckBox>(&form, "isShare");
    share->setChecked(true);
    EXPECT_EQ(text(form, "markRate"), "0");
    EXPECT_FALSE(box(form, "markRate")->isEnabled());
    box(form, "shareUser1")->setText("A002");
    share->setChecked(false);
    EXPECT_EQ(text(form, "markRate"), "1");
    EXPECT_TRUE(box(form, "markRate")->isEnabled());
    share->setChecked(true);
    box(form, "description")->setText("現金套票");
    child<QPlainTextEdit>(&form, "remark")->setPlainText("兩行\n備註");

    PackageBuy purchase;
    form.readPackageBuy(purchase);
    EXPECT_EQ(purchase.member, chan);
    EXPECT_STREQ(purchase.id, "1");
    EXPECT_EQ(purchase.price, 800);
    EXPECT_EQ(purchase.priceFree, 0);
    EXPECT_EQ(purchase.priceLeft, 800);
    EXPECT_EQ(purchase.markRate, 0);
    EXPECT_TRUE(purchase.isShare);
    EXPECT_STREQ(purchase.shareUser1, "A002");
    EXPECT_EQ(purchase.payment, cardRef);
    EXPECT_DOUBLE_EQ(purchase.paymentCost, 5 + 2 * 800 * 0.01);
    EXPECT_EQ(purchase.employee, employeeRef);
    EXPECT_TRUE(purchase.employee2.isNull());
    EXPECT_EQ(purchase.transDate, now);
    EXPECT_STREQ(purchase.remark, "兩行\n備註");
    ASSERT_FALSE(purchase.discountUse.isNull());
    const DiscountUse use = storedRecord(purchase.discountUse);
    EXPECT_EQ(use.member, chan);
    EXPECT_EQ(use.discount, discount);
    EXPECT_EQ(use.transDate, now);
}

TEST_F(PackageBuyWindow, AStoredPurchaseShowsForAChangeAndReadsBack)
{
    const dbReference<Discount> once = addDiscount({ .name = "一次", .oneOnly = true, .fixedPrice = 900 });
    const dbReference<DiscountUse> use = addUse(chan, once, now);
    PackageBuy stored;
    stored.member = chan;
    stored.id = "B-3";
    stored.transDate = makeDbDateTime(2024, 2, 1, 9);
    stored.expireDate = makeDbDateTime(2025, 2, 1, 23, 59, 59);
    stored.description = "現金套票";
    stored.price = 900;
    stored.priceFree = 100;
    stored.priceLeft = 640.5;
    stored.markRate = 2;
    stored.invoiceNo = 88;
    stored.discountUse = use;
    stored.isShare = true;
    stored.shareUser1 = "A002";
    const dbReference<PackageBuy> ref = insert(stored);
    mainDatabase.commit();

    TPackageBuyForm form(TakingsMode::change);
    form.showPackageBuy(*dbCursor<PackageBuy>().at(ref));
    ui::showWindow(&form);
    EXPECT_EQ(text(form, "member"), "A001");
    EXPECT_EQ(text(form, "id"), "B-3");
    EXPECT_EQ(text(form, "price"), "900.00");
    EXPECT_EQ(text(form, "priceLeft"), "640.50");
    EXPECT_EQ(text(form, "markRate"), "2");
    EXPECT_FALSE(box(form, "markRate")->isEnabled());
    EXPECT_EQ(text(form, "invoiceNo"), "88");
    EXPECT_EQ(text(form, "discount"), "一次");
    EXPECT_EQ(text(form, "service"), "任何服務");
    EXPECT_TRUE(child<QWidget>(&form, "usedPanel")->isVisible());
    EXPECT_TRUE(child<QWidget>(&form, "sharePanel")->isVisible());
    EXPECT_FALSE(child<QWidget>(&form, "minutePanel")->isVisible());

    // Its own use of a one-time discount counts.
    dialogs.info("這優惠只可以享用一次, 這會員已經享用過, 不能再享用.");
    chooseDiscount(form, "一次");

    box(form, "priceLeft")->setText("500");
    PackageBuy read = storedRecord(ref);
    form.readPackageBuy(read);
    EXPECT_EQ(read.priceLeft, 500) << "an edit takes the balance as typed";
    EXPECT_EQ(read.transDate, stored.transDate);
    EXPECT_EQ(read.expireDate, stored.expireDate);
    EXPECT_EQ(read.markRate, 2);
    EXPECT_FALSE(isStored(use)) << "the old discount use is replaced";
    EXPECT_EQ(storedRecord(read.discountUse).discount, once);
}

TEST_F(PackageBuyWindow, AReadOnlyViewDoesNotSave)
{
    PackageBuy stored;
    stored.member = chan;
    stored.id = "1";
    stored.description = "現金套票";
    const dbReference<PackageBuy> ref = insert(stored);
    mainDatabase.commit();
    TPackageBuyForm form(TakingsMode::view);
    form.showPackageBuy(*dbCursor<PackageBuy>().at(ref));
    ui::showWindow(&form);
    trigger(form, "saveAction");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
}

TEST_F(PackageBuyWindow, TheReceiptPrintsWhatTheWindowShows)
{
    TPackageBuyForm form(TakingsMode::newRecord);
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    addOffer(1000, 200, 30, "送二百");
    type(form, "price", "1000");
    type(form, "receive", "1200");

    ReceiptBuilder receipt(designedLayout());
    drawPackageBuyReceipt(receipt, form.receiptTexts());
    const ReadBack back = readBack(receipt);
    EXPECT_TRUE(back.onOneLine("購買套票編號:", "1"));
    EXPECT_TRUE(back.onOneLine("會員編號:", "陳大文"));
    EXPECT_TRUE(back.onOneLine("套票類型:", "現金套票"));
    EXPECT_TRUE(back.onOneLine("金額:", "1000"));
    EXPECT_TRUE(back.onOneLine("贈送金額:", "200"));
    EXPECT_TRUE(back.onOneLine("收取:", "1200.00"));
    EXPECT_TRUE(back.onOneLine("找贖:", "200.00"));
    EXPECT_FALSE(back.find("分鐘/次:")) << "a cash package";
}

} // namespace
