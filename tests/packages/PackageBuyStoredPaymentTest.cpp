#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageBuyListForm.h"

#include <QAction>
#include <QComboBox>

namespace {

class PackageBuyStoredPayment : public PackagesTest {
protected:
    static dbReference<Payment> addPayment(const char* method)
    {
        Payment payment;
        payment.method = method;
        const dbReference<Payment> ref = insert(payment);
        mainDatabase.commit();
        return ref;
    }

    dbReference<PackageBuy> addPurchase(const char* id, dbReference<Payment> payment)
    {
        PackageBuy purchase;
        purchase.member = addMember(std::string("A") + id, "陳大文");
        purchase.id = id;
        purchase.transDate = now;
        purchase.description = "現金套票";
        purchase.price = 1000;
        purchase.priceLeft = 1000;
        purchase.priceValue = 1000;
        purchase.receive = 1000;
        purchase.payment = payment;
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    // Changes the purchase of the list's row through the purchase window, as the user does (the
    // amount received confirmed with Enter, which a purchase shown without a method asks for), and
    // gives the payment method the window showed when it opened.
    static QString methodShownOnChange(TPackageBuyListForm& list, int row)
    {
        QString shown;
        list.grid->selectRow(row);
        auto change = onNextModal<TPackageBuyForm>([&shown](TPackageBuyForm* form) {
            shown = child<QComboBox>(form, "payment")->currentText();
            auto* received = child<TALEdit>(form, "receive");
            received->setText("1000");
            ui::pressKey(received, Qt::Key_Return);
            child<QAction>(form, "saveAction")->trigger();
        });
        list.updateAction->trigger();
        EXPECT_TRUE(change->done);
        return shown;
    }
};

// A purchase stored without a payment method shows none in the purchase window, though methods
// exist, and a change stores none; a stored method is shown and kept.
TEST_F(PackageBuyStoredPayment, APurchaseWithoutAMethodShowsAndKeepsNone)
{
    addPayment("現金");
    const dbReference<Payment> card = addPayment("信用卡");
    const dbReference<PackageBuy> withoutMethod = addPurchase("1", {});
    const dbReference<PackageBuy> byCard = addPurchase("2", card);

    TPackageBuyListForm list;
    ui::showWindow(&list);
    ASSERT_EQ(ui::gridColumn(*list.grid, 4), QStringList({ "2", "1" }));

    EXPECT_EQ(methodShownOnChange(list, 2), QString());
    EXPECT_TRUE(storedRecord(withoutMethod).payment.isNull());
    EXPECT_EQ(storedRecord(withoutMethod).paymentCost, 0);

    EXPECT_EQ(methodShownOnChange(list, 1), "信用卡");
    EXPECT_EQ(storedRecord(byCard).payment, card);
}

} // namespace
