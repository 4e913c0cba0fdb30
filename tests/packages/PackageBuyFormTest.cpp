/*
 * Drives the package purchase window as a clerk would, against a test database, and checks what it
 * shows, refuses and hands back. Tests store members, offers, discounts or earlier purchases, open
 * a TPackageBuyForm through preparePackageBuy for a new purchase or showPackageBuy for a stored
 * one, then type into its boxes and press its buttons. The save action only checks the boxes and
 * closes with mrOk; readPackageBuy fills the record and stores the use of a discount. Expected
 * messages and pickers must be registered before the step that raises them, because a modal window
 * holds up that call.
 */
#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "devices/PosDevices.h"
#include "members/TMemberListForm.h"
#include "packages/PackageBuyReceipt.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TServiceListForm.h"
#include "platform/DevicePorts.h"
#include "support/HostileNumbers.h"
#include "support/PoleAndDrawer.h"
#include "support/PrivateCupsServer.h"
#include "support/PseudoTerminal.h"
#include "support/ReceiptReadBack.h"
#include "support/RecordBuilders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

namespace {

// Fixture with two members and the helpers that work the window by the object names of its
// widgets. The static helpers keep no state, so a test may open several forms one after another.
class PackageBuyWindow : public PackagesTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the members are added on top of what it prepares.
        PackagesTest::SetUp();
        chan = addMember("A001", "陳大文");
        lee = addMember("A002", "李小明");
    }

    // What the number proposals depend on: whose purchase it is, its number, its time and its
    // invoice. An invoiceNo left out is 0, the same as a purchase without an invoice number.
    struct NewPurchase {
        dbReference<Member> member;
        std::string id;
        dbDateTime transDate;
        int invoiceNo = 0;
    };
    // Stores a purchase with just these four fields set. The id is handed over as a pointer into
    // p, so p has to live until the insert is done, which the reference parameter ensures.
    static dbReference<PackageBuy> addPurchase(const NewPurchase& p)
    {
        PackageBuy purchase;
        purchase.member = p.member;
        purchase.id = p.id.c_str();
        purchase.transDate = p.transDate;
        purchase.invoiceNo = p.invoiceNo;
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    // Stores a cash offer: pay price, get priceFree on top, valid for day days. It names no
    // services and no count, unlike the minutes offers built by hand further down. The day is
    // narrowed to int2, so it must fit 16 bits.
    static dbReference<Package> addOffer(double price, double priceFree, int day, const char* description)
    {
        Package offer;
        offer.price = price;
        offer.priceFree = priceFree;
        offer.day = int2(day);
        offer.description = description;
        const dbReference<Package> ref = insert(offer);
        mainDatabase.commit();
        return ref;
    }

    static TALEdit* box(const QWidget& form, const char* name) { return child<TALEdit>(&form, name); }
    static QString text(const QWidget& form, const char* name) { return box(form, name)->text(); }
    // Return is what makes the window act on a box: look up an offer, recalculate or complain.
    // Setting the text alone leaves the other boxes as they were, and several tests rely on that
    // difference.
    static void enter(const QWidget& form, const char* name)
    {
        ui::pressKey(box(form, name), Qt::Key_Return);
    }
    // Enters a value the way a clerk does, text and then Return. Use box()->setText() instead when
    // the value must reach the save or readPackageBuy without having been acted on.
    static void type(const QWidget& form, const char* name, const QString& value)
    {
        box(form, name)->setText(value);
        enter(form, name);
    }
    static void trigger(const QWidget& form, const char* action) { child<QAction>(&form, action)->trigger(); }
    // Reads the expiry in the database's date type, so that it compares to the second with
    // makeDbDateTime values, including the 23:59:59 at the end of a day.
    static dbDateTime expiry(const QWidget& form)
    {
        return toDbDateTime(child<TDatePicker>(&form, "expireDate")->dateTime());
    }

    // Picks the row of a picker whose cell in `col` is `text`; an empty text cancels the picker.
    template <class List>
    static std::shared_ptr<ModalHandle> pickRow(int col, const QString& text, bool picksOnItsOwn = true)
    {
        // Only registers the handler; the caller then opens the picker and checks done on the
        // returned handle. Without that check a picker that never opened would go unnoticed. The
        // text and flag are captured by value because the handler runs after this function has
        // returned.
        return onNextModal<List>([col, text, picksOnItsOwn](List* list) {
            EXPECT_FALSE(list->actionPanel->isVisible());
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (!text.isEmpty() && list->grid->cells(col, row) == text)
                    ui::clickCell(*list->grid, col, row);
            // A picked row has to close the list by itself, while a cancelled one is still open
            // here. If no row matched, this expectation fails and the reject below still ends the
            // modal loop, so the test goes on instead of hanging.
            EXPECT_EQ(list->isVisible(), !picksOnItsOwn || text.isEmpty());
            if (list->isVisible())
                list->reject();
        });
    }

    // Chooses the discount named `name` in the discount picker; an empty name cancels it.
    void chooseDiscount(QWidget& form, const QString& name)
    {
        // Column 1 holds the discount's name. Unlike pickRow this does not check whether the click
        // closed the list, because a one-time discount already used is refused; a list still open
        // is simply cancelled.
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_FALSE(list->showAll()->isChecked()) << "only discounts valid now";
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (list->grid->cells(1, row) == name)
                    ui::clickCell(*list->grid, 1, row);
            if (list->isVisible())
                list->reject();
        });
        // The click returns only once the picker is closed, so the handler above must already be
        // registered and done can be checked straight after it.
        child<TXiButton>(&form, "discountButton")->click();
        EXPECT_TRUE(pick->done);
    }

    // The buyer A001 in these tests, and A002 as the other member, whose purchases and number must
    // be kept apart from the buyer's.
    dbReference<Member> chan, lee;
};

// The package number counts per member and the invoice number over all members. The number
// continues from the member's newest purchase, using what follows the first dash, and skips
// numbers the member already has; the invoice is one above the highest stored.
TEST_F(PackageBuyWindow, ProposesTheNextFreePackageNumberAndInvoice)
{
    struct Case {
        const char* name;
        std::vector<NewPurchase> purchases;
        QString id;
        QString invoice;
    };
    // A day and an hour before now, in seconds. The transDate decides which purchase is newest,
    // not the order of insertion.
    const dbDateTime earlier(now.stamp - 86400), later(now.stamp - 3600);
    // In the second case B-12 is newest, so 13 is tried, found taken, and 14 proposed although the
    // other member has a 14; the invoice follows 41, not the newest purchase's 7. "A-7-2" leaves
    // "7-2", which is no number, so counting starts at 1. In the last case 2147483646 leads to
    // 2147483647, which is taken; counting goes on at 1, also taken, and ends at 2. An invoice of
    // 2147483647 likewise starts again at 1.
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
        TPackageBuyForm form;
        form.preparePackageBuy(chan);
        EXPECT_EQ(text(form, "id"), c.id);
        EXPECT_EQ(text(form, "invoiceNo"), c.invoice);
        EXPECT_EQ(text(form, "member"), "A001");
        EXPECT_EQ(text(form, "chinese"), "陳大文");
        // Empties the purchases before the next case, whose proposals would otherwise count on
        // from this one's numbers and invoices.
        dbCursor<PackageBuy> stored(dbCursorForUpdate);
        if (stored.select() > 0)
            stored.removeAllSelected();
        mainDatabase.commit();
    }
}

// Typing a price looks for an offer of exactly that price. Two offers cost 1000, and the one
// stored first wins: 200 free rather than 300, so 1000 + 200 = 1200 is left.
TEST_F(PackageBuyWindow, ACashPackageTakesTheFirstOfferOfItsPrice)
{
    addOffer(500, 50, 10, "送五十");
    addOffer(1000, 200, 30, "送二百");
    addOffer(1000, 300, 60, "送三百");
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    // Taken before any price is entered, to show below that a price without an offer leaves this
    // date alone.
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
    // The offer's 30 days run from the purchase date to the end of the last day. The 90 days of
    // the minutes offer in the next test end on 13 August, counted from the same day.
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");
    EXPECT_EQ(text(form, "receive"), "1000.00");
    EXPECT_EQ(text(form, "change"), "0");

    // Moving from a price with an offer to one without keeps the old description and expiry; the
    // cancel button is what drops the offer, leaving the bare 700 as the balance.
    type(form, "price", "700");
    EXPECT_EQ(text(form, "packageDescription"), "送二百") << "kept without an offer";
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    child<TXiButton>(&form, "cancelButton")->click();
    EXPECT_EQ(text(form, "packageDescription"), "");
    EXPECT_EQ(text(form, "priceLeft"), "700");
}

// Follows a minutes package from the service number to the record. Price and minutes are the
// service's values times the count, and an offer is matched by service category and count, not by
// price as for a cash package.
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
    // Two offers with the same count and category, so that the window cannot decide alone and must
    // show the list.
    for (const char* description : { "身體五送一", "身體五送二" }) {
        Package bodyOffer;
        bodyOffer.count = 5;
        // Compared as std::string because description is a plain pointer; comparing two pointers
        // would test addresses and not the text.
        bodyOffer.countFree = description == std::string("身體五送一") ? 1 : 2;
        bodyOffer.day = 30;
        bodyOffer.description = description;
        bodyOffer.services = { body };
        insert(bodyOffer);
    }
    mainDatabase.commit();

    TPackageBuyForm form;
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
    // The time box has not been touched and counts as 10: 10 x 100 = 1000 to pay, 10 x 60 = 600
    // minutes, and the offer's 2 free times add 120, which makes 720 left.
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

    // The message is expected before the text goes in, since Return in the box raises it at once.
    // The 800 from the valid count of 8 must survive.
    dialogs.info("次數錯誤.");
    type(form, "time", "ten");
    EXPECT_EQ(text(form, "price"), "800") << "a wrong count changes nothing";

    // Two offers: the list is shown and the chosen one applies; Cancel drops the offer.
    auto pick = pickRow<TServiceListForm>(3, "B30");
    child<TXiButton>(&form, "selectServiceButton")->click();
    EXPECT_TRUE(pick->done);
    EXPECT_EQ(text(form, "serviceId"), "B30");
    EXPECT_EQ(text(form, "service"), "身體");
    // The count is set without a Return of its own. Return in the rate box then starts the offer
    // lookup, which must read the 5 from the time box. The picker handler is registered in
    // between, as the lookup opens the list.
    box(form, "time")->setText("5");
    auto offers = pickRow<TPackageListForm>(5, "身體五送二");
    enter(form, "markRate");
    EXPECT_TRUE(offers->done);
    // 5 x 250 = 1250 to pay and 5 x 30 = 150 minutes; the chosen offer adds 2 x 30 = 60, so 210
    // are left.
    EXPECT_EQ(text(form, "price"), "1250");
    EXPECT_EQ(text(form, "minuteFree"), "60");
    EXPECT_EQ(text(form, "minuteLeft"), "210");
    EXPECT_EQ(expiry(form), makeDbDateTime(2024, 6, 14, 23, 59, 59));
    // Cancelling the list keeps the service and the 150 paid minutes but takes back the 60 free
    // ones and the offer's description.
    offers = pickRow<TPackageListForm>(5, "");
    child<TXiButton>(&form, "addItemButton")->click();
    EXPECT_TRUE(offers->done);
    EXPECT_EQ(text(form, "minuteFree"), "0");
    EXPECT_EQ(text(form, "minuteLeft"), "150");
    EXPECT_EQ(text(form, "packageDescription"), "");

    // The record must carry the state after the cancelled offer: 150 minutes both bought and left,
    // and a balance equal to the price, with nothing of the 210 shown before.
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
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    {
        // With a single offer stored, the button takes it without asking. The guard ends with this
        // block, because the same button has to open the list once a second offer exists.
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
    // Cancelling does not undo the choice made before. The price of 500 stays in its box, and the
    // offer found for that price again gives 50 free.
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
    // Cancelling the member picker empties the box, so this is also the way to remove a sharing
    // member chosen by mistake.
    members = pickRow<TMemberListForm>(1, "");
    child<TXiButton>(&form, "share2Button")->click();
    EXPECT_TRUE(members->done);
    EXPECT_EQ(text(form, "shareUser2"), "");
}

TEST_F(PackageBuyWindow, ExpiryRunsAYearFromThePurchaseDate)
{
    // Set before the form is built, because the constructor already fills in the dates. At the
    // start the expiry is the same day a year later, at its last second.
    setCurrentTimeForTesting(makeDbDateTime(2024, 3, 1, 10).stamp);
    TPackageBuyForm form;
    EXPECT_EQ(expiry(form), makeDbDateTime(2025, 3, 1, 23, 59, 59));
    // The date goes to 2 March and back so that the second call is a real change. An expiry worked
    // out from a changed purchase date falls a day earlier than the one at the start, 28 February
    // instead of 1 March, and is at midnight.
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 3, 2));
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(expiry(form), makeDbDateTime(2025, 2, 28));
}

// The window keeps the price before discount and works out each newly chosen discount from it, so
// discounts replace each other and never add up. The free amount of the offer is untouched: the
// balance is the discounted price plus 200.
TEST_F(PackageBuyWindow, DiscountsApplyToThePriceBeforeAnyDiscount)
{
    addOffer(1000, 200, 30, "送二百");
    addDiscount({ .name = "八百", .fixedPrice = 800 });
    addDiscount({ .name = "減一百八折", .fixed = 100, .ratio = 20 });
    addDiscount({ .name = "大減價", .fixed = 2000 });
    // Allowed once per member, and the use stored for January takes it up for this buyer.
    const dbReference<Discount> once = addDiscount({ .name = "一次", .oneOnly = true, .fixedPrice = 900 });
    addUse(chan, once, makeDbDateTime(2024, 1, 5));
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");

    struct Step {
        QString discount; // "" cancels the picker
        QString shown, price, priceLeft, receive;
    };
    // A fixed price replaces the 1000. Amount and percentage combine in that order: (1000 - 100) x
    // 0.8 = 720, where the other order would give 700. A reduction of 2000 stops at 0 and leaves
    // only the free 200. An empty name cancels and brings back the full price. The last step
    // repeats 720 so that a discount is in force for the refusal below.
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
    // The refused choice leaves the earlier discount and its price in force; it is not treated
    // like a cancelled picker.
    chooseDiscount(form, "一次");
    EXPECT_EQ(text(form, "discount"), "減一百八折");
    EXPECT_EQ(text(form, "price"), "720.00");

    // A price typed after a discount is the new price before any discount.
    type(form, "price", "500");
    chooseDiscount(form, "減一百八折");
    EXPECT_EQ(text(form, "price"), "320.00");
}

TEST_F(PackageBuyWindow, SaveChecksRunInOrderAndTheFirstFailureIsShown)
{
    // Takes the number 7 for the first case. The member B001 has an empty name and still counts as
    // found in the sharing case, so the message there names Z9.
    addPurchase({ chan, "7", now });
    addMember("B001", "");
    struct Case {
        const char* name;
        std::function<void(TPackageBuyForm&)> breakIt;
        QString message;
    };
    // Sets the text without Return, so the complaint comes from the save and not from the box
    // itself.
    auto set = [](const char* name, const char* value) {
        return [name, value](TPackageBuyForm& form) { box(form, name)->setText(value); };
    };
    // Each case spoils one input of an otherwise valid window. "1O0" has the letter O in it. 30000
    // + 3000 = 33000 minutes exceed the 32767 of a 16-bit field though either number alone fits,
    // and the free minutes get the blame. In the last case 2000 is a valid amount, but without
    // Return the change was never worked out for it, so the save refuses.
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
        // A new window for each case, so that a box spoiled by one case cannot cause the message
        // of the next.
        TPackageBuyForm form;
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
    TPackageBuyForm form;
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
    // The printer comes first since the server is given its address, and so it also outlives the
    // server. Both are private to this test, which lets the job list at the end count as proof
    // that nothing was printed.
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

    // Opens a window that would save as it stands: 10 times at 100 make 1000, and 1000 is
    // received. A refusal can then only come from the box that is spoiled afterwards.
    auto newPurchase = [this] {
        auto form = std::make_unique<TPackageBuyForm>();
        form->preparePackageBuy(chan);
        ui::showWindow(form.get());
        type(*form, "serviceId", "F60");
        type(*form, "time", "10");
        type(*form, "receive", "1000");
        return form;
    };
    auto change = [storedRef] {
        auto form = std::make_unique<TPackageBuyForm>();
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
            // No automatic receipt for this valid save, since the final check expects an empty job
            // list.
            form->autoPrintCount = 0;
            trigger(*form, "saveAction");
            ASSERT_EQ(form->result(), mrOk);
        }
        // Owns the window that the callback below hands out as a plain pointer, so it has to live
        // outside the callback.
        std::unique_ptr<TPackageBuyForm> form;
        for (const NumberBox& box : window.boxes)
            expectHostileTextsRefused(dialogs, box, { .window = [&] {
                // Closes the old window before the new one is opened; the assignment alone would
                // build the second while the first still exists. The print count of 1 asks for a
                // receipt, so a save let through by mistake would show in the job list.
                form.reset();
                form = window.open();
                form->autoPrintCount = 1;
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
    // Only the purchase stored at the start exists, even though a valid new one was accepted
    // above: the window closes with OK and leaves the storing to its caller.
    EXPECT_EQ(countOf<PackageBuy>(), 1);
    const PackageBuy after = storedRecord(storedRef);
    EXPECT_EQ(after.priceLeft, before.priceLeft);
    EXPECT_EQ(after.minuteLeft, before.minuteLeft);
    EXPECT_TRUE(server.jobs().isEmpty()) << "no receipt";
}

using PackageBuyDevices = WithPoleAndDrawer<PackageBuyWindow>;

// Adds a pole display and a cash drawer to the fixture, both read back here. An amount that is
// refused must not reach either device. 2147483648 is one more than a signed 32-bit number holds,
// and "1,0,0,0" has its commas in the wrong places.
TEST_F(PackageBuyDevices, AHostileAmountReceivedOpensNoDrawerAndShowsNoChange)
{
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    // Drains what the valid price has just sent to the display; otherwise the first check below
    // would take the amount due for a change shown.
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
    // The total still belongs to the last valid price, so a refused text never gets as far as the
    // sums.
    EXPECT_EQ(text(form, "totalAmount"), "1000.00");
}

TEST_F(PackageBuyWindow, ReceivingLessThanTheTotalIsRefused)
{
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    dialogs.info("收取金額不能少過總金額.");
    // The refused amount is replaced by the total, which is why the box reads 1000.00 and the
    // change stays 0.
    type(form, "receive", "900");
    EXPECT_EQ(text(form, "receive"), "1000.00");
    EXPECT_EQ(text(form, "change"), "0");
}

// Fills the window by hand and checks each value in the record. Ticking the sharing box forces the
// rate to 0 and locks it; unticking brings back 1.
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

    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    type(form, "price", "1000");
    chooseDiscount(form, "八百");
    // The payments are listed with cash at 0 and the card at 1, the order in which they were
    // stored.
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
    // Unticked and ticked again to show both directions. The sharing member typed before must
    // survive this, as the record is expected to hold A002.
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
    // The payment's cost is its fixed part plus its percentage of the discounted price: 5 + 2% of
    // 800 = 21. Taking the 1000 before discount would give 25.
    EXPECT_DOUBLE_EQ(purchase.paymentCost, 5 + 2 * 800 * 0.01);
    EXPECT_EQ(purchase.employee, employeeRef);
    EXPECT_TRUE(purchase.employee2.isNull());
    EXPECT_EQ(purchase.transDate, now);
    EXPECT_STREQ(purchase.remark, "兩行\n備註");
    // Reading the window stored the use of the discount and put its reference into the record,
    // though no save was triggered. A second read is therefore not free of effects.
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

    TPackageBuyForm form;
    form.autoPrintCount = 0;
    // The cursor is a temporary that lives until the end of this statement, so the record it holds
    // is valid for the whole call.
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
    // Starts from the stored record, as a change does, and lets the window write over it. A blank
    // record would not show that the old discount use is replaced.
    PackageBuy read = storedRecord(ref);
    form.readPackageBuy(read);
    EXPECT_EQ(read.priceLeft, 500) << "an edit takes the balance as typed";
    EXPECT_EQ(read.transDate, stored.transDate);
    EXPECT_EQ(read.expireDate, stored.expireDate);
    EXPECT_EQ(read.markRate, 2);
    // The refused picker left the discount selected, so the read stores a fresh use of the same
    // discount and removes the old one; keeping both would count the purchase twice.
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
    TPackageBuyForm form;
    form.printButton()->hide();
    form.autoPrintCount = 0;
    form.showPackageBuy(*dbCursor<PackageBuy>().at(ref));
    // Hiding the save button is what makes the window read-only. The save action can still be
    // triggered without the button, and must then do nothing: no message, no closing, result still
    // 0.
    form.saveButton()->hide();
    ui::showWindow(&form);
    trigger(form, "saveAction");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
}

TEST_F(PackageBuyWindow, TheReceiptPrintsWhatTheWindowShows)
{
    TPackageBuyForm form;
    form.preparePackageBuy(chan);
    ui::showWindow(&form);
    // Stored after the window was prepared and still found, because offers are looked up when the
    // price is entered.
    addOffer(1000, 200, 30, "送二百");
    type(form, "price", "1000");
    type(form, "receive", "1200");

    // Draws the receipt from the window's texts into a builder and reads it back, so no printer is
    // needed. The texts are taken as shown: the typed price is "1000", while the confirmed amount
    // received is "1200.00". The member's line carries the name, not the number A001.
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
