#include "StockTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "platform/StringGrid.h"
#include "stock/TPIForm.h"
#include "stock/TProductListForm.h"
#include "support/HostileNumbers.h"

#include <QTest>

namespace {

class PurchaseItemForm : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        unit = storedName<ProductUnit>("支");
        cream = addProduct({ .id = "P1", .name = "面霜", .unit = unit, .purchasePrice = 12.5 });
        soap = addProduct({ .id = "P2", .name = "皂", .purchasePrice = 3 });
    }

    static TALEdit* field(const QObject* window, const char* name) { return child<TALEdit>(window, name); }

    // Picks the product in the shown picker by a click on its row.
    static void pick(TProductListForm* picker, dbReference<Product> product)
    {
        for (int row = 1; row < picker->grid->rowCount(); ++row)
            if (picker->objectId(row) == product.getOid()) {
                ui::clickCell(*picker->grid, 2, row);
                return;
            }
        ADD_FAILURE() << "the product is not listed";
    }

    dbReference<ProductUnit> unit;
    dbReference<Product> cream, soap;
};

struct CheckCase {
    const char* name;
    const char* ordered;
    const char* received;
    const char* price;
    const char* message; // empty: the dialog closes with mrOk
    int orderedAfter = 0, receivedAfter = 0;
};

class PurchaseItemChecks : public PurchaseItemForm, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(PurchaseItemChecks, RefuseInOrderOrGiveTruncatedQuantities)
{
    const CheckCase& c = GetParam();
    TPIForm dialog;
    dialog.setProduct(cream);
    field(&dialog, "ordered")->setText(c.ordered);
    field(&dialog, "quantity")->setText(c.received);
    field(&dialog, "price")->setText(c.price);
    if (*c.message)
        dialogs.info(QString::fromUtf8(c.message));
    dialog.YesActionExecute();
    if (*c.message) {
        EXPECT_EQ(dialog.result(), mrNone);
        return;
    }
    EXPECT_EQ(dialog.result(), mrOk);
    const PurchaseEntry entry = dialog.entry();
    EXPECT_EQ(entry.product, cream);
    EXPECT_EQ(entry.ordered, c.orderedAfter);
    EXPECT_EQ(entry.received, c.receivedAfter);
    EXPECT_EQ(entry.price, 12.5);
}

INSTANTIATE_TEST_SUITE_P(PurchaseItem, PurchaseItemChecks,
    ::testing::Values(CheckCase { "BlankPrice", "1", "1", "", "單價必須是數值." },
        CheckCase { "PriceNoNumber", "1", "1", "1O", "單價必須是數值." },
        CheckCase { "NegativeReceivedBeforeUnknownOrdered", "x", "-1", "12.5", "存入數量必須是正數." },
        CheckCase { "NegativeOrdered", "-1", "0", "12.5", "採購數量必須是正數." },
        CheckCase { "ReceivedAboveOrdered", "2.5", "2.7", "12.5", "存入數量不能大過採購數量." },
        CheckCase { "ReceivedNoNumber", "5", "x", "12.5", "數量必須是數值." },
        CheckCase { "OrderedBlank", "", "1", "12.5", "數量必須是數值." },
        CheckCase { "OrderedBeyondTheField", "3000000000", "1", "12.5", "數量必須是數值." },
        CheckCase { "Truncated", "2.9", "2.5", "12.5", "", 2, 2 },
        CheckCase { "NothingReceived", "1", "0", "12.5", "", 1, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseItemForm, PriceAndQuantitiesArePlainNumbersWithinTheirFields)
{
    std::unique_ptr<TPIForm> dialog;
    const RefusalRun adding { .window =
                                  [this, &dialog] {
                                      dialog = std::make_unique<TPIForm>();
                                      dialog->setProduct(cream);
                                      field(dialog.get(), "ordered")->setText("100");
                                      field(dialog.get(), "quantity")->setText("1");
                                      return dialog.get();
                                  },
        .save = [&dialog] { dialog->YesActionExecute(); },
        .nothingDone = [&dialog] { EXPECT_EQ(dialog->result(), mrNone) << "no line is added"; } };
    expectHostileTextsRefused(dialogs, { "price", "單價必須是數值." }, adding);
    for (const char* quantity : { "ordered", "quantity" })
        expectHostileTextsRefused(dialogs, { quantity, "數量必須是數值.", false, { "-1" } }, adding);
}

TEST_F(PurchaseItemForm, ProductAndNumberAreCheckedFirst)
{
    TPIForm dialog;
    field(&dialog, "price")->setText("x");
    dialogs.info("未選擇貨品");
    dialog.YesActionExecute();
    dialog.setProduct(cream);
    field(&dialog, "id")->clear();
    dialogs.info("貨號錯誤");
    dialog.YesActionExecute();
    EXPECT_EQ(dialog.result(), mrNone);
}

TEST_F(PurchaseItemForm, ANewLineStartsInThePickerAndTakesProductsByNumber)
{
    TProductListForm picker;
    picker.actionPanel->hide();
    TPIForm dialog;
    dialog.productPicker = &picker;
    auto picked = onNextModal<TProductListForm>([this](TProductListForm* shown) { pick(shown, cream); });
    ui::showWindow(&dialog);
    ASSERT_TRUE(picked->waitDone());
    EXPECT_EQ(dialog.productRef, cream);
    EXPECT_EQ(field(&dialog, "name")->text(), "面霜");
    EXPECT_EQ(field(&dialog, "unit")->text(), "支");
    EXPECT_EQ(field(&dialog, "price")->text(), "12.50");
    EXPECT_EQ(dialog.focusWidget(), field(&dialog, "ordered"));

    ui::typeText(field(&dialog, "ordered"), "6");
    ui::pressKey(field(&dialog, "ordered"), Qt::Key_Return);
    EXPECT_EQ(field(&dialog, "quantity")->text(), "16") << "the ordered quantity is proposed as received";
    EXPECT_EQ(dialog.focusWidget(), field(&dialog, "quantity"));
    ui::pressKey(field(&dialog, "quantity"), Qt::Key_Up);
    EXPECT_EQ(dialog.focusWidget(), field(&dialog, "price"));

    field(&dialog, "id")->setText("NONE");
    ui::pressKey(field(&dialog, "id"), Qt::Key_Return);
    EXPECT_EQ(dialog.productRef, cream) << "an unknown number is ignored";
    field(&dialog, "id")->setText("P2");
    ui::pressKey(field(&dialog, "id"), Qt::Key_Return);
    EXPECT_EQ(dialog.productRef, soap);
    EXPECT_EQ(field(&dialog, "price")->text(), "3.00");

    field(&dialog, "id")->clear();
    auto again = onNextModal<TProductListForm>([](TProductListForm* shown) { shown->reject(); });
    ui::pressKey(field(&dialog, "id"), Qt::Key_Return);
    EXPECT_TRUE(again->done) << "Enter in an empty number opens the picker";
    EXPECT_EQ(dialog.productRef, soap);
}

TEST_F(PurchaseItemForm, AChangeShowsTheLinesPriceAndKeepsItsProduct)
{
    PurchaseItem line;
    line.product = cream;
    line.price = 9.25;
    line.ordered = 10;
    line.quantity = 4;
    TPIForm dialog;
    dialog.showLine(line);
    NoOtherModal nothingOpens(&dialog);
    ui::showWindow(&dialog);
    QTest::qWait(30);
    EXPECT_EQ(field(&dialog, "price")->text(), "9.25");
    EXPECT_EQ(field(&dialog, "ordered")->text(), "10");
    EXPECT_EQ(field(&dialog, "quantity")->text(), "4");
    EXPECT_FALSE(child<TXiButton>(&dialog, "selectProductButton")->isVisible());
    EXPECT_FALSE(field(&dialog, "id")->isEnabled());
}

// A unit price takes as many decimals as the product import does (a unit cost of 8.125); a stored
// one shows every decimal it has.
TEST_F(PurchaseItemForm, AUnitPriceTakesEveryDecimalAsTheImportDoes)
{
    TPIForm typed;
    typed.setProduct(cream);
    field(&typed, "ordered")->setText("12");
    field(&typed, "quantity")->setText("12");
    field(&typed, "price")->setText("8.125");
    typed.YesActionExecute();
    ASSERT_EQ(typed.result(), mrOk);
    EXPECT_EQ(typed.entry().price, 8.125);

    PurchaseItem line;
    line.product = cream;
    line.price = 8.125;
    line.ordered = 12;
    line.quantity = 12;
    TPIForm stored;
    stored.showLine(line);
    EXPECT_EQ(field(&stored, "price")->text(), "8.125");
    stored.YesActionExecute();
    ASSERT_EQ(stored.result(), mrOk);
    EXPECT_EQ(stored.entry().price, 8.125);
}

} // namespace
