#include "ProductSaleFormTest.h"
#include "data/TypedNumbers.h"
#include "sales/PaymentMethods.h"
#include "sales/ProductSales.h"
#include "support/DecimalPlaces.h"

#include <vector>

namespace {

class ProductSaleFigures : public ProductSaleForm {
protected:
    // Opens the stored sale, saves it and books the edit as its list does.
    void saveUnchanged(dbReference<ProductSale> stored)
    {
        form = std::make_unique<TProductSaleForm>(TakingsMode::change);
        form->isMember = true;
        dbCursor<ProductSale> shown; // keeps the shown record's texts alive
        form->showProductSale(*shown.at(stored));
        ui::showWindow(form.get());
        for (const char* name : { "totalAmount", "receive", "change" })
            EXPECT_TRUE(typedAmount(field(name)->text()))
                << name << " shows " << field(name)->text().toStdString();
        save();
        ASSERT_EQ(form->result(), mrOk);
        ASSERT_EQ(changeProductSale(
                      stored, [this](ProductSale& sale) { form->readProductSale(sale); }, form->saleLines()),
            "");
        mainDatabase.commit();
    }

    static std::vector<double> itemPrices(dbReference<ProductSale> sale)
    {
        std::vector<double> prices;
        for (dbReference<ProductSaleItem> item : storedRecord(sale).items)
            prices.push_back(storedRecord(item).price);
        return prices;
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
            const dbReference<ProductSale> stored = bookProductSale(
                [&](ProductSale& sale) {
                    sale.member = buyer;
                    sale.transDate = now;
                    sale.price = c.price;
                    sale.quantity = 1;
                    sale.markRate = 1;
                    sale.receive = c.receive;
                    sale.payment = c.fromPackage ? dbReference<Payment>() : cash;
                    sale.packageBuy = package;
                },
                { { product, 1, c.price } });
            mainDatabase.commit();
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

} // namespace
