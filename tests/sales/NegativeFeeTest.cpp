#include "SaleTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "packages/TPackageBuyForm.h"
#include "sales/Sales.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "support/RecordBuilders.h"

#include <QComboBox>
#include <functional>
#include <memory>

namespace {

// A payment method stored with a negative fixed fee, as an earlier version could leave one: a sale
// whose fee by it would fall below 0 is refused while its window is open, naming the method, in
// each takings window, new (F3, F5, F6) or opened from its list.
class NegativeFee : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        chan = addMember("A001", "陳大文", 0);
        oldCard = addPayment("舊卡", -5, 2);
        facial = addService("FA01", 60, 50);
        cream = records::product({ .id = "C1", .name = "面霜", .quantity = 5, .salePrice = 50 });
        mainDatabase.commit();
    }

    dbReference<Member> chan;
    dbReference<Payment> oldCard;
    dbReference<Service> facial;
    dbReference<Product> cream;
};

TEST_F(NegativeFee, ASmallSaleByTheMethodIsRefusedWhileItsWindowIsOpen)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TTakingsBaseForm>()> open;
    };
    const Case cases[] = {
        { "a new sale",
            [this] {
                auto sale = std::make_unique<TSaleForm>(TakingsMode::newRecord);
                sale->prepareSale(chan);
                sale->applyService(facial);
                return sale;
            } },
        { "a stored sale",
            [this] {
                auto sale = std::make_unique<TSaleForm>(TakingsMode::change);
                const dbReference<Sale> stored = addSale(
                    { .member = chan, .transDate = now, .price = 50, .payment = oldCard, .receive = 50 });
                sale->showSale(*dbCursor<Sale>().at(stored));
                return sale;
            } },
        { "a new package purchase",
            [this] {
                auto purchase = std::make_unique<TPackageBuyForm>(TakingsMode::newRecord);
                purchase->preparePackageBuy(chan);
                child<TALEdit>(purchase.get(), "price")->setText("50");
                ui::pressKey(child<TALEdit>(purchase.get(), "price"), Qt::Key_Return);
                return purchase;
            } },
        { "a stored package purchase",
            [this] {
                auto purchase = std::make_unique<TPackageBuyForm>(TakingsMode::change);
                const dbReference<PackageBuy> stored = records::packageBuy({ .member = chan,
                    .id = "9",
                    .description = "現金套票",
                    .price = 50,
                    .priceLeft = 50,
                    .priceValue = 50,
                    .receive = 50,
                    .payment = oldCard });
                mainDatabase.commit();
                purchase->showPackageBuy(*dbCursor<PackageBuy>().at(stored));
                return purchase;
            } },
        { "a new product sale",
            [this] {
                auto sale = std::make_unique<TProductSaleForm>(TakingsMode::newRecord);
                sale->prepareProductSale(chan);
                child<TALEdit>(sale.get(), "id")->setText("C1");
                ui::pressKey(child<TALEdit>(sale.get(), "id"), Qt::Key_Return);
                return sale;
            } },
        { "a stored product sale",
            [this] {
                auto sale = std::make_unique<TProductSaleForm>(TakingsMode::change);
                const dbReference<ProductSale> stored = records::productSale({ .member = chan,
                    .transDate = now,
                    .price = 50,
                    .quantity = 1,
                    .items = { { .product = cream, .quantity = 1, .price = 50 } },
                    .payment = oldCard });
                mainDatabase.commit();
                sale->showProductSale(*dbCursor<ProductSale>().at(stored));
                return sale;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TTakingsBaseForm> window = c.open();
        ui::showWindow(window.get());
        // The method chosen again: the amount due is received.
        auto* method = child<QComboBox>(window.get(), "payment");
        ASSERT_EQ(method->currentText(), "舊卡");
        ui::pressKey(method, Qt::Key_Return);
        dialogs.info("付款方式 '舊卡' 的手續費不能負數.");
        child<QAction>(window.get(), "saveAction")->trigger();
        EXPECT_EQ(window->result(), 0) << "closed";
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(dialogs.empty());
    }
}

} // namespace
