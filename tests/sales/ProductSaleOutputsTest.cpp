#include "ProductSaleFormTest.h"
#include "stock/TProductListForm.h"
#include "support/HostileNumbers.h"

namespace {

TEST_F(ProductSaleOutputs, ASalePaidFromACashPackageOpensNoDrawerOnceStored)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    addPackage({ .member = buyer, .priceLeft = 500 });
    open(buyer);
    addLine("C1");
    field("receive")->setText("150");
    confirmReceived();
    pages()->setCurrentIndex(1);
    ui::clickCell(*grid("packageBuyGrid"), 2, 1);
    save();
    ASSERT_EQ(form->result(), mrOk);
    outputs->displayed();
    form->bookingCommitted();
    EXPECT_EQ(outputs->receipts(), 1);
    EXPECT_TRUE(outputs->drawerKicks().isEmpty()) << "no money taken";
    EXPECT_FALSE(outputs->displayed().contains("\x1Bs4")) << "no change shown";
}

TEST_F(ProductSaleOutputs, F11PrintsNothingTheSaveWouldRefuse)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    open(buyer);
    addLine("C1");
    outputs->displayed();
    expectNothingPrinted(dialogs, *outputs, form.get(),
        { { "markRate", "1.5", "所得值分倍率錯誤." }, { "totalAmount", "-5", "數值錯誤." },
            { "totalAmount", "1E2", "數值錯誤." }, { "totalQuantity", "x", "數值錯誤." },
            { "receive", "-5", "收取或找贖金額錯誤." }, { "invoiceNo", "1.5", "發票編號錯誤." } });
    child<QAction>(form.get(), "printAction")->trigger();
    EXPECT_EQ(outputs->receipts(), 1);
}

TEST_F(ProductSaleOutputs, NoBoxTakesATextThatIsNoSaneNumber)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    addPackage({ .member = buyer, .priceLeft = 500 });
    open(buyer);
    ASSERT_TRUE(child<TXiButton>(form.get(), "printButton")->isHidden()) << "one automatic copy";
    addLine("C1", "2");
    confirmReceived();
    outputs->displayed();
    EXPECT_TRUE(outputs->drawerKicks().isEmpty()) << "the drawer waits for the booking";
    auto save = [this] { this->save(); };
    auto nothingSaved = [this] {
        EXPECT_EQ(form->result(), 0) << "saved";
        outputs->expectNothingOut();
    };
    const NumberBox saved[] = {
        { "markRate", "所得值分倍率錯誤.", true },
        { "totalAmount", "數值錯誤." },
        { "totalQuantity", "數值錯誤.", true },
        { "receive", "收取或找贖金額錯誤." },
        { "invoiceNo", "發票編號錯誤.", true },
    };
    const RefusalRun saving {
        .window = [this] { return form.get(); }, .save = save, .nothingDone = nothingSaved
    };
    for (const NumberBox& box : saved)
        expectHostileTextsRefused(dialogs, box, saving);

    // Paid from a cash package, a typed total is refused the same: a negative one would refund.
    pages()->setCurrentIndex(1);
    ui::clickCell(*grid("packageBuyGrid"), 2, 1);
    for (const NumberBox& box :
        { NumberBox { "totalAmount", "數值錯誤." }, NumberBox { "totalQuantity", "數值錯誤.", true } })
        expectHostileTextsRefused(dialogs, box, saving);
    pages()->setCurrentIndex(0);

    expectHostileTextsRefused(dialogs, { "receive", "數值錯誤." },
        { .window = [this] { return form.get(); },
            .save = [this] { confirmReceived(); },
            .nothingDone = nothingSaved });

    // A line's price and quantity, for a product chosen in the picker.
    auto pick = onNextModal<TProductListForm>([](TProductListForm* list) {
        list->grid->selectRow(1);
        list->done(mrOk);
    });
    child<TXiButton>(form.get(), "selectProductButton")->click();
    ASSERT_TRUE(pick->done);
    ui::showWindow(form.get()); // active again once the picker has gone
    auto add = [this] { child<TXiButton>(form.get(), "addItemButton")->click(); };
    auto nothingAdded = [this] {
        EXPECT_EQ(grid()->rowCount(), 2) << "a line added";
        outputs->expectNothingOut();
    };
    const RefusalRun adding {
        .window = [this] { return form.get(); }, .save = add, .nothingDone = nothingAdded
    };
    expectHostileTextsRefused(dialogs, { "price", "數值錯誤." }, adding);
    // A quantity below 1 adds nothing and says nothing.
    expectHostileTextsRefused(dialogs, { "quantity", "數值錯誤.", true, { "-1" } }, adding);

    save();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(outputs->receipts(), 0);
    form->bookingCommitted();
    EXPECT_EQ(outputs->receipts(), 1);
    EXPECT_FALSE(outputs->drawerKicks().isEmpty());
}

} // namespace
