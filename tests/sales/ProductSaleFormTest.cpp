#include "ProductSaleFormTest.h"
#include "data/Numbers.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleDiscountForm.h"
#include "stock/TProductListForm.h"
#include "support/HostileNumbers.h"

#include <QComboBox>

namespace {

TEST_F(ProductSaleForm, LinesArePricedByTheCustomersTier)
{
    struct Case {
        bool vip, isMember;
        double packagePrice, memberPrice;
        QString price;
    };
    const Case cases[] = {
        { true, true, 0, 80, "80.00" }, // VIP without a VIP price: member price
        { true, false, 0, 80, "100.00" }, // not sold as a member: shop price
        { true, false, 70, 80, "70.00" },
        { false, true, 70, 80, "80.00" }, // the VIP price only for VIP members
        { false, true, 0, 0, "100.00" },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "P" + std::to_string(++n);
        addProduct({ .id = id,
            .name = "面霜",
            .quantity = 5,
            .salePrice = 100,
            .memberPrice = c.memberPrice,
            .packagePrice = c.packagePrice });
        open(addMember("M" + id, "客", c.vip), c.isMember);
        addLine(QString::fromStdString(id));
        EXPECT_EQ(ui::gridRow(*grid(), 1).mid(1),
            QStringList({ QString::fromStdString(id), "面霜", "100.00", c.price, "1", c.price }))
            << n;
        EXPECT_EQ(field("totalAmount")->text(), c.price);
        EXPECT_EQ(field("receive")->text(), c.price) << "the amount due is proposed as received";
    }
}

TEST_F(ProductSaleForm, AddingALineChecksProductQuantityPriceAndStockInTurn)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    open(buyer);
    dialogs.info("請先選擇貨品.");
    child<TXiButton>(form.get(), "addItemButton")->click();

    dialogs.info("找不到貨品編號.");
    addLine("X9");
    EXPECT_EQ(field("id")->selectedText(), "X9");

    {
        NoOtherModal none; // a quantity below 1 adds nothing, silently
        addLine("C1", "0");
        field("quantity")->setText("-2");
        child<TXiButton>(form.get(), "addItemButton")->click();
    }
    const struct {
        QString quantity, price, message;
    } refusals[] = {
        { "128", "100", "數量不能多個127." },
        { "6", "100", "數量不足." },
        { "x", "100", "數值錯誤." },
        { "2", "abc", "數值錯誤." },
    };
    for (const auto& r : refusals) {
        field("quantity")->setText(r.quantity);
        field("price")->setText(r.price);
        dialogs.info(r.message);
        child<TXiButton>(form.get(), "addItemButton")->click();
    }
    EXPECT_EQ(grid()->rowCount(), 1);

    // Each line is checked against the stock alone: two lines of 4 from a stock of 5.
    addLine("C1", "4");
    EXPECT_EQ(field("quantity")->text(), "1");
    EXPECT_EQ(field("id")->text(), "");
    addLine("C1", "4");
    EXPECT_EQ(column(5), QStringList({ "4", "4" }));
    EXPECT_EQ(field("totalQuantity")->text(), "8");
    EXPECT_EQ(field("totalAmount")->text(), "800.00");

    grid()->selectRow(1);
    dialogs.confirm(true, "刪除 '面霜' 嗎?");
    child<QAction>(form.get(), "deleteItem")->trigger();
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(field("totalQuantity")->text(), "4");
    EXPECT_EQ(field("totalAmount")->text(), "400.00");
    grid()->selectRow(1);
    dialogs.confirm(true);
    child<QAction>(form.get(), "deleteItem")->trigger();
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(field("totalAmount")->text(), "0");
}

TEST_F(ProductSaleForm, SaveChecksInTurnThenReadsTheSale)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    open(buyer);
    dialogs.info("請選擇貨品.");
    save();

    addLine("C1", "2");
    field("markRate")->setText("101");
    dialogs.info("所得值分倍率錯誤.");
    save();
    field("markRate")->setText("3");

    field("receive")->setText("500");
    dialogs.info("收取或找贖金額錯誤."); // typed but not confirmed with Enter
    save();
    confirmReceived();
    EXPECT_EQ(field("change")->text(), "300.00");

    field("invoiceNo")->setText("A1");
    dialogs.info("發票編號錯誤.");
    save();
    field("invoiceNo")->setText("7");
    field("refNo")->setText("R-1");
    save();
    EXPECT_EQ(form->result(), mrOk);

    ProductSale sale;
    form->readProductSale(sale);
    EXPECT_EQ(sale.member, buyer);
    EXPECT_EQ(sale.price, 200);
    EXPECT_EQ(sale.quantity, 2);
    EXPECT_EQ(sale.receive, 500);
    EXPECT_EQ(sale.markRate, 3);
    EXPECT_EQ(sale.invoiceNo, 7);
    EXPECT_STREQ(sale.refNo, "R-1");
    EXPECT_FALSE(sale.payment.isNull());
    EXPECT_TRUE(sale.packageBuy.isNull());
    const QList<ProductSaleLine> lines = form->saleLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[0].price, 100);
}

TEST_F(ProductSaleForm, ThePackagePageListsTheMembersUsableCashPackages)
{
    const dbReference<Member> other = addMember("B002", "李小明");
    addPackage({ .member = buyer,
        .id = "OLD",
        .priceLeft = 80,
        .isShare = true,
        .shareUser1 = "B002",
        .ageDays = 30 });
    addPackage({ .member = buyer, .id = "NEW", .priceLeft = 300.5, .ageDays = 1 });
    addPackage({ .member = buyer, .id = "EXPIRED", .expireDays = -1 });
    addPackage({ .member = buyer, .id = "MINUTES", .minute = 600 });
    addPackage({ .member = buyer, .id = "EMPTY", .priceLeft = 0 });
    addPackage({ .member = other, .id = "OTHERS" });
    open(buyer);
    EXPECT_TRUE(pages()->isTabVisible(1));
    EXPECT_EQ(column(2, "packageBuyGrid"), QStringList({ "NEW", "OLD" }));
    EXPECT_EQ(column(3, "packageBuyGrid"), QStringList({ "否", "是" }));
    EXPECT_EQ(column(4, "packageBuyGrid"), QStringList({ "300.50", "80" }));
    EXPECT_TRUE(child<QWidget>(form.get(), "sharePanel")->isHidden());

    pages()->setCurrentIndex(1);
    ui::clickCell(*grid("packageBuyGrid"), 2, 2);
    EXPECT_FALSE(child<QWidget>(form.get(), "sharePanel")->isHidden());
    auto* user = child<QComboBox>(form.get(), "user");
    EXPECT_EQ(user->count(), 1);
    EXPECT_EQ(user->itemText(0), "B002");
    user->setEditText("B002");
    EXPECT_EQ(field("chinese")->text(), "李小明");

    open(addMember("C003"));
    EXPECT_FALSE(pages()->isTabVisible(1)) << "no cash package of its own";
}

TEST_F(ProductSaleForm, APackagePaysUpToItsBalance)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 300 });
    addProduct({ .id = "C2", .name = "面膜", .quantity = 5, .salePrice = 0.01 });
    const dbReference<PackageBuy> package
        = addPackage({ .member = buyer, .priceLeft = 300, .priceValue = 200 });
    open(buyer);
    addLine("C1");
    pages()->setCurrentIndex(1);
    ui::clickCell(*grid("packageBuyGrid"), 2, 1);
    child<QComboBox>(form.get(), "user")->setEditText("x1");
    dialogs.info("找不到會員編號 'X1'");
    save();
    EXPECT_EQ(child<QComboBox>(form.get(), "user")->currentText(), "X1");
    child<QComboBox>(form.get(), "user")->setEditText("");

    addLine("C2");
    dialogs.info("現金套票金額不足.");
    save();
    grid()->selectRow(2);
    dialogs.confirm(true);
    child<QAction>(form.get(), "deleteItem")->trigger();
    save();
    ASSERT_EQ(form->result(), mrOk);

    bookProductSale([this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines());
    mainDatabase.commit();
    const ProductSale sale = allRecords<ProductSale>().at(0);
    EXPECT_EQ(sale.packageBuy, package);
    EXPECT_TRUE(sale.payment.isNull()) << "a package sale has no payment method";
    EXPECT_EQ(sale.paymentCost, 0);
    EXPECT_EQ(sale.priceValue, 200);
    EXPECT_EQ(storedRecord(package).priceLeft, 0);
    EXPECT_EQ(storedRecord(buyer).mark, 0);
}

TEST_F(ProductSaleForm, ADiscountIsSpreadOverTheLinesInProportion)
{
    addProduct({ .id = "A", .name = "甲", .quantity = 50, .salePrice = 30 });
    addProduct({ .id = "B", .name = "乙", .quantity = 50, .salePrice = 30 });
    struct Case {
        NewDiscount discount;
        QStringList amounts, unitPrices;
        QString total;
    };
    const Case cases[] = {
        // An amount off larger than the sale leaves it free, not below nothing.
        { { .name = "減二百", .fixed = 200 }, { "0", "0" }, { "0", "0" }, "0" },
        { { .name = "套裝價", .fixedPrice = 100 }, { "40.00", "60.00" }, { "20.00", "20.00" }, "100.00" },
        { { .name = "減三十九折", .fixed = 30, .ratio = 10 }, { "43.20", "64.80" }, { "21.60", "21.60" },
            "108.00" },
    };
    for (const Case& c : cases) {
        addDiscount(c.discount);
        open(buyer);
        addLine("A", "2");
        addLine("B", "3");
        pickDiscount(QString::fromStdString(c.discount.name));
        EXPECT_EQ(column(6), c.amounts) << c.discount.name;
        EXPECT_EQ(column(4), c.unitPrices) << c.discount.name;
        EXPECT_EQ(field("totalAmount")->text(), c.total);
        EXPECT_EQ(field("receive")->text(), c.total);
        EXPECT_EQ(field("discount")->text(), QString::fromStdString(c.discount.name));
    }

    // Cancelling the picker drops the discount and restores the tier prices.
    pickDiscount();
    EXPECT_EQ(field("discount")->text(), "");
    EXPECT_EQ(column(6), QStringList({ "60.00", "90.00" }));
    EXPECT_EQ(field("totalAmount")->text(), "150.00");
}

TEST_F(ProductSaleForm, ADiscountFromTheShopPriceAndAOneUseDiscount)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100, .memberPrice = 80 });
    addDiscount({ .name = "原價九折", .ratio = 10, .originalPrice = true });
    const dbReference<Discount> once = addDiscount({ .name = "一次", .ratio = 50, .oneOnly = true });
    DiscountUse used;
    used.member = buyer;
    used.discount = once;
    insert(used);
    mainDatabase.commit();

    open(buyer);
    {
        NoOtherModal none; // no discount while the total reads "0"
        child<TXiButton>(form.get(), "discountButton")->click();
    }
    addLine("C1");
    EXPECT_EQ(field("totalAmount")->text(), "80.00");
    pickDiscount("原價九折");
    EXPECT_EQ(column(6), QStringList({ "90.00" })) << "from the shop price 100, not the member's 80";

    dialogs.info("這優惠只可以享用一次, 這會員已經享用過, 不能再享用.");
    pickDiscount("一次");
    EXPECT_EQ(field("discount")->text(), "原價九折");
    EXPECT_EQ(column(6), QStringList({ "90.00" }));

    // Another member may use it once.
    open(addMember("B002"));
    addLine("C1");
    pickDiscount("一次");
    EXPECT_EQ(column(6), QStringList({ "40.00" }));
}

TEST_F(ProductSaleForm, TheLineDialogDiscountsToWholeDollars)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 99 });
    open(buyer, false);
    addLine("C1");
    struct Case {
        QString quantity, discount;
        bool quickButton;
        QString unitPrice, amount;
    };
    const Case cases[] = {
        { "3", "20", true, "79.00", "237.00" }, // 79.2 rounded
        { "1", "15", false, "84.00", "84.00" }, // 84.15 down
        { "2", "50", false, "50.00", "100.00" }, // 49.5 up
    };
    for (const Case& c : cases) {
        grid()->selectRow(1);
        auto dialog = onNextModal<TProductSaleDiscountForm>([&c](TProductSaleDiscountForm* d) {
            EXPECT_EQ(child<TALEdit>(d, "price")->text(), "99.00");
            child<TALEdit>(d, "quantity")->setText(c.quantity);
            if (c.quickButton) {
                child<TXiButton>(d, "discount20Button")->click();
            } else {
                child<TALEdit>(d, "discount")->setText(c.discount);
                ui::pressKey(child<TALEdit>(d, "discount"), Qt::Key_Return);
            }
            child<QAction>(d, "saveAction")->trigger();
        });
        ui::doubleClickCell(*grid(), 2, 1);
        ASSERT_TRUE(dialog->done);
        EXPECT_EQ(ui::gridRow(*grid(), 1).mid(4), QStringList({ c.unitPrice, c.quantity, c.amount }));
        EXPECT_EQ(field("totalAmount")->text(), c.amount);
        EXPECT_EQ(field("totalQuantity")->text(), c.quantity) << "the totals follow the lines";
    }

    // A quantity outside 1 to 127 stays in the dialog.
    grid()->selectRow(1);
    auto dialog = onNextModal<TProductSaleDiscountForm>([this](TProductSaleDiscountForm* d) {
        for (const auto& [quantity, message] : { std::pair { "0", "數值錯誤." },
                 std::pair { "128", "數量不能多個127." }, std::pair { "x", "數值錯誤." } }) {
            child<TALEdit>(d, "quantity")->setText(quantity);
            dialogs.info(message);
            child<QAction>(d, "saveAction")->trigger();
            EXPECT_TRUE(d->isVisible());
        }
        child<QAction>(d, "cancelAction")->trigger();
    });
    ui::doubleClickCell(*grid(), 2, 1);
    ASSERT_TRUE(dialog->done);
    EXPECT_EQ(field("totalQuantity")->text(), "2");
}

TEST_F(ProductSaleForm, AStoredSaleWithoutAMethodOrPackageKeepsNone)
{
    const dbReference<Product> cream = addProduct({ .id = "C1", .name = "面霜", .quantity = 5 });
    const dbReference<ProductSale> stored = bookProductSale(
        [this](ProductSale& sale) {
            sale.member = buyer;
            sale.price = 100;
            sale.quantity = 1;
        },
        { { cream, 1, 100 } });
    mainDatabase.commit();

    form = std::make_unique<TProductSaleForm>(TakingsMode::change);
    dbCursor<ProductSale> sale; // keeps the shown record's texts alive
    form->showProductSale(*sale.at(stored));
    EXPECT_EQ(child<QComboBox>(form.get(), "payment")->currentIndex(), -1);
    ProductSale edited = storedRecord(stored);
    form->readProductSale(edited);
    EXPECT_TRUE(edited.payment.isNull()) << "no method chosen by the edit";
    EXPECT_EQ(edited.paymentCost, 0);
}

TEST_F(ProductSaleForm, TheLineDialogTakesADiscountOfNoMoreThanTheWholePrice)
{
    addProduct({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 100 });
    open(buyer, false);
    addLine("C1");
    grid()->selectRow(1);
    auto dialog = onNextModal<TProductSaleDiscountForm>([this](TProductSaleDiscountForm* d) {
        const NumberBox boxes[] = {
            { "quantity", "數值錯誤.", true },
            { "price", "數值錯誤." },
            { "discount", "數值錯誤." },
        };
        for (const NumberBox& box : boxes)
            expectHostileTextsRefused(dialogs, box,
                { .window = [d] { return d; },
                    .save = [d] { child<QAction>(d, "saveAction")->trigger(); },
                    .nothingDone = [d] { EXPECT_TRUE(d->isVisible()) << "saved"; } });
        // 150 % off would make the line a refund; Enter refuses it as the save does.
        child<TALEdit>(d, "discount")->setText("150");
        dialogs.info("數值錯誤.");
        ui::pressKey(child<TALEdit>(d, "discount"), Qt::Key_Return);
        EXPECT_EQ(child<TALEdit>(d, "amount")->text(), "100.00");
        dialogs.info("數值錯誤.");
        child<QAction>(d, "saveAction")->trigger();
        EXPECT_TRUE(d->isVisible());
        // Separators in their places are taken, as in the line's texts.
        child<TALEdit>(d, "price")->setText("1,000");
        child<TALEdit>(d, "discount")->setText("100");
        child<QAction>(d, "saveAction")->trigger();
    });
    ui::doubleClickCell(*grid(), 2, 1);
    ASSERT_TRUE(dialog->done);
    EXPECT_EQ(ui::gridRow(*grid(), 1).mid(4), QStringList({ "0", "1", "0" }));
    EXPECT_EQ(field("totalAmount")->text(), "0");
}

} // namespace
