#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "sales/PaymentMethods.h"
#include "sales/TPaymentForm.h"
#include "sales/TPaymentListForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/HostileNumbers.h"
#include "support/StoredRecords.h"
#include "ui/ActionGuard.h"

#include <QAction>

namespace {

class PaymentMethods : public DatabaseWindowTest {
protected:
    static dbReference<Payment> addPayment(const char* method, int2 fixed, double ratio)
    {
        Payment payment;
        payment.method = method;
        payment.fixed = fixed;
        payment.ratio = ratio;
        const dbReference<Payment> ref = insert(payment);
        mainDatabase.commit();
        return ref;
    }

    // The dialog's next opening gets these entries and is saved with F4.
    static std::shared_ptr<ModalHandle> enter(
        const QString& method, const QString& fixed, const QString& ratio)
    {
        return onNextModal<TPaymentForm>([=](TPaymentForm* dialog) {
            dialog->method()->setText(method);
            dialog->fixed()->setText(fixed);
            dialog->ratio()->setText(ratio);
            ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        });
    }
};

TEST_F(PaymentMethods, FeeIsTheFixedPartPlusThePercentageOfTheAmount)
{
    const auto card = addPayment("VISA", 3, 2.5);
    const auto gone = addPayment("舊卡", 5, 1);
    dbCursor<Payment> removed(dbCursorForUpdate);
    removed.at(gone);
    removed.remove();
    mainDatabase.commit();
    struct Case {
        dbReference<Payment> payment;
        double amount;
        double fee;
    };
    const Case cases[] = {
        { card, 200, 8 },
        { card, 0, 3 },
        { card, 1000.4, 28.01 },
        { {}, 200, 0 },
        { gone, 200, 0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(paymentCost(c.payment, c.amount), c.fee, 1e-9) << c.payment.getOid() << " " << c.amount;

    // A fee below 0 would count as money the method brings in: the booking asking for it stops, and
    // the refusal names the method.
    const auto negativeFixed = addPayment("舊折扣卡", -5, 2);
    struct Refused {
        dbReference<Payment> payment;
        double amount;
        const char* refusal;
    };
    const Refused negativeFees[] = {
        { card, -200, "付款方式 'VISA' 的手續費不能負數." },
        { negativeFixed, 100, "付款方式 '舊折扣卡' 的手續費不能負數." },
    };
    for (const Refused& c : negativeFees) {
        EXPECT_EQ(paymentCostRefusal(c.payment, c.amount), c.refusal);
        dialogs.warning(false, c.refusal);
        EXPECT_FALSE(runAction(nullptr, [&] { paymentCost(c.payment, c.amount); })) << c.amount;
    }
    EXPECT_EQ(paymentCostRefusal(negativeFixed, 250), "") << "a fee of 0 is none below 0";
    EXPECT_EQ(paymentCost(negativeFixed, 250), 0);
    EXPECT_EQ(paymentCostRefusal({}, -200), "");
}

TEST_F(PaymentMethods, ListShowsTheMethodsInTableOrder)
{
    const auto visa = addPayment("VISA", 3, 2.5);
    const auto cash = addPayment("現金", 0, 3);
    TPaymentListForm list;
    EXPECT_EQ(list.windowTitle(), "付款方式列表");
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 200, 100, 100 }));
    EXPECT_EQ(ui::gridRows(*list.grid),
        (QList<QStringList> { { QString::number(visa.getOid()), "VISA", "3", "2.50" },
            { QString::number(cash.getOid()), "現金", "0", "3" } }));
    const QList<PaymentChoice> choices = paymentMethods();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].ref, visa);
    EXPECT_EQ(choices[1].method, "現金");
}

TEST_F(PaymentMethods, DialogRefusesABlankNameAndFeesThatAreNoNumber)
{
    struct Case {
        const char* method;
        const char* fixed;
        const char* ratio;
        const char* refusal;
    };
    const Case cases[] = {
        { "   ", "0", "0", "請輸入付款方式." },
        { "", "0", "0", "請輸入付款方式." },
        { "EPS", "1.5", "0", "數值錯誤." },
        { "EPS", "abc", "0", "數值錯誤." },
        { "EPS", "", "0", "數值錯誤." },
        { "EPS", "32768", "0", "數值錯誤." },
        { "EPS", "-32769", "0", "數值錯誤." },
        { "EPS", "0", "x", "數值錯誤." },
        { "EPS", "0", "", "數值錯誤." },
        // A fee is never negative, and a percentage at most the whole amount.
        { "EPS", "-1", "1.25", "數值錯誤." },
        { "EPS", "3", "-0.5", "數值錯誤." },
        { "EPS", "3", "100.01", "數值錯誤." },
        { "EPS", "0", "1.23456", "數值錯誤." },
        { "EPS", "0", "1.375", "" },
        { "EPS", "0", "1.25", "" },
        { "EPS", " 32767 ", "100", "" },
    };
    for (const Case& c : cases) {
        TPaymentForm dialog;
        dialog.method()->setText(c.method);
        dialog.fixed()->setText(c.fixed);
        dialog.ratio()->setText(c.ratio);
        if (*c.refusal)
            dialogs.info(c.refusal);
        dialog.saveActionExecute();
        EXPECT_EQ(dialog.result() == mrOk, !*c.refusal) << c.method << "|" << c.fixed << "|" << c.ratio;
    }
}

TEST_F(PaymentMethods, NoFeeBoxTakesATextThatIsNoSaneNumber)
{
    TPaymentListForm list;
    auto dialog = onNextModal<TPaymentForm>([this](TPaymentForm* d) {
        d->method()->setText("EPS");
        for (const NumberBox& box :
            { NumberBox { "fixed", "數值錯誤.", true }, NumberBox { "ratio", "數值錯誤." } })
            expectHostileTextsRefused(dialogs, box,
                { .window = [d] { return d; },
                    .save = [d] { ui::pressShortcut(d, QKeySequence(Qt::Key_F4)); },
                    .nothingDone = [d] { EXPECT_TRUE(d->isVisible()) << "saved"; } });
        d->reject();
    });
    list.insertAction->trigger();
    ASSERT_TRUE(dialog->done);
    EXPECT_EQ(countOf<Payment>(), 0);
}

TEST_F(PaymentMethods, InsertAndUpdateStoreTheDialogsEntries)
{
    TPaymentListForm list;
    auto added = enter("  信用卡", "3", "2.5");
    list.insertAction->trigger();
    ASSERT_TRUE(added->done);
    mainDatabase.rollback();
    ASSERT_EQ(countOf<Payment>(), 1) << "committed";
    Payment stored = allRecords<Payment>().at(0);
    EXPECT_EQ(stored.fixed, 3);
    EXPECT_DOUBLE_EQ(stored.ratio, 2.5);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1), (QStringList { "  信用卡", "3", "2.50" }));

    auto shown = onNextModal<TPaymentForm>([](TPaymentForm* dialog) {
        EXPECT_EQ(dialog->method()->text(), "  信用卡");
        EXPECT_EQ(dialog->fixed()->text(), "3");
        EXPECT_EQ(dialog->ratio()->text(), "2.5");
        dialog->fixed()->setText("4");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_Escape));
    });
    list.updateAction->trigger();
    EXPECT_TRUE(shown->done);
    auto changed = enter("信用卡", "2", "1");
    list.updateAction->trigger();
    ASSERT_TRUE(changed->done);
    mainDatabase.rollback();
    stored = allRecords<Payment>().at(0);
    EXPECT_EQ(stored.fixed, 2);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1), (QStringList { "信用卡", "2", "1" }));
}

// A fee rate shows every decimal it takes, so that a method saved unchanged (to rename it) keeps
// its rate and every later fee; a rate stored with more decimals than the box takes is kept whole.
TEST_F(PaymentMethods, AFeeRateComesBackAsItWasStored)
{
    TPaymentListForm list;
    auto added = enter("VISA", "0", "1.375");
    list.insertAction->trigger();
    ASSERT_TRUE(added->done);
    const dbReference<Payment> visa = paymentMethods().front().ref;
    struct Case {
        double stored;
        const char* shown;
    };
    for (const Case c : { Case { 1.375, "1.375" }, Case { 1.234567, "1.2346" } }) {
        SCOPED_TRACE(c.shown);
        dbCursor<Payment> method(dbCursorForUpdate);
        method.at(visa);
        method->ratio = c.stored;
        method.update();
        mainDatabase.commit();
        list.refreshList();
        list.grid->selectRow(1);
        auto renamed = onNextModal<TPaymentForm>([&c](TPaymentForm* dialog) {
            EXPECT_EQ(dialog->ratio()->text(), c.shown);
            dialog->method()->setText("VISA 卡");
            ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        });
        list.updateAction->trigger();
        ASSERT_TRUE(renamed->done);
        mainDatabase.rollback();
        EXPECT_EQ(storedRecord(visa).ratio, c.stored);
        EXPECT_EQ(paymentCost(visa, 10000), c.stored * 100);
    }
}

TEST_F(PaymentMethods, DeleteIsRefusedWhileASaleNamesTheMethod)
{
    const auto cash = addPayment("現金", 0, 0);
    struct Case {
        const char* what;
        std::function<void()> name;
    };
    const Case cases[] = {
        { "package purchase",
            [cash] {
                PackageBuy buy;
                buy.payment = cash;
                insert(buy);
            } },
        { "single sale",
            [cash] {
                Sale sale;
                sale.payment = cash;
                insert(sale);
            } },
        { "product sale",
            [cash] {
                ProductSale sale;
                sale.payment = cash;
                insert(sale);
            } },
    };
    for (const Case& c : cases) {
        c.name();
        EXPECT_EQ(paymentDeleteRefusal(cash), "不能刪除.") << c.what;
        mainDatabase.rollback();
    }
    EXPECT_EQ(paymentDeleteRefusal(cash), "");

    Sale sale;
    sale.payment = cash;
    const dbReference<Sale> saleRef = insert(sale);
    mainDatabase.commit();
    TPaymentListForm list;
    dialogs.confirm(true, "刪除付款方式嗎?");
    dialogs.info("不能刪除.");
    list.deleteAction->trigger();
    EXPECT_EQ(countOf<Payment>(), 1);

    dbCursor<Sale> sold(dbCursorForUpdate);
    sold.at(saleRef);
    sold.remove();
    mainDatabase.commit();
    dialogs.confirm(false, "刪除付款方式嗎?");
    list.deleteAction->trigger();
    dialogs.confirm(true, "刪除付款方式嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Payment>(), 0);
    EXPECT_EQ(list.grid->rowCount(), 1);
}

} // namespace
