#include "SaleFormTest.h"
#include "controls/DatePicker.h"
#include "controls/Label3d.h"
#include "packages/TServiceListForm.h"
#include "staff/TEmployeeListForm.h"
#include "ui/TNumPadForm.h"

#include <QLabel>

namespace {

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
    EXPECT_TRUE(child<TXiButton>(form.get(), "printButton")->isVisibleTo(form.get()))
        << "no receipt layout yet: no automatic copies";

    const dbReference<Member> vip = addMember("V001", "何貴賓");
    dbCursor<Member> member(dbCursorForUpdate);
    member.at(vip);
    member->vip = true;
    member.update();
    addSale({ .member = chan, .transDate = now, .invoiceNo = 41 });
    TSaleForm other(TakingsMode::newRecord);
    other.prepareSale(vip);
    EXPECT_FALSE(child<QLabel>(&other, "vip")->isHidden());
    EXPECT_EQ(child<TALEdit>(&other, "invoiceNo")->text(), "42");
}

TEST_F(SaleWindow, AServiceSetsTypePriceAndMinutesAndTheMinutesSetPriceAndStartTime)
{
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
    const Case cases[] = {
        { "45", "enter", "45", "450.00", "09:45" },
        { "60", "halfButton", "90", "900.00", "09:00" },
        { "45", "halfButton", "75", "750.00", "09:15" },
        { "0", "enter", "0", "0", "10:30" },
    };
    for (const Case& c : cases) {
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

    dialogs.info("分鐘/次錯誤.");
    typeEnter("minute", "4a");
    dialogs.info("分鐘/次錯誤.");
    typeEnter("minute", "40000");
    EXPECT_EQ(text("price"), "0");
}

TEST_F(SaleWindow, WithoutMinutesOrPriceOnTheServiceThePriceIsTyped)
{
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
    dialogs.info("金額錯誤.");
    typeEnter("price", "2x");
    EXPECT_EQ(text("totalAmount"), "250.00");
}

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

    pick = onNextModal<TServiceListForm>([](TServiceListForm* list) { list->reject(); });
    click("selectServiceButton");
    ASSERT_TRUE(pick->done);
    EXPECT_EQ(text("serviceId"), "BX01");
    EXPECT_EQ(text("price"), "250.00");
}

TEST_F(SaleWindow, EnterInTheNumberInvoiceOrDiscountFieldLooksTheServiceUpAgain)
{
    ui::typeText(field("serviceId"), "fa01");
    EXPECT_EQ(text("serviceId"), "FA01");
    ui::pressKey(field("serviceId"), Qt::Key_Return);
    EXPECT_EQ(text("description"), "面部 日間");

    typeEnter("minute", "30");
    EXPECT_EQ(text("price"), "300.00");
    ui::pressKey(field("invoiceNo"), Qt::Key_Return);
    EXPECT_EQ(text("price"), "600.00") << "reset from the service";
    EXPECT_EQ(text("minute"), "60");

    field("description")->setText("自訂");
    ui::pressKey(field("discount"), Qt::Key_Return);
    EXPECT_EQ(text("description"), "面部 日間");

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
    chooseDiscount("減十再八折");
    EXPECT_EQ(text("price"), "152.00");
}

TEST_F(SaleWindow, AOneUseDiscountIsRefusedToAMemberWhoUsedIt)
{
    const dbReference<Discount> once = addPriceDiscount("一次優惠", 0, 50, 0, true);
    addPriceDiscount("九折", 0, 10);
    addUse(chan, once, makeDbDateTime(2023, 1, 1));
    form->applyService(facial);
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

    dialogs.info("找不到員工編號.");
    typeEnter("employeeId", "E9");
    EXPECT_EQ(text("employeeId"), "");
    EXPECT_EQ(text("employee"), "");

    auto pick = onNextModal<TEmployeeListForm>([](TEmployeeListForm* list) {
        EXPECT_EQ(list->roleFilter, 3);
        EXPECT_EQ(list->grid->rowCount(), 2) << "E2 does not sell single sales";
        ui::clickCell(*list->grid, 1, 1);
    });
    click("selectEmployeeButton");
    EXPECT_TRUE(pick->done);
    EXPECT_EQ(text("employee"), "陳美");

    pick = onNextModal<TEmployeeListForm>([](TEmployeeListForm* list) { list->reject(); });
    click("selectEmployeeButton");
    EXPECT_EQ(text("employeeId"), "");
    EXPECT_EQ(text("employee"), "");

    typeEnter("employeeId", "E1");
    typeEnter("employeeId", "");
    EXPECT_EQ(text("employee"), "") << "an empty number clears the employee";
}

TEST_F(SaleWindow, TheNumberPadFillsThePriceAndTheAmountReceived)
{
    form->applyService(addService("BX01", 0, 0));
    auto pad = onNextModal<TNumPadForm>([](TNumPadForm* numbers) {
        numbers->num()->setText("250");
        numbers->saveActionExecute();
    });
    emit child<TLabel3D>(form.get(), "priceLabel")->clicked();
    EXPECT_TRUE(pad->done);
    EXPECT_EQ(text("price"), "250");
    EXPECT_EQ(text("totalAmount"), "250.00");
    EXPECT_EQ(text("receive"), "250.00");

    pad = onNextModal<TNumPadForm>([](TNumPadForm* numbers) {
        numbers->num()->setText("300");
        numbers->saveActionExecute();
    });
    emit child<TLabel3D>(form.get(), "receiveLabel")->clicked();
    EXPECT_TRUE(pad->done);
    EXPECT_EQ(text("change"), "50.00");
}

} // namespace
