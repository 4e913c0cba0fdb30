#include "ProductSaleFormTest.h"
#include "data/TypedNumbers.h"
#include "sales/PaymentMethods.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleDiscountForm.h"
#include "support/DecimalPlaces.h"
#include "support/PoleAndDrawer.h"
#include "support/TypedFigures.h"

#include <functional>
#include <vector>

namespace {

class ProductSaleFigures : public ProductSaleForm {
protected:
    static std::vector<double> itemPrices(dbReference<ProductSale> sale)
    {
        std::vector<double> prices;
        for (dbReference<ProductSaleItem> item : storedRecord(sale).items)
            prices.push_back(storedRecord(item).price);
        return prices;
    }

    // The sum of the sale's items, quantity times price, as the product-sales report adds them.
    static double itemsTotal(dbReference<ProductSale> sale)
    {
        double total = 0;
        for (dbReference<ProductSaleItem> item : storedRecord(sale).items)
            total += storedRecord(item).quantity * storedRecord(item).price;
        return total;
    }

    // Opens the stored sale, does `touch` to it, saves it and books the edit as its list does.
    void saveTouched(dbReference<ProductSale> stored, const std::function<void()>& touch)
    {
        form = std::make_unique<TProductSaleForm>(TakingsMode::change);
        form->isMember = true;
        dbCursor<ProductSale> shown; // keeps the shown record's texts alive
        form->showProductSale(*shown.at(stored));
        ui::showWindow(form.get());
        touch();
        save();
        ASSERT_EQ(form->result(), mrOk);
        ASSERT_EQ(changeProductSale(
                      stored, [this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines()),
            "");
        mainDatabase.commit();
    }
    // The same with nothing touched: every payment box shows an amount.
    void saveUnchanged(dbReference<ProductSale> stored)
    {
        saveTouched(stored, [this] {
            for (const char* name : { "totalAmount", "receive", "change" })
                EXPECT_TRUE(typedAmount(field(name)->text()))
                    << name << " shows " << field(name)->text().toStdString();
        });
    }

    // Books a stored sale of `quantity` units of `product` at `price` to the buyer, paid from the
    // package or else by `method` with `received`, its points and fee earned.
    dbReference<ProductSale> bookStored(dbReference<Product> product, int quantity, double price,
        dbReference<PackageBuy> package, dbReference<Payment> method, double received)
    {
        const double total = quantity * price;
        const dbReference<ProductSale> stored = bookProductSale(
            [&](ProductSale& sale) {
                sale.member = buyer;
                sale.transDate = now;
                sale.price = total;
                sale.quantity = quantity;
                sale.markRate = 1;
                sale.receive = package.isNull() ? received : 0;
                sale.payment = package.isNull() ? method : dbReference<Payment>();
                sale.paymentCost = package.isNull() ? paymentCost(method, total) : 0;
                sale.packageBuy = package;
            },
            { { product, quantity, price } });
        mainDatabase.commit();
        return stored;
    }

    // Each line shows the amount that its unit price and quantity as shown give.
    void expectLinesAgree() const
    {
        for (const QStringList& line : ui::gridRows(*grid()))
            EXPECT_EQ(line[6], amountBoxText(line[5].toInt() * parseRealText(line[4])))
                << line.join(' ').toStdString();
    }

    // The line dialog on the row, driven by `drive`.
    void onLineDialog(int row, const std::function<void(TProductSaleDiscountForm*)>& drive)
    {
        grid()->selectRow(row);
        auto dialog = onNextModal<TProductSaleDiscountForm>(drive);
        ui::doubleClickCell(*grid(), 2, row);
        EXPECT_TRUE(dialog->done);
    }
};

// A stored sale opens and saves unchanged whatever the decimals, paid by a method or from a cash
// package: its total, its lines, the package's balance and the member's points stay as they were,
// half a dollar that the decimals round up and the money bound included.
TEST_F(ProductSaleFigures, AStoredSaleOpensAndSavesUnchangedUnderEveryDecimals)
{
    const dbReference<Payment> cash = paymentMethods().front().ref;
    struct Case {
        const char* name;
        double price;
        bool fromPackage;
        double receive;
    };
    const Case cases[] = {
        { "half a dollar by a method", 18.5, false, 20 },
        { "half a dollar from a package", 18.5, true, 0 },
        { "at the bound by a method", amountHighest, false, amountHighest },
    };
    int number = 0;
    underEveryDecimals([&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string id = "C" + std::to_string(++number);
            const dbReference<Product> product
                = addProduct({ .id = id, .name = "面霜", .quantity = 5, .salePrice = c.price });
            const dbReference<PackageBuy> package = c.fromPackage
                ? addPackage({ .member = buyer, .id = id, .priceLeft = 500, .priceValue = 500 })
                : dbReference<PackageBuy>();
            const dbReference<ProductSale> stored = bookStored(product, 1, c.price, package, cash, c.receive);
            const double points = storedRecord(buyer).mark;
            const double balance = c.fromPackage ? storedRecord(package).priceLeft : 0;

            saveUnchanged(stored);
            const ProductSale saved = storedRecord(stored);
            EXPECT_EQ(saved.price, c.price);
            EXPECT_EQ(saved.receive, c.receive);
            EXPECT_EQ(itemPrices(stored), std::vector<double> { c.price });
            EXPECT_EQ(storedRecord(buyer).mark, points);
            if (c.fromPackage) {
                EXPECT_EQ(storedRecord(package).priceLeft, balance);
            }
        }
    });
}

// A stored sale keeps the figures of every line the user does not change while other lines are
// touched, under every decimals, paid from a cash package or by card: its package balance, fee,
// points and lines stay as stored and its lines add up to its total, half a dollar that the
// decimals round up or cents they do not show included. Each line shows the amount that its unit
// price and quantity give as shown.
TEST_F(ProductSaleFigures, AStoredSaleKeepsTheLinesTheUserDidNotChange)
{
    Payment visa;
    visa.method = "VISA";
    visa.ratio = 2.5;
    const dbReference<Payment> card = insert(visa);
    mainDatabase.commit();
    addProduct({ .id = "X", .name = "面膜", .quantity = 500, .salePrice = 40 });
    struct Case {
        const char* name;
        double price;
        int quantity;
        bool fromPackage;
    };
    const Case cases[] = {
        { "1 x 18.50 from a package", 18.5, 1, true },
        { "1 x 18.50 by card", 18.5, 1, false },
        { "3 x 33.33 from a package", 33.33, 3, true },
        { "3 x 33.33 by card", 33.33, 3, false },
    };
    struct Touch {
        const char* name;
        std::function<void()> touch;
    };
    const Touch touches[] = {
        { "a line added and deleted",
            [this] {
                addLine("X");
                grid()->selectRow(2);
                dialogs.confirm(true);
                child<QAction>(form.get(), "deleteItem")->trigger();
            } },
        { "a line added, changed in the line dialog and deleted",
            [this] {
                addLine("X", "2");
                onLineDialog(2, [](TProductSaleDiscountForm* d) {
                    child<TXiButton>(d, "discount20Button")->click();
                    child<QAction>(d, "saveAction")->trigger();
                });
                expectLinesAgree();
                grid()->selectRow(2);
                dialogs.confirm(true);
                child<QAction>(form.get(), "deleteItem")->trigger();
            } },
        { "the line dialog opened and cancelled",
            [this] {
                onLineDialog(
                    1, [](TProductSaleDiscountForm* d) { child<QAction>(d, "cancelAction")->trigger(); });
            } },
        { "the discount picker cancelled", [this] { pickDiscount(); } },
    };
    int number = 0;
    underEveryDecimals([&](int) {
        for (const Case& c : cases) {
            for (const Touch& t : touches) {
                SCOPED_TRACE(std::string(c.name) + ", " + t.name);
                const std::string id = "C" + std::to_string(++number);
                const dbReference<Product> product
                    = addProduct({ .id = id, .name = "面霜", .quantity = 5, .salePrice = c.price });
                const dbReference<PackageBuy> package = c.fromPackage
                    ? addPackage({ .member = buyer, .id = id, .priceLeft = 1000, .priceValue = 1000 })
                    : dbReference<PackageBuy>();
                const double total = c.quantity * c.price;
                const dbReference<ProductSale> stored
                    = bookStored(product, c.quantity, c.price, package, card, total);
                const ProductSale before = storedRecord(stored);
                const double points = storedRecord(buyer).mark;
                const double balance = c.fromPackage ? storedRecord(package).priceLeft : 0;

                saveTouched(stored, [&] {
                    t.touch();
                    expectLinesAgree();
                    EXPECT_EQ(field("totalAmount")->text(), amountBoxText(total));
                });
                const ProductSale saved = storedRecord(stored);
                EXPECT_EQ(saved.price, before.price);
                EXPECT_EQ(saved.paymentCost, before.paymentCost);
                EXPECT_EQ(itemPrices(stored), std::vector<double> { c.price });
                EXPECT_EQ(itemsTotal(stored), saved.price) << "the lines add up to the total";
                EXPECT_EQ(storedRecord(buyer).mark, points);
                if (c.fromPackage) {
                    EXPECT_EQ(storedRecord(package).priceLeft, balance);
                }
            }
        }
    });
}

// A product priced at the money bound can be sold whatever the decimals: its line and total never
// show more than the bound, and the sale stores what they show.
TEST_F(ProductSaleFigures, AProductAtTheMoneyBoundCanBeSold)
{
    underEveryDecimals([&](int) {
        const std::string id = "C" + std::to_string(decimalPlaces);
        addProduct({ .id = id, .name = "面霜", .quantity = 5, .salePrice = amountHighest });
        open(buyer);
        addLine(QString::fromStdString(id));
        const QString total = field("totalAmount")->text();
        EXPECT_EQ(total, amountBoxText(amountHighest));
        confirmReceived();
        save();
        ASSERT_EQ(form->result(), mrOk);
        const dbReference<ProductSale> booked
            = bookProductSale([this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines());
        mainDatabase.commit();
        EXPECT_EQ(storedRecord(booked).price, parseRealText(total));
        EXPECT_EQ(itemPrices(booked), std::vector<double> { parseRealText(total) });
    });
}

// The line dialog at the money bound, under every decimals: a price at the bound with no discount
// rounds down to the whole dollar below it, the line, the total and the sale show and store no more
// than the bound; a quantity whose amount would take the sale past it is refused by the quantity's
// message and the dialog stays open.
TEST_F(ProductSaleFigures, TheLineDialogAtTheMoneyBound)
{
    constexpr double wholeBound = 99'999'999;
    underEveryDecimals([&](int) {
        const std::string id = "C" + std::to_string(decimalPlaces);
        addProduct({ .id = id, .name = "面霜", .quantity = 5, .salePrice = amountHighest });
        open(buyer, false);
        addLine(QString::fromStdString(id));
        onLineDialog(1, [this](TProductSaleDiscountForm* d) {
            EXPECT_EQ(child<TALEdit>(d, "price")->text(), amountBoxText(amountHighest));
            child<TALEdit>(d, "quantity")->setText("2");
            dialogs.info("數值錯誤.");
            child<QAction>(d, "saveAction")->trigger();
            EXPECT_TRUE(d->isVisible()) << "a line of twice the bound";
            EXPECT_TRUE(child<TALEdit>(d, "quantity")->hasFocus());
            child<TALEdit>(d, "quantity")->setText("1");
            child<TALEdit>(d, "discount")->setText("0");
            child<QAction>(d, "saveAction")->trigger();
            EXPECT_EQ(child<TALEdit>(d, "discountPrice")->text(), "99999999");
            EXPECT_EQ(child<TALEdit>(d, "amount")->text(), "99999999");
        });
        EXPECT_EQ(ui::gridRow(*grid(), 1).mid(4),
            QStringList({ amountBoxText(wholeBound), "1", amountBoxText(wholeBound) }));
        EXPECT_EQ(field("totalAmount")->text(), amountBoxText(wholeBound));
        save();
        ASSERT_EQ(form->result(), mrOk) << "the total is an amount a box takes";
        const dbReference<ProductSale> booked
            = bookProductSale([this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines());
        mainDatabase.commit();
        EXPECT_EQ(storedRecord(booked).price, wholeBound);
        EXPECT_EQ(itemPrices(booked), std::vector<double> { wholeBound });
    });
}

// A line that would take the sale past the money bound is refused by the message of its quantity,
// whether added, changed in the line dialog or priced again by cancelling a discount (the total's
// message then); nothing is shown past the bound.
TEST_F(ProductSaleFigures, NoLineTakesTheSalePastTheMoneyBound)
{
    addProduct({ .id = "A", .name = "甲", .quantity = 5, .salePrice = 60'000'000 });
    addProduct({ .id = "B", .name = "乙", .quantity = 5, .salePrice = 30'000'000 });
    open(buyer, false);
    dialogs.info("數值錯誤.");
    addLine("A", "2");
    EXPECT_EQ(grid()->rowCount(), 1) << "a line of 120,000,000";
    EXPECT_TRUE(field("quantity")->hasFocus());
    addLine("A");
    dialogs.info("數值錯誤.");
    addLine("A");
    EXPECT_EQ(grid()->rowCount(), 2) << "a total of 120,000,000";
    addLine("B");
    EXPECT_EQ(field("totalAmount")->text(), "90000000.00");

    // Two units of the first line at half price fit; at full price they do not.
    onLineDialog(1, [this](TProductSaleDiscountForm* d) {
        child<TALEdit>(d, "quantity")->setText("2");
        dialogs.info("數值錯誤.");
        child<QAction>(d, "saveAction")->trigger();
        EXPECT_TRUE(d->isVisible());
        child<TALEdit>(d, "discount")->setText("50");
        child<QAction>(d, "saveAction")->trigger();
    });
    EXPECT_EQ(column(6), QStringList({ "60000000.00", "30000000.00" }));

    // Cancelling the discount would price the lines at 150,000,000.
    dialogs.info("數值錯誤.");
    pickDiscount();
    EXPECT_EQ(column(6), QStringList({ "60000000.00", "30000000.00" }));
    EXPECT_EQ(field("totalAmount")->text(), "90000000.00");
    save();
    ASSERT_EQ(form->result(), mrOk);
}

using ProductSaleDevices = WithPoleAndDrawer<ProductSaleFigures>;

// A unit price, total or amount received typed with more decimals than the decimals setting shows
// is refused with the box's message: no line is added, and the pole display, the change and the
// drawer stay as they were; the save refuses it too. What is taken is stored as the window shows
// it, so that the amount received less the total stored is the change shown, displayed and handed
// back.
TEST_F(ProductSaleDevices, AFigureTypedFinerThanShownIsRefusedAndWhatIsTakenIsStoredAsShown)
{
    addProduct({ .id = "C", .name = "面霜", .quantity = 500, .salePrice = 10 });
    const TypedFigures cases[] = {
        { 0, "18.45", "20", "price", "0", "0", "0" },
        { 0, "18.5", "20", "price", "0", "0", "0" },
        { 0, "18", "20.5", "receive", "18", "20.5", "0" },
        { 0, "18", "20", nullptr, "18", "20", "2" },
        { 1, "18.45", "20", "price", "0", "0", "0" },
        { 1, "18.5", "20.25", "receive", "18.5", "20.25", "0" },
        { 1, "18.5", "20", nullptr, "18.5", "20.0", "1.5" },
        { 2, "18.455", "20", "price", "0", "0", "0" },
        { 2, "18.45", "20", nullptr, "18.45", "20.00", "1.55" },
    };
    for (const TypedFigures& c : cases) {
        SCOPED_TRACE(c.trace());
        const DecimalPlaces places(c.decimals);
        open(buyer);
        display.readAll(200);
        {
            NoOtherModal none; // a quantity below 1 adds nothing, silently: the product stays chosen
            addLine("C", "0");
        }
        field("price")->setText(c.price);
        field("quantity")->setText("1");
        if (c.priceRefused())
            dialogs.info("數值錯誤.");
        child<TXiButton>(form.get(), "addItemButton")->click();
        EXPECT_EQ(field("totalAmount")->text(), c.total);
        if (c.priceRefused()) {
            EXPECT_EQ(grid()->rowCount(), 1) << "a line was added";
            EXPECT_EQ(display.readAll(200), QByteArray());
            continue;
        }
        EXPECT_EQ(display.readAll(), shown("1", c.total)) << "the amount due";
        field("receive")->setText(c.received);
        if (c.receivedRefused())
            dialogs.info("數值錯誤.");
        confirmReceived();
        EXPECT_EQ(field("receive")->text(), c.receivedShown);
        EXPECT_EQ(field("change")->text(), c.change);
        if (c.receivedRefused()) {
            dialogs.info("收取或找贖金額錯誤.");
            save();
            EXPECT_EQ(form->result(), 0) << "saved";
            EXPECT_EQ(display.readAll(200), QByteArray());
            EXPECT_EQ(drawer.readAll(200), QByteArray());
            continue;
        }
        save();
        ASSERT_EQ(form->result(), mrOk);
        const dbReference<ProductSale> booked
            = bookProductSale([this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines());
        mainDatabase.commit();
        form->bookingCommitted();
        EXPECT_EQ(display.readAll(), shown("4", c.change));
        EXPECT_EQ(drawer.readAll(), QByteArray("\x07"));
        c.expectStoredAsShown(storedRecord(booked).price, storedRecord(booked).receive);
        EXPECT_EQ(itemPrices(booked), std::vector<double> { parseRealText(c.total) });
    }
    EXPECT_EQ(countOf<ProductSale>(), 3) << "only the figures taken";
}

// A total typed with more decimals than shown is refused by name when the amount received is
// confirmed and at the save.
TEST_F(ProductSaleDevices, ATotalTypedFinerThanShownIsRefused)
{
    addProduct({ .id = "C", .name = "面霜", .quantity = 500, .salePrice = 10 });
    const DecimalPlaces places(0);
    open(buyer);
    addLine("C");
    display.readAll();
    field("totalAmount")->setText("9.5");
    dialogs.info("數值錯誤.");
    confirmReceived();
    EXPECT_EQ(field("change")->text(), "0");
    dialogs.info("數值錯誤.");
    save();
    EXPECT_EQ(form->result(), 0) << "saved";
    EXPECT_EQ(display.readAll(200), QByteArray());
    EXPECT_EQ(drawer.readAll(200), QByteArray());
}

} // namespace

// A set price that the units do not divide evenly is what the sale comes to, under every decimals:
// the lines come to their shares as shown, and the items booked add up to the set price.
TEST_F(ProductSaleFigures, ASetPriceIsWhatTheSaleComesTo)
{
    addProduct({ .id = "S1", .name = "精華", .quantity = 50, .salePrice = 40 });
    addProduct({ .id = "S2", .name = "面膜", .quantity = 50, .salePrice = 30 });
    addDiscount({ .name = "套裝價", .fixedPrice = 100 });
    underEveryDecimals([&](int) {
        open(buyer);
        addLine("S1", "3");
        addLine("S2", "3");
        pickDiscount("套裝價");
        EXPECT_EQ(field("totalAmount")->text(), amountBoxText(100));
        save();
        ASSERT_EQ(form->result(), mrOk);
        const dbReference<ProductSale> booked
            = bookProductSale([this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines());
        mainDatabase.commit();
        EXPECT_EQ(storedRecord(booked).price, 100);
        EXPECT_NEAR(itemsTotal(booked), 100, 1e-9);
        // The discount cancelled in the same sale opened again prices the lines at the products'.
        open(buyer);
        addLine("S1", "3");
        addLine("S2", "3");
        pickDiscount("套裝價");
        pickDiscount();
        EXPECT_EQ(field("totalAmount")->text(), amountBoxText(210));
    });
}
