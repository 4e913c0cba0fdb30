/*
 * Drives the single-sale window through child widgets found by name, typing and clicking as a
 * cashier would and reading the results back from the same boxes. prepareSale starts a new sale
 * and showSale displays a stored one; edits then recompute price, minutes and start time, saving
 * runs the checks, and readSale fills the record. bookingCommitted comes last and releases the
 * change, the drawer and the receipt. Expected dialogs and modal handlers have to be registered
 * before the action that opens them. Two derived fixtures attach devices and receipt output to the
 * same window.
 */
#include "FrontDeskOutputs.h"
#include "SaleTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "devices/PosDevices.h"
#include "packages/TDiscountListForm.h"
#include "packages/TServiceListForm.h"
#include "platform/DevicePorts.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"
#include "staff/TEmployeeListForm.h"
#include "support/HostileNumbers.h"
#include "support/PoleAndDrawer.h"
#include "support/PseudoTerminal.h"
#include "ui/TNumPadForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <memory>

namespace {

// Opens a new sale on a small data set with easy numbers: the service of 60 minutes at 600 costs
// 10 a minute. The clock stands at 10:30, so the start times expected below are 10:30 less the
// minutes.
class SaleWindow : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        chan = addMember("A001", "陳大文", 1000);
        facial = addService("FA01", 60, 600);
        // Both methods are stored before the window exists, and their order matters: the tests
        // select cash as index 0 and VISA as index 1.
        cash = addPayment("現金");
        visa = addPayment("VISA", 3, 2.5);
        may = addEmployee("E1", "陳美");
        // The false marks an employee whom the window's picker must leave out.
        addEmployee("E2", "李雪", false);
        form = std::make_unique<TSaleForm>();
        form->prepareSale(chan);
        ui::showWindow(form.get());
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so it never outlives what the base
        // set up.
        form.reset();
        SaleTest::TearDown();
    }

    TALEdit* field(const char* name) const { return child<TALEdit>(form.get(), name); }
    QString text(const char* name) const { return field(name)->text(); }
    QComboBox* payment() const { return child<QComboBox>(form.get(), "payment"); }
    bool hasFocus(const char* name) const
    {
        return QApplication::focusWidget() == form->findChild<QWidget*>(name);
    }
    // setText puts the whole content in at once, and Return then makes the window act on it. Tests
    // that leave out the Return depend on the window still holding the values it computed before.
    void typeEnter(const char* name, const QString& typed)
    {
        field(name)->setText(typed);
        ui::pressKey(field(name), Qt::Key_Return);
    }
    void click(const char* button) { child<TXiButton>(form.get(), button)->click(); }

    // "選擇優惠" and the discount named `name` in the picker; an empty name cancels the picker.
    void chooseDiscount(const QString& name)
    {
        // The handler is registered before the click because the picker is modal: it runs while
        // the click is still in progress, and the click comes back only once the picker has
        // closed.
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_FALSE(list->showAll()->isChecked()) << "only the discounts valid now";
            // Row 0 holds the headings. A name that is not listed ends in reject just like an
            // empty one, so a missing discount shows up in the caller's checks and not here.
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (!name.isEmpty() && list->grid->cells(1, row) == name) {
                    ui::clickCell(*list->grid, 1, row);
                    return;
                }
            list->reject();
        });
        click("discountButton");
        // Proves that the picker opened; otherwise a click that did nothing would look like a
        // cancelled picker.
        EXPECT_TRUE(pick->done);
    }

    dbReference<Member> chan;
    dbReference<Service> facial;
    dbReference<Payment> cash, visa;
    dbReference<Employee> may;
    std::unique_ptr<TSaleForm> form;
};

TEST_F(SaleWindow, ANewSaleStartsForTheMemberWithTheNextInvoiceNumber)
{
    EXPECT_EQ(form->windowTitle(), "單次消費表格");
    EXPECT_EQ(text("member"), "A001");
    EXPECT_EQ(text("memberName"), "陳大文");
    EXPECT_TRUE(child<QLabel>(form.get(), "vip")->isHidden());
    EXPECT_EQ(text("invoiceNo"), "1");
    EXPECT_EQ(text("transTime"), "10:30");
    EXPECT_EQ(child<TDatePicker>(form.get(), "transDate")->dateTime(), toDateTime(now));
    EXPECT_EQ(payment()->count(), 2);
    EXPECT_EQ(payment()->currentText(), "現金");
    EXPECT_EQ(form->autoPrintCount, 0) << "no receipt layout yet";

    const dbReference<Member> vip = addMember("V001", "何貴賓");
    dbCursor<Member> member(dbCursorForUpdate);
    member.at(vip);
    member->vip = true;
    member.update();
    // The first window offered number 1; once a sale numbered 41 is stored, a window prepared
    // afterwards offers 41 + 1 = 42. The second window has to be prepared after this sale and the
    // VIP update to see either.
    addSale({ .member = chan, .transDate = now, .invoiceNo = 41 });
    TSaleForm other;
    other.prepareSale(vip);
    EXPECT_FALSE(child<QLabel>(&other, "vip")->isHidden());
    EXPECT_EQ(child<TALEdit>(&other, "invoiceNo")->text(), "42");
}

TEST_F(SaleWindow, AServiceSetsTypePriceAndMinutesAndTheMinutesSetPriceAndStartTime)
{
    // Applying a service treats the sale as ending now, so its 60 minutes put the start at 09:30.
    form->applyService(facial);
    EXPECT_EQ(text("serviceId"), "FA01");
    EXPECT_EQ(text("description"), "面部 日間");
    EXPECT_EQ(text("price"), "600.00");
    EXPECT_EQ(text("totalAmount"), "600.00");
    EXPECT_EQ(text("receive"), "600.00");
    EXPECT_EQ(text("change"), "0");
    EXPECT_EQ(text("minute"), "60");
    EXPECT_EQ(text("transTime"), "09:30");
    EXPECT_TRUE(hasFocus("minute"));

    struct Case {
        QString typed;
        const char* action; // "enter" or the button "halfButton"
        QString minute, price, start;
    };
    // At 10 a minute, 45 typed gives 450 and a start of 09:45. The half button adds 30 to what the
    // box holds: 60 becomes 90, costing 900 from 09:00, and 45 becomes 75, costing 750 from 09:15.
    // Zero minutes cost nothing and start now.
    const Case cases[] = {
        { "45", "enter", "45", "450.00", "09:45" },
        { "60", "halfButton", "90", "900.00", "09:00" },
        { "45", "halfButton", "75", "750.00", "09:15" },
        { "0", "enter", "0", "0", "10:30" },
    };
    for (const Case& c : cases) {
        // No Return yet, so the half button has to work from text that was never confirmed.
        field("minute")->setText(c.typed);
        if (QString(c.action) == "enter")
            ui::pressKey(field("minute"), Qt::Key_Return);
        else
            click(c.action);
        EXPECT_EQ(text("minute"), c.minute) << c.typed.toStdString() << " " << c.action;
        EXPECT_EQ(text("price"), c.price) << c.typed.toStdString();
        EXPECT_EQ(text("totalAmount"), c.price) << c.typed.toStdString();
        EXPECT_EQ(text("receive"), c.price) << c.typed.toStdString();
        EXPECT_EQ(text("transTime"), c.start) << c.typed.toStdString();
        EXPECT_TRUE(hasFocus("employeeId")) << c.typed.toStdString();
    }

    // "4a" is no number, and 40000 lies beyond 32767, the largest signed 16-bit value. Both get
    // the same message, and the price stays at the 0 left by the last case.
    dialogs.info("分鐘/次錯誤.");
    typeEnter("minute", "4a");
    dialogs.info("分鐘/次錯誤.");
    typeEnter("minute", "40000");
    EXPECT_EQ(text("price"), "0");
}

TEST_F(SaleWindow, WithoutMinutesOrPriceOnTheServiceThePriceIsTyped)
{
    // A service without minutes gives no rate per minute, so typing 2 leaves the price at 300 and
    // only moves the start. The focus then goes to the price instead of the employee, because the
    // price is the next thing to type.
    form->applyService(addService("BX01", 0, 300, "身體", "夜間"));
    EXPECT_EQ(text("description"), "身體 夜間");
    EXPECT_EQ(text("transTime"), "10:30");
    typeEnter("minute", "2");
    EXPECT_EQ(text("transTime"), "10:28") << "the minutes still set the start";
    EXPECT_EQ(text("price"), "300.00");
    EXPECT_TRUE(hasFocus("price"));

    typeEnter("price", "250");
    EXPECT_EQ(text("totalAmount"), "250.00");
    EXPECT_EQ(text("receive"), "250.00");
    EXPECT_TRUE(hasFocus("employeeId"));
    // A refused price must leave the total at the last accepted one.
    dialogs.info("金額錯誤.");
    typeEnter("price", "2x");
    EXPECT_EQ(text("totalAmount"), "250.00");
}

// Enter reports the missing service, while the half button stays silent and adds nothing. The
// typed 45 remains in the box, and price and start keep their opening values.
TEST_F(SaleWindow, MinutesNeedAServiceFirst)
{
    dialogs.info("請先選擇服務.");
    typeEnter("minute", "45");
    EXPECT_EQ(text("transTime"), "10:30");
    NoOtherModal none;
    click("halfButton");
    EXPECT_EQ(text("minute"), "45");
    EXPECT_EQ(text("price"), "0");
}

TEST_F(SaleWindow, TheServicePickerChoosesTheServiceAndItsCancelChangesNothing)
{
    addService("BX01", 30, 250, "身體", "夜間");
    // Column 3 holds the service number. Clicking the row is enough to choose it and close the
    // picker.
    auto pick = onNextModal<TServiceListForm>([](TServiceListForm* list) {
        EXPECT_TRUE(list->actionPanel->isHidden());
        for (int row = 1; row < list->grid->rowCount(); ++row)
            if (list->grid->cells(3, row) == "BX01")
                ui::clickCell(*list->grid, 3, row);
    });
    click("selectServiceButton");
    ASSERT_TRUE(pick->done);
    EXPECT_EQ(text("serviceId"), "BX01");
    EXPECT_EQ(text("description"), "身體 夜間");
    EXPECT_EQ(text("price"), "250.00");
    EXPECT_EQ(text("minute"), "30");

    // Cancelling keeps the service chosen before, unlike the discount and employee pickers, where
    // a cancel clears the choice.
    pick = onNextModal<TServiceListForm>([](TServiceListForm* list) { list->reject(); });
    click("selectServiceButton");
    ASSERT_TRUE(pick->done);
    EXPECT_EQ(text("serviceId"), "BX01");
    EXPECT_EQ(text("price"), "250.00");
}

TEST_F(SaleWindow, EnterInTheNumberInvoiceOrDiscountFieldLooksTheServiceUpAgain)
{
    // The box turns typed letters into capitals by itself, before Return looks the number up.
    ui::typeText(field("serviceId"), "fa01");
    EXPECT_EQ(text("serviceId"), "FA01");
    ui::pressKey(field("serviceId"), Qt::Key_Return);
    EXPECT_EQ(text("description"), "面部 日間");

    typeEnter("minute", "30");
    EXPECT_EQ(text("price"), "300.00");
    // Return in this box repeats the service lookup, which discards the typed 30 minutes and their
    // 300.
    ui::pressKey(field("invoiceNo"), Qt::Key_Return);
    EXPECT_EQ(text("price"), "600.00") << "reset from the service";
    EXPECT_EQ(text("minute"), "60");

    // Text typed over the description is lost in the same way when the lookup runs again.
    field("description")->setText("自訂");
    ui::pressKey(field("discount"), Qt::Key_Return);
    EXPECT_EQ(text("description"), "面部 日間");

    // An unknown number keeps the previous service's price. The number stays in the box, focused
    // and selected, so that the next key replaces it.
    dialogs.info("找不到服務編號.");
    typeEnter("serviceId", "ZZ99");
    EXPECT_EQ(text("price"), "600.00");
    EXPECT_TRUE(hasFocus("serviceId"));
    EXPECT_EQ(field("serviceId")->selectedText(), "ZZ99");
}

TEST_F(SaleWindow, ADiscountAppliesToThePriceBeforeAnyDiscountAndNeverGoesBelowZero)
{
    addPriceDiscount("減十再八折", 10, 20);
    addPriceDiscount("五十元", 0, 0, 50);
    addPriceDiscount("減二百", 200, 0);
    form->applyService(addService("BX01", 0, 110));

    struct Step {
        QString discount; // empty: the picker is cancelled
        QString shown, price;
    };
    // From 110, taking off 10 and then 20 percent gives (110 - 10) * 0.8 = 80, and the fixed price
    // gives 50. Going back to the first discount gives 80 again and not (50 - 10) * 0.8 = 32, so
    // discounts never stack. A cancel restores 110, and taking off 200 stops at 0 instead of -90.
    const Step steps[] = {
        { "減十再八折", "減十再八折", "80.00" },
        { "五十元", "五十元", "50.00" },
        { "減十再八折", "減十再八折", "80.00" },
        { "", "", "110.00" },
        { "減二百", "減二百", "0" },
    };
    for (const Step& step : steps) {
        chooseDiscount(step.discount);
        EXPECT_EQ(text("discount"), step.shown) << step.discount.toStdString();
        EXPECT_EQ(text("price"), step.price) << step.discount.toStdString();
        EXPECT_EQ(text("totalAmount"), step.price) << step.discount.toStdString();
        EXPECT_EQ(text("receive"), step.price) << step.discount.toStdString();
    }

    // The service looked up again keeps the discount on its new price.
    form->applyService(facial);
    // (600 - 10) * 0.8 = 472. With 30 minutes the undiscounted price is 300, so the result is (300
    // - 10) * 0.8 = 232: the minutes change the base price first and the discount is then applied
    // afresh.
    chooseDiscount("減十再八折");
    EXPECT_EQ(text("price"), "472.00");
    typeEnter("minute", "30");
    EXPECT_EQ(text("price"), "232.00");
    ui::pressKey(field("invoiceNo"), Qt::Key_Return);
    EXPECT_EQ(text("price"), "472.00");
    EXPECT_EQ(text("discount"), "減十再八折");

    // A typed price is charged as typed, and a discount chosen next starts from it.
    typeEnter("price", "200");
    EXPECT_EQ(text("totalAmount"), "200.00");
    // The typed 200 has become the base, giving (200 - 10) * 0.8 = 152; starting from the
    // service's 600 would give 472 again.
    chooseDiscount("減十再八折");
    EXPECT_EQ(text("price"), "152.00");
}

TEST_F(SaleWindow, AOneUseDiscountIsRefusedToAMemberWhoUsedIt)
{
    const dbReference<Discount> once = addPriceDiscount("一次優惠", 0, 50, 0, true);
    addPriceDiscount("九折", 0, 10);
    addUse(chan, once, makeDbDateTime(2023, 1, 1));
    form->applyService(facial);
    // Another discount is in place first, so the refusal can be seen to keep it: 10 percent off
    // 600 is 540, while the refused half price would show 300.
    chooseDiscount("九折");
    dialogs.info("這優惠只可以享用一次, 這會員已經享用過, 不能再享用.");
    chooseDiscount("一次優惠");
    EXPECT_EQ(text("discount"), "九折");
    EXPECT_EQ(text("price"), "540.00");
}

TEST_F(SaleWindow, TheEmployeeIsFoundByNumberOrPickedAmongThoseWhoSell)
{
    form->applyService(facial);
    ui::typeText(field("employeeId"), "e1");
    ui::pressKey(field("employeeId"), Qt::Key_Return);
    EXPECT_EQ(text("employeeId"), "E1");
    EXPECT_EQ(text("employee"), "陳美");
    EXPECT_TRUE(hasFocus("receive")) << "the payment refreshed";

    // An unknown employee number empties both boxes, whereas an unknown service number stays for
    // correction.
    dialogs.info("找不到員工編號.");
    typeEnter("employeeId", "E9");
    EXPECT_EQ(text("employeeId"), "");
    EXPECT_EQ(text("employee"), "");

    auto pick = onNextModal<TEmployeeListForm>([](TEmployeeListForm* list) {
        EXPECT_EQ(list->roleFilter, 3);
        // Two rows are the headings and E1.
        EXPECT_EQ(list->grid->rowCount(), 2) << "E2 does not sell single sales";
        ui::clickCell(*list->grid, 1, 1);
    });
    click("selectEmployeeButton");
    EXPECT_TRUE(pick->done);
    EXPECT_EQ(text("employee"), "陳美");

    // The employee picked just before is cleared by the cancel, number and name alike.
    pick = onNextModal<TEmployeeListForm>([](TEmployeeListForm* list) { list->reject(); });
    click("selectEmployeeButton");
    EXPECT_EQ(text("employeeId"), "");
    EXPECT_EQ(text("employee"), "");

    // E1 is entered first so that there is something to clear. The empty number must pass without
    // a dialog.
    typeEnter("employeeId", "E1");
    typeEnter("employeeId", "");
    EXPECT_EQ(text("employee"), "") << "an empty number clears the employee";
}

// The single-sale window with the pole display and the drawer.
class SaleDevices : public WithPoleAndDrawer<SaleWindow> {
protected:
    // Builds the bytes expected on the display for one amount; mode "1" goes with the amount due
    // and "4" with the change. The escape \x1B ends where it should because neither s nor Q is a
    // hexadecimal digit, so the letters after it stay separate characters.
    static QByteArray shown(const char* mode, const char* text)
    {
        return QByteArray("\x1Bs") + mode + "\x1BQA " + text + "\r";
    }
};

TEST_F(SaleDevices, TheAmountDueGoesToTheDisplayTheChangeAndTheDrawerWaitForTheBooking)
{
    form->applyService(facial);
    EXPECT_EQ(display.readAll(), shown("1", "600.00"));
    payment()->setCurrentIndex(1);
    ui::pressKey(payment(), Qt::Key_Return);
    EXPECT_EQ(display.readAll(), shown("1", "600.00")) << "Enter in the payment method";
    EXPECT_TRUE(hasFocus("receive"));

    // 500 does not cover the 600 due, so the box returns to the total and the change stays 0.
    dialogs.info("收取金額不能少過總金額.");
    typeEnter("receive", "500");
    EXPECT_EQ(text("receive"), "600.00");
    EXPECT_EQ(text("change"), "0");
    EXPECT_EQ(drawer.readAll(200), QByteArray()) << "no drawer for too little";

    // Enter confirms the amount: 1000 - 600 = 400 is the change that the commit later sends to the
    // display.
    typeEnter("receive", "1000");
    EXPECT_EQ(text("receive"), "1000.00");
    EXPECT_EQ(text("change"), "400.00");
    EXPECT_TRUE(hasFocus("saveButton"));
    // Saving only closes the window with mrOk. Display and drawer wait for bookingCommitted, so a
    // sale that never gets stored opens no drawer.
    form->saveActionExecute();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(display.readAll(200), QByteArray()) << "no change before the sale is stored";
    EXPECT_EQ(drawer.readAll(200), QByteArray()) << "no drawer before the sale is stored";

    form->bookingCommitted();
    EXPECT_EQ(display.readAll(), shown("4", "400.00"));
    EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
}

TEST_F(SaleDevices, WithoutAConfirmedAmountReceivedTheDrawerStaysShut)
{
    form->applyService(facial);
    // Takes the amount due off the display's output, so the check at the end sees only what the
    // commit sends.
    display.readAll();
    form->saveActionExecute();
    ASSERT_EQ(form->result(), mrOk);
    // The window filled in the amount received by itself and nobody pressed Enter on it, so the
    // commit has no confirmed payment and sends nothing.
    form->bookingCommitted();
    EXPECT_EQ(display.readAll(200), QByteArray());
    EXPECT_EQ(drawer.readAll(200), QByteArray());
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
    // Listed in the order the save checks run. 32768 and 2147483648 are one past the largest
    // signed 16-bit and 32-bit values. 700 received fails because the change box still shows 0
    // where 700 - 600 = 100 is due.
    const Break breaks[] = {
        { "description", " ", "請輸入消費類型." },
        { "price", "六百", "金額錯誤." },
        { "markRate", "101", "所得值分倍率錯誤." },
        { "minute", "32768", "分鐘/次錯誤." },
        { "invoiceNo", "2147483648", "發票編號錯誤." },
        { "receive", "700", "收取或找贖金額錯誤." },
    };
    const int count = int(std::size(breaks));
    for (int first = 0; first < count; ++first) {
        QMap<QString, QString> kept;
        // Breaking this field and all later ones pins the order. With first at 2, the mark rate,
        // minutes, invoice number and amount received are all wrong, yet only the mark rate's
        // message may appear.
        for (int i = first; i < count; ++i) {
            kept[breaks[i].field] = text(breaks[i].field);
            field(breaks[i].field)->setText(breaks[i].text);
        }
        dialogs.info(breaks[first].message);
        form->saveActionExecute();
        EXPECT_EQ(form->result(), 0) << breaks[first].field;
        // The old texts must be back before the next round; a description left blank, for example,
        // would be reported ahead of the price.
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
        { "price", "700", "金額錯誤." }, // typed without Enter: the total still says 600
    };
    // Enter brings the change to 100.00, so the amounts agree before the cases start and each case
    // has just its own fault. Setting the change to 0 then breaks 700 - 600 = 100.
    typeEnter("receive", "700");
    for (const Extra& extra : extras) {
        const QString before = text(extra.field);
        field(extra.field)->setText(extra.text);
        dialogs.info(extra.message);
        form->saveActionExecute();
        EXPECT_EQ(form->result(), 0) << extra.field << " " << extra.text.toStdString();
        field(extra.field)->setText(before);
    }

    form->saveActionExecute();
    EXPECT_EQ(form->result(), mrOk) << "a confirmed change passes";
}

TEST_F(SaleWindow, SavingRightAfterThePaymentRefreshPassesTheChangeCheck)
{
    form->applyService(facial);
    // Applying the service already set the amount received to 600 and the change to 0, a pair that
    // the check accepts without Enter.
    form->saveActionExecute();
    EXPECT_EQ(form->result(), mrOk);
}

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
    child<TDatePicker>(form.get(), "transDate")->setDate(QDate(2024, 5, 14));
    field("transTime")->setText("09:45");
    // 45 minutes cost 450, and the discount makes that (450 - 10) * 0.8 = 352. The amount received
    // is typed after the discount because choosing one sets this box back to the price.
    typeEnter("receive", "500");

    Sale sale;
    form->readSale(sale);
    EXPECT_EQ(sale.member, chan);
    EXPECT_EQ(sale.service, facial);
    EXPECT_EQ(sale.employee, may);
    EXPECT_EQ(sale.transDate, makeDbDateTime(2024, 5, 14, 9, 45));
    EXPECT_STREQ(sale.description, "面部 日間");
    EXPECT_STREQ(sale.refNo, "R-7");
    EXPECT_DOUBLE_EQ(sale.price, 352);
    EXPECT_EQ(sale.minute, 45);
    EXPECT_EQ(sale.markRate, 2);
    EXPECT_DOUBLE_EQ(sale.receive, 500);
    EXPECT_EQ(sale.invoiceNo, 42);
    EXPECT_EQ(sale.payment, visa);
    // The fixed fee plus a percentage of the discounted price: 3 + 2.5 percent of 352 = 11.8.
    EXPECT_DOUBLE_EQ(sale.paymentCost, 3 + 2.5 * 352 * 0.01);
    // The discount hangs on a separate use record that the sale refers to, so the sale's own
    // discount reference stays null.
    EXPECT_TRUE(sale.discount.isNull());
    const DiscountUse use = storedRecord(sale.discountUse);
    EXPECT_EQ(use.member, chan);
    EXPECT_EQ(use.discount, tenOff);
    EXPECT_EQ(use.transDate, makeDbDateTime(2024, 5, 14, 10, 30))
        << "the picked date, without the typed time";

    // Each reading stores a use record, so reading into the same sale again has to delete the
    // earlier one, or the member would be left with two uses for one sale.
    const dbReference<DiscountUse> first = sale.discountUse;
    form->readSale(sale);
    EXPECT_FALSE(isStored(first));
    EXPECT_EQ(countOf<DiscountUse>(), 1);
    // Without a discount the use record is deleted and not replaced. Index -1 means no payment
    // method, which gives a null reference and no cost.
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
    // This sale names its discount directly instead of through a use record, and the window has to
    // show it all the same. No change is given; the 148.00 expected below is 500 - 352.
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
    TSaleForm view;
    view.printButton()->hide();
    view.autoPrintCount = 0;
    dbCursor<Sale> storedSales; // keeps the shown record's texts alive
    view.showSale(*storedSales.at(stored));
    view.saveButton()->hide();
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
    // With the save button hidden, the shortcut must not save either: the result stays 0 and the
    // window stays open.
    ui::pressShortcut(&view, QKeySequence(Qt::Key_F4));
    EXPECT_EQ(view.result(), 0) << "no save in a view";
    EXPECT_TRUE(view.isVisible());

    // A sale without member, payment method or amount received. The change must show 0 and not 0 -
    // 80 = -80.
    const dbReference<Sale> walkIn = addSale({ .member = {}, .transDate = now, .price = 80 });
    TSaleForm other;
    other.showSale(*storedSales.at(walkIn));
    EXPECT_EQ(child<TALEdit>(&other, "member")->text(), "非會員");
    EXPECT_EQ(child<TALEdit>(&other, "memberName")->text(), "");
    EXPECT_EQ(child<QComboBox>(&other, "payment")->currentIndex(), -1);
    EXPECT_EQ(child<TALEdit>(&other, "receive")->text(), "0");
    EXPECT_EQ(child<TALEdit>(&other, "change")->text(), "0");
    // Reading the window back over the stored record must not slip in a payment method, although a
    // new sale starts with the first one selected.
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
        // The clock is set before the window is made and the service applied, because the start is
        // counted back from it.
        setCurrentTimeForTesting(c.clock.stamp);
        TSaleForm sale;
        sale.prepareSale(chan);
        sale.applyService(facial);
        EXPECT_EQ(child<TDatePicker>(&sale, "transDate")->date(), toDateTime(c.stored).date());
        EXPECT_EQ(child<TALEdit>(&sale, "transTime")->text(), timeOfDayText(c.stored));
        sale.saveActionExecute();
        ASSERT_EQ(sale.result(), mrOk);
        // readSale fills the record while it is being booked, so the comparison below covers the
        // stored date and not just the boxes.
        const dbReference<Sale> booked = bookSale([&sale](Sale& record) { sale.readSale(record); });
        mainDatabase.commit();
        EXPECT_EQ(storedRecord(booked).transDate, c.stored) << ymdText(c.clock).toStdString();
    }
    // Minutes typed again move the start, and its day, back to today.
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 18, 0, 10).stamp);
    // This window was prepared at 10:30, yet the start follows the clock at the time of entry: the
    // service puts it at 23:10 the day before, and 5 minutes bring it to 00:05 today.
    form->applyService(facial);
    typeEnter("minute", "5");
    EXPECT_EQ(child<TDatePicker>(form.get(), "transDate")->date(), QDate(2024, 12, 18));
    EXPECT_EQ(text("transTime"), "00:05");
}

TEST_F(SaleWindow, AStartTimeThatIsNoTimeOfDayIsRefused)
{
    form->applyService(facial);
    // These look like times, but the hour goes past 23 or the minute past 59.
    for (const QString typed : { "25:61", "24:00", "12:60" }) {
        field("transTime")->setText(typed);
        dialogs.info("時間錯誤.");
        form->saveActionExecute();
        EXPECT_EQ(form->result(), 0) << typed.toStdString();
        EXPECT_TRUE(hasFocus("transTime"));
        Sale sale;
        // readSale checks the time again itself, so reading without an accepted save throws
        // instead of filling in some other time.
        EXPECT_THROW(form->readSale(sale), ConversionError) << "never the time the window opened";
    }
    // The refusals must leave the window usable, so a valid time still saves.
    field("transTime")->setText("09:05");
    form->saveActionExecute();
    EXPECT_EQ(form->result(), mrOk);
}

// The sale window printing a receipt on saving, with the pole display and the drawer attached.
class SaleOutputs : public SaleWindow {
protected:
    void SetUp() override
    {
        SaleWindow::SetUp();
        outputs = std::make_unique<FrontDeskOutputs>(1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // outputs that did not start.
        ASSERT_TRUE(outputs->running()) << outputs->failure().toStdString();
        // The window starts with a count of 0 when there is no receipt layout, so the count is set
        // here to get a receipt.
        form->autoPrintCount = 1;
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, while the window still exists.
        outputs.reset();
        SaleWindow::TearDown();
    }

    std::unique_ptr<FrontDeskOutputs> outputs;
};

TEST_F(SaleOutputs, NoBoxTakesATextThatIsNoSaneNumber)
{
    form->applyService(facial);
    EXPECT_FALSE(outputs->displayed().isEmpty()) << "the amount due";
    // What a refusal must leave behind: a window that is still open, with no result, and nothing
    // sent to the outputs.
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
                .save = [this] { form->saveActionExecute(); },
                .nothingDone = nothingSaved });

    // Enter refuses them as well, before anything reaches the display or the drawer.
    const NumberBox entered[] = {
        { "price", "金額錯誤." },
        { "minute", "分鐘/次錯誤.", true },
        { "receive", "金額錯誤." },
    };
    for (const NumberBox& box : entered)
        expectHostileTextsRefused(dialogs, box,
            { .window = [this] { return form.get(); },
                .save = [&] { ui::pressKey(field(box.name), Qt::Key_Return); },
                .nothingDone = nothingSaved });
    // The values accepted earlier must survive every refusal, since the save below compares the
    // price with the total.
    EXPECT_EQ(text("price"), "600.00");
    EXPECT_EQ(text("totalAmount"), "600.00");

    // What the window shows is sane: it is saved, and its receipt printed once it is stored.
    form->saveActionExecute();
    EXPECT_EQ(form->result(), mrOk);
    // An accepted save prints nothing yet; the receipt comes out with bookingCommitted.
    EXPECT_EQ(outputs->receipts(), 0);
    form->bookingCommitted();
    EXPECT_EQ(outputs->receipts(), 1);
}

TEST_F(SaleWindow, TheNumberPadFillsThePriceAndTheAmountReceived)
{
    // A service with neither minutes nor price adds no amount of its own, so the figures below
    // come from the pad.
    form->applyService(addService("BX01", 0, 0));
    auto pad = onNextModal<TNumPadForm>([](TNumPadForm* numbers) {
        numbers->num()->setText("250");
        numbers->saveActionExecute();
    });
    emit child<TLabel3D>(form.get(), "priceLabel")->clicked();
    EXPECT_TRUE(pad->done);
    // The pad's text is copied as typed, while the total computed from it is formatted with two
    // decimals.
    EXPECT_EQ(text("price"), "250");
    EXPECT_EQ(text("totalAmount"), "250.00");
    EXPECT_EQ(text("receive"), "250.00");

    pad = onNextModal<TNumPadForm>([](TNumPadForm* numbers) {
        numbers->num()->setText("300");
        numbers->saveActionExecute();
    });
    emit child<TLabel3D>(form.get(), "receiveLabel")->clicked();
    EXPECT_TRUE(pad->done);
    // Accepting the pad also confirms the amount as Enter would: 300 - 250 = 50.
    EXPECT_EQ(text("change"), "50.00");
}

} // namespace
