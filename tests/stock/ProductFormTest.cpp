#include "StockTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "members/TMemberReportForm.h"
#include "stock/TProductForm.h"
#include "support/DecimalPlaces.h"
#include "support/HostileNumbers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Saves the dialog as it is and tells whether it closed with OK.
bool saved(TProductForm& form)
{
    form.setResult(mrNone);
    form.saveActionExecute();
    return form.result() == mrOk;
}

class ProductForm : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        face = storedName<ProductCategory>("面部");
        body = storedName<ProductCategory>("身體");
        bottle = storedName<ProductUnit>("支");
        box = storedName<ProductUnit>("盒");
    }

    static QStringList entries(const QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    // The stored name, read while its cursor lives.
    static QString nameOf(dbReference<ProductCategory> category)
    {
        dbCursor<ProductCategory> cursor;
        const ProductCategory* record = cursor.at(category);
        EXPECT_NE(record, nullptr);
        return record ? QString::fromUtf8(record->name) : QString();
    }

    dbReference<ProductCategory> face, body;
    dbReference<ProductUnit> bottle, box;
};

TEST_F(ProductForm, ANewProductListsCategoriesAndUnitsInTableOrderAndStartsAtZero)
{
    TProductForm form;
    EXPECT_EQ(form.windowTitle(), "貨品表格");
    EXPECT_EQ(entries(child<QComboBox>(&form, "category")), (QStringList { "面部", "身體" }));
    EXPECT_EQ(child<QComboBox>(&form, "category")->currentIndex(), 0);
    EXPECT_EQ(entries(child<QComboBox>(&form, "unit")), (QStringList { "支", "盒" }));
    for (const char* field :
        { "purchasePrice", "salePrice", "memberPrice", "packagePrice", "quantity", "averagePrice" })
        EXPECT_EQ(child<TALEdit>(&form, field)->text(), "0") << field;
    EXPECT_FALSE(child<TALEdit>(&form, "quantity")->isReadOnly());
    EXPECT_TRUE(child<TALEdit>(&form, "averagePrice")->isReadOnly());

    child<QComboBox>(&form, "unit")->setCurrentIndex(1);
    child<TALEdit>(&form, "name")->setText("潔面乳");
    child<TALEdit>(&form, "salePrice")->setText("120.5");
    child<TALEdit>(&form, "quantity")->setText("6");
    ASSERT_TRUE(saved(form));
    Product product;
    product.averagePrice = -1;
    form.readProduct(product);
    EXPECT_EQ(product.category, face);
    EXPECT_EQ(product.unit, box);
    EXPECT_STREQ(product.id, "");
    EXPECT_STREQ(product.name, "潔面乳");
    EXPECT_DOUBLE_EQ(product.salePrice, 120.5);
    EXPECT_EQ(product.quantity, 6);
    EXPECT_DOUBLE_EQ(product.averagePrice, -1) << "the caller's to set";
}

TEST_F(ProductForm, SaveChecksInOrderAndTakesNumbersOnlyAsTyped)
{
    struct Case {
        const char* what;
        std::function<void(TProductForm&)> change;
        QString message; // empty: saved
    };
    auto set = [](const char* field, const char* text) {
        return [=](TProductForm& form) { child<TALEdit>(&form, field)->setText(text); };
    };
    const Case cases[] = {
        { "no category before anything else",
            [](TProductForm& form) {
                child<QComboBox>(&form, "category")->setCurrentIndex(-1);
                child<QComboBox>(&form, "unit")->setCurrentIndex(-1);
                child<TALEdit>(&form, "name")->clear();
            },
            "類別錯誤" },
        { "no unit before the name",
            [](TProductForm& form) {
                child<QComboBox>(&form, "unit")->setCurrentIndex(-1);
                child<TALEdit>(&form, "name")->setText("  ");
            },
            "單位錯誤" },
        { "a blank name before the numbers",
            [](TProductForm& form) {
                child<TALEdit>(&form, "name")->setText("  ");
                child<TALEdit>(&form, "salePrice")->setText("x");
            },
            "請輸入名稱." },
        { "thousands separators", set("purchasePrice", "1,000"), "數值錯誤." },
        { "an empty price", set("memberPrice", ""), "數值錯誤." },
        { "letters", set("packagePrice", "12a"), "數值錯誤." },
        { "a stock with decimals", set("quantity", "1.5"), "數值錯誤." },
        { "an empty number", set("id", ""), "" },
        { "spaced numbers", set("salePrice", " 3.25 "), "" },
    };
    for (const Case& c : cases) {
        TProductForm form;
        child<TALEdit>(&form, "id")->setText("P1");
        child<TALEdit>(&form, "name")->setText("潔面乳");
        c.change(form);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        EXPECT_EQ(saved(form), c.message.isEmpty()) << c.what;
        EXPECT_TRUE(dialogs.empty()) << c.what;
    }
}

TEST_F(ProductForm, PricesAndTheNewStockArePlainNumbersWithinTheirFields)
{
    std::unique_ptr<TProductForm> form;
    const RefusalRun saving { .window =
                                  [&form] {
                                      form = std::make_unique<TProductForm>();
                                      child<TALEdit>(form.get(), "name")->setText("潔面乳");
                                      return form.get();
                                  },
        .save = [&form] { saved(*form); },
        .nothingDone =
            [&form] {
                EXPECT_NE(form->result(), mrOk) << "the list stores nothing";
                Product product;
                EXPECT_THROW(form->readProduct(product), ConversionError);
            } };
    for (const char* price : { "purchasePrice", "salePrice", "memberPrice", "packagePrice" })
        expectHostileTextsRefused(dialogs, { price, "數值錯誤." }, saving);
    expectHostileTextsRefused(dialogs, { "quantity", "數值錯誤.", true }, saving);

    Product stored;
    stored.name = "潔面乳";
    stored.category = face;
    stored.unit = bottle;
    stored.quantity = -5;
    TProductForm changed;
    changed.showProduct(stored);
    ASSERT_TRUE(saved(changed)) << "a stock gone below 0 is kept";
    Product read;
    changed.readProduct(read);
    EXPECT_EQ(read.quantity, -5);
}

// A stored product's costs and prices show every decimal they have and come back whole; its stock
// cannot be edited.
TEST_F(ProductForm, AStoredProductShowsItsPricesWholeAndItsStockCannotBeEdited)
{
    Product stored;
    stored.id = "p-01";
    stored.name = "潔面乳";
    stored.category = body;
    stored.unit = box;
    stored.purchasePrice = 10.126;
    stored.salePrice = 99.999;
    stored.memberPrice = 80;
    stored.packagePrice = 0.5;
    stored.quantity = 12;
    stored.averagePrice = 9.876;
    TProductForm form;
    form.showProduct(stored);
    EXPECT_EQ(child<QComboBox>(&form, "category")->currentText(), "身體");
    EXPECT_EQ(child<QComboBox>(&form, "unit")->currentText(), "盒");
    EXPECT_EQ(child<TALEdit>(&form, "id")->text(), "p-01") << "no case forced";
    EXPECT_EQ(child<TALEdit>(&form, "purchasePrice")->text(), "10.126");
    EXPECT_EQ(child<TALEdit>(&form, "salePrice")->text(), "99.999");
    EXPECT_EQ(child<TALEdit>(&form, "memberPrice")->text(), "80.00");
    EXPECT_EQ(child<TALEdit>(&form, "packagePrice")->text(), "0.50");
    EXPECT_EQ(child<TALEdit>(&form, "averagePrice")->text(), "9.88");
    auto* stock = child<TALEdit>(&form, "quantity");
    EXPECT_EQ(stock->text(), "12");
    EXPECT_TRUE(stock->isReadOnly());
    EXPECT_EQ(stock->Color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(child<TALEdit>(&form, "averagePrice")->isReadOnly());

    ui::showWindow(&form);
    stock->setFocus();
    QTest::keyClicks(stock, "99");
    EXPECT_EQ(stock->text(), "12");

    Product read = stored;
    form.readProduct(read);
    EXPECT_EQ(read.purchasePrice, 10.126);
    EXPECT_EQ(read.salePrice, 99.999);
    EXPECT_EQ(read.packagePrice, 0.5);
    EXPECT_EQ(read.quantity, 12);
    EXPECT_DOUBLE_EQ(read.averagePrice, 9.876);
}

// A cost or price takes as many decimals as the product import does (a unit cost of 8.125), and an
// unchanged save keeps a stored one whole under every decimals.
TEST_F(ProductForm, CostsAndPricesTakeEveryDecimalAsTheImportDoes)
{
    TProductForm typed;
    child<TALEdit>(&typed, "name")->setText("潔面乳");
    child<TALEdit>(&typed, "purchasePrice")->setText("8.125");
    child<TALEdit>(&typed, "salePrice")->setText("19.9999");
    ASSERT_TRUE(saved(typed));
    Product product;
    typed.readProduct(product);
    EXPECT_EQ(product.purchasePrice, 8.125);
    EXPECT_EQ(product.salePrice, 19.9999);

    underEveryDecimals([&](int) {
        TProductForm stored;
        stored.showProduct(product);
        EXPECT_EQ(child<TALEdit>(&stored, "purchasePrice")->text(), "8.125");
        ASSERT_TRUE(saved(stored));
        Product read = product;
        stored.readProduct(read);
        EXPECT_EQ(read.purchasePrice, 8.125);
        EXPECT_EQ(read.salePrice, 19.9999);
        EXPECT_EQ(read.memberPrice, 0);
    });
}

TEST_F(ProductForm, EnterFollowsTheTabOrderToTheSaveButton)
{
    TProductForm form;
    ui::showWindow(&form);
    const char* order[] = { "id", "category", "name", "unit", "purchasePrice", "salePrice", "memberPrice",
        "packagePrice", "quantity", "saveButton" };
    child<QWidget>(&form, order[0])->setFocus();
    for (size_t i = 1; i < std::size(order); ++i) {
        ui::pressKey(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&form, order[i])) << order[i];
    }
}

TEST_F(ProductForm, CategoriesAreAddedRenamedAndDeletedAtOnceWithTheirRefusals)
{
    addProduct({ .id = "P1", .category = face, .unit = bottle });
    TProductForm form;
    auto* list = child<QComboBox>(&form, "category");

    dialogs.text("身體", "請輸入類別:");
    dialogs.info("這類別已存在.");
    form.addCatClick();
    EXPECT_FALSE(form.categoriesChanged);

    dialogs.text("頭髮", "請輸入類別:");
    form.addCatClick();
    EXPECT_EQ(entries(list), (QStringList { "面部", "身體", "頭髮" }));
    EXPECT_EQ(list->currentText(), "頭髮");
    EXPECT_TRUE(form.categoriesChanged);
    EXPECT_EQ(countOf<ProductCategory>(), 3) << "written at once";

    list->setCurrentIndex(1);
    dialogs.text("面部", "請輸入類別:");
    dialogs.info("這類別已存在.");
    form.editCatClick();
    dialogs.text("身體", "請輸入類別:"); // unchanged: no refusal
    form.editCatClick();
    dialogs.text("身體護理", "請輸入類別:");
    form.editCatClick();
    EXPECT_EQ(entries(list), (QStringList { "面部", "身體護理", "頭髮" }));
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(nameOf(body), "身體護理");

    list->setCurrentIndex(0);
    dialogs.confirm(false, "刪除類別 '面部' 嗎?");
    form.deleteCatClick();
    dialogs.confirm(true, "刪除類別 '面部' 嗎?");
    dialogs.info("還有貨品使用這類別, 不能刪除.");
    form.deleteCatClick();
    list->setCurrentIndex(2);
    dialogs.confirm(true, "刪除類別 '頭髮' 嗎?");
    form.deleteCatClick();
    EXPECT_EQ(entries(list), (QStringList { "面部", "身體護理" }));
    EXPECT_EQ(list->currentIndex(), 0) << "the first entry";
    EXPECT_EQ(countOf<ProductCategory>(), 2);
    EXPECT_TRUE(mainDatabase.inTransaction()) << "nothing committed";
    mainDatabase.rollback();
    EXPECT_EQ(nameOf(body), "身體");
}

TEST_F(ProductForm, UnitsKeepTheirOwnTextsAndLeaveTheCategoriesUnchanged)
{
    addProduct({ .id = "P1", .category = face, .unit = box });
    TProductForm form;
    auto* list = child<QComboBox>(&form, "unit");
    dialogs.text("盒", "請輸入單位:");
    dialogs.info("這單位已存在.");
    form.addPeriodClick();
    dialogs.text("瓶", "請輸入單位:");
    form.addPeriodClick();
    dialogs.text("樽", "請輸入單位:");
    form.editPeriodClick();
    list->setCurrentIndex(1);
    dialogs.confirm(true, "刪除單位 '盒' 嗎?");
    dialogs.info("還有貨品使用這單位, 不能刪除.");
    form.deletePeriodClick();
    list->setCurrentIndex(0);
    dialogs.confirm(true, "刪除單位 '支' 嗎?");
    form.deletePeriodClick();
    EXPECT_EQ(entries(list), (QStringList { "盒", "樽" }));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(form.categoriesChanged);
}

using ProductFormWithoutLists = StockTest;

TEST_F(ProductFormWithoutLists, TheButtonsAskForAChoiceAndSaveRefusesTheCategory)
{
    TProductForm form;
    dialogs.info("請先選擇要更改的類別.");
    form.editCatClick();
    dialogs.info("請先選擇要刪除的類別.");
    form.deleteCatClick();
    dialogs.info("請先選擇要更改的單位.");
    form.editPeriodClick();
    dialogs.info("請先選擇要刪除的單位.");
    form.deletePeriodClick();
    dialogs.info("類別錯誤");
    EXPECT_FALSE(saved(form));
}

TEST_F(ProductForm, HelpAndTheBarCodeKeyOpenTheProductPage)
{
    QDir(folder.path()).mkpath("help");
    QFile page(folder.file("help/product.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    TProductForm form;
    ui::showWindow(&form);
    ui::pressShortcut(&form, QKeySequence(Qt::Key_F1));
    ui::pressShortcut(&form, QKeySequence(Qt::Key_F11));
    const QUrl url = QUrl::fromLocalFile(folder.file("help/product.htm"));
    EXPECT_EQ(openedUrls, (QList<QUrl> { url, url }));
}

TEST_F(ProductForm, MemberReportListsTheBuyersOfAStoredProductAndNothingForANewOne)
{
    const dbReference<Product> cream = addProduct({ .id = "P1", .name = "潔面乳" });
    const dbReference<Product> unsold = addProduct({ .id = "P2", .name = "面膜" });
    const dbReference<Member> twice = addMember("B002", "陳大文");
    addSale(twice, { cream });
    addSale(twice, { cream, unsold });
    addSale(addMember("A001", "李小明"), { cream });
    mainDatabase.rollback();

    {
        TProductForm form;
        auto* button = child<TXiButton>(&form, "searchButton");
        EXPECT_EQ(button->text(), "會員報表");
        button->click(); // a new product: no window opens (one would wait for an answer)
    }

    auto reportOf = [](dbReference<Product> product, const char* name) {
        QStringList numbers;
        QString title;
        TProductForm form;
        form.productRef = product;
        child<TALEdit>(&form, "name")->setText(name);
        auto shown = onNextModal<TMemberReportForm>([&](TMemberReportForm* report) {
            title = report->windowTitle();
            for (int row = 0; row < report->grid->rowCount(); ++row)
                numbers << report->grid->cells(1, row);
            report->closeAction->trigger();
        });
        child<TXiButton>(&form, "searchButton")->click();
        EXPECT_TRUE(shown->done);
        return title + ": " + numbers.join(',');
    };
    EXPECT_EQ(reportOf(cream, "潔面乳"), "貨品 '潔面乳' 會員報表.: 編號,A001,B002");
    EXPECT_EQ(reportOf(addProduct({ .id = "P3" }), "新貨"), "貨品 '新貨' 會員報表.: 編號");
}

} // namespace
