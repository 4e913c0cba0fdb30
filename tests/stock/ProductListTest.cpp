#include "StockTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/ColumnWidths.h"
#include "data/CompanyName.h"
#include "stock/TProductForm.h"
#include "stock/TProductListForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

class ProductList : public StockTest {
protected:
    void TearDown() override
    {
        companyName.clear();
        StockTest::TearDown();
    }

    // Two categories and units with three products: the totals of P1 and P2 are 5 and 9.00.
    void addProducts()
    {
        face = storedName<ProductCategory>("面部");
        body = storedName<ProductCategory>("身體");
        bottle = storedName<ProductUnit>("支");
        box = storedName<ProductUnit>("盒");
        p2 = addProduct({ .id = "P2",
            .name = "面膜 50%",
            .category = face,
            .unit = box,
            .quantity = 2,
            .averagePrice = 2.25,
            .salePrice = 80 });
        p1 = addProduct({ .id = "P1",
            .name = "潔面乳",
            .category = face,
            .unit = bottle,
            .quantity = 3,
            .averagePrice = 1.5,
            .salePrice = 120.5 });
        b1 = addProduct({ .id = "B1",
            .name = "潔面乳 Cream",
            .category = body,
            .unit = bottle,
            .quantity = 10,
            .averagePrice = 7,
            .salePrice = 50 });
    }

    static QStringList listedNumbers(const TProductListForm& list)
    {
        QStringList numbers;
        for (int row = 1; row < list.grid->rowCount(); ++row)
            numbers << list.grid->cells(1, row);
        return numbers;
    }

    static QStringList totals(const TProductListForm& list)
    {
        return { child<QLabel>(&list, "quantity")->text(), child<QLabel>(&list, "totalQuantity")->text(),
            child<QLabel>(&list, "totalAmount")->text() };
    }

    static QStringList entries(const QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    static int rowOf(const TProductListForm& list, const QString& number)
    {
        return int(listedNumbers(list).indexOf(number)) + 1;
    }

    // The stored products of that number.
    static int productsNumbered(const QString& id)
    {
        int count = 0;
        forEachRecord<Product>([&](const Product& product) { count += QString::fromUtf8(product.id) == id; });
        return count;
    }

    // A workbook of rows (row 1 first) written through the spreadsheet wrapper.
    QString sheet(const QString& name, const QList<QStringList>& rows)
    {
        TKesExcel excel { QString() };
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < rows[row].size(); ++col)
                excel.setCell(col + 1, row + 1, rows[row][col]);
        const QString path = folder.file(name);
        EXPECT_TRUE(excel.save(path));
        return path;
    }

    dbReference<ProductCategory> face, body;
    dbReference<ProductUnit> bottle, box;
    dbReference<Product> p1, p2, b1;
};

const QStringList importHeader { "編號", "類別", "名稱", "單位", "入貨價", "售價", "數量" };

TEST_F(ProductList, ListsEveryProductByNumberWithItsTotalsAndFiltersByAllThreeTogether)
{
    addProducts();
    TProductListForm list;
    EXPECT_EQ(list.windowTitle(), "貨品列表");
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        (QStringList { "ID", "編號", "類別", "貨品名稱", "單位", "平均成本", "售價", "數量", "金額" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 50, 100, 200, 50, 80, 80, 40, 80 }));
    EXPECT_EQ(list.grid->rowHeight(), 32);
    EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "P1", "P2" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2),
        (QStringList {
            QString::number(p1.getOid()), "P1", "面部", "潔面乳", "支", "1.50", "120.50", "3", "4.50" }));
    EXPECT_EQ(totals(list), (QStringList { "3", "15", "79.00" }));

    auto* category = child<QComboBox>(&list, "category");
    auto* number = child<TALEdit>(&list, "id");
    auto* name = child<TALEdit>(&list, "name");
    EXPECT_EQ(entries(category), (QStringList { "所有", "面部", "身體" }));
    category->setCurrentIndex(1);
    EXPECT_EQ(listedNumbers(list), (QStringList { "P1", "P2" }));
    EXPECT_EQ(totals(list), (QStringList { "2", "5", "9.00" }));

    ui::showWindow(&list);
    name->setText("潔面");
    ui::pressKey(name, Qt::Key_Return);
    EXPECT_EQ(listedNumbers(list), QStringList { "P1" });
    number->setFocus();
    ui::typeText(number, "b");
    EXPECT_EQ(number->text(), "B") << "the number is typed in capitals";
    ui::pressKey(number, Qt::Key_Return);
    EXPECT_TRUE(listedNumbers(list).isEmpty()) << "B1 has the name but not the category";
    EXPECT_EQ(totals(list), (QStringList { "0", "0", "0" }));
    category->setCurrentIndex(0);
    EXPECT_EQ(listedNumbers(list), QStringList { "B1" });

    struct Search {
        QString number, name;
        QStringList listed;
    };
    const Search searches[] = {
        { "", "50%", { "P2" } },
        { "", "_", {} },
        { "", "%", { "P2" } },
        { "", "Cream", { "B1" } },
        { "", "cream", {} },
    };
    for (const Search& s : searches) {
        number->setText(s.number);
        name->setText(s.name);
        list.refreshList();
        EXPECT_EQ(listedNumbers(list), s.listed) << s.number.toStdString() << s.name.toStdString();
    }
}

TEST_F(ProductList, InsertCostsThePurchasePriceAndShowsTheDialogAgainForATakenNumber)
{
    addProducts();
    TProductListForm list;
    std::shared_ptr<ModalHandle> again;
    dialogs.info("貨品編號已存在.");
    auto first = onNextModal<TProductForm>([&again](TProductForm* dialog) {
        child<TALEdit>(dialog, "id")->setText("P1");
        child<TALEdit>(dialog, "name")->setText("爽膚水");
        child<TALEdit>(dialog, "purchasePrice")->setText("35.5");
        child<TALEdit>(dialog, "quantity")->setText("4");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        again = onNextModal<TProductForm>([](TProductForm* shownAgain) {
            EXPECT_EQ(child<TALEdit>(shownAgain, "name")->text(), "爽膚水") << "the entries are kept";
            child<TALEdit>(shownAgain, "id")->setText("P3");
            ui::pressShortcut(shownAgain, QKeySequence(Qt::Key_F4));
        });
    });
    list.insertAction->trigger();
    EXPECT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    mainDatabase.rollback();
    EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "P1", "P2", "P3" }));
    const Product stored = storedRecord(dbReference<Product>(list.objectId(rowOf(list, "P3"))));
    EXPECT_DOUBLE_EQ(stored.purchasePrice, 35.5);
    EXPECT_DOUBLE_EQ(stored.averagePrice, 35.5);
    EXPECT_EQ(stored.quantity, 4);
    EXPECT_EQ(productsNumbered("P1"), 1);
}

TEST_F(ProductList, ACategoryOfACancelledDialogGoesAndOneOfAStoredProductEntersTheFilter)
{
    addProducts();
    TProductListForm list;
    auto* filter = child<QComboBox>(&list, "category");
    filter->setCurrentIndex(2);

    auto cancelled = onNextModal<TProductForm>([this](TProductForm* dialog) {
        dialogs.text("頭髮", "請輸入類別:");
        dialog->addCatClick();
        dialogs.text("樽", "請輸入單位:");
        dialog->addPeriodClick();
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_Escape));
    });
    list.insertAction->trigger();
    ASSERT_TRUE(cancelled->done);
    EXPECT_EQ(countOf<ProductCategory>(), 2) << "rolled back";
    EXPECT_EQ(countOf<ProductUnit>(), 2) << "rolled back";
    EXPECT_EQ(entries(filter), (QStringList { "所有", "面部", "身體" }));
    EXPECT_EQ(filter->currentIndex(), 2) << "not refilled";

    list.grid->selectRow(rowOf(list, "B1"));
    auto stored = onNextModal<TProductForm>([this](TProductForm* dialog) {
        dialogs.text("頭髮", "請輸入類別:");
        dialog->addCatClick();
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
    });
    list.updateAction->trigger();
    ASSERT_TRUE(stored->done);
    mainDatabase.rollback();
    EXPECT_EQ(entries(filter), (QStringList { "所有", "面部", "身體", "頭髮" }));
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "P1", "P2" }));
    EXPECT_EQ(list.grid->cells(2, 1), "頭髮") << "B1 now in the new category, committed";
}

TEST_F(ProductList, UpdateRewritesTheProductButNotItsStockOrCostAndRefusesAnotherProductsNumber)
{
    addProducts();
    {
        dbCursor<Product> product(dbCursorForUpdate);
        product.at(p1);
        product->purchasePrice = 10.126;
        product.update();
        mainDatabase.commit();
    }
    TProductListForm list;
    list.grid->selectRow(rowOf(list, "P1"));
    std::shared_ptr<ModalHandle> again;
    dialogs.info("貨品編號已存在.");
    auto first = onNextModal<TProductForm>([&again](TProductForm* dialog) {
        EXPECT_EQ(child<TALEdit>(dialog, "purchasePrice")->text(), "10.126");
        child<TALEdit>(dialog, "id")->setText("P2");
        child<TALEdit>(dialog, "salePrice")->setText("130");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        again = onNextModal<TProductForm>([](TProductForm* shownAgain) {
            child<TALEdit>(shownAgain, "id")->setText("P1");
            ui::pressShortcut(shownAgain, QKeySequence(Qt::Key_F4));
        });
    });
    ui::doubleClickCell(*list.grid, 1, rowOf(list, "P1"));
    EXPECT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    mainDatabase.rollback();
    const Product stored = storedRecord(p1);
    EXPECT_EQ(stored.purchasePrice, 10.126) << "kept whole";
    EXPECT_DOUBLE_EQ(stored.salePrice, 130);
    EXPECT_EQ(stored.quantity, 3);
    EXPECT_DOUBLE_EQ(stored.averagePrice, 1.5);
    EXPECT_EQ(list.grid->cells(6, rowOf(list, "P1")), "130");
}

TEST_F(ProductList, DeleteAsksThenRefusesASoldProductAndRemovesOneOnlyPurchaseLinesName)
{
    addProducts();
    addSale(addMember("A001"), { p1 });
    PurchaseItem line;
    line.product = p2;
    insert(line);
    mainDatabase.commit();
    TProductListForm list;

    list.grid->selectRow(rowOf(list, "P1"));
    dialogs.confirm(true, "刪除貨品編號 'P1' 嗎?");
    dialogs.info("這銷售有使用這貨品, 不能刪除.");
    list.deleteAction->trigger();
    list.grid->selectRow(rowOf(list, "P2"));
    dialogs.confirm(true, "刪除貨品編號 'P2' 嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "P1" }));
    EXPECT_FALSE(isStored(p2)) << "committed";
}

TEST_F(ProductList, ImportTakesRowsUpToTheFirstEmptyNumberAndCostsThePurchasePrice)
{
    addProducts();
    const QString path = sheet("products.xls",
        { importHeader, { "C1", "面部", "爽膚水", "樽", "20.5", "60", "5" },
            { "C2", "頭髮", "洗髮水", "支", "30", "1200", "0" },
            { "", "面部", "無編號", "支", "1", "1", "1" }, { "C3", "面部", "不讀", "支", "1", "1", "1" } });
    TProductListForm list;
    ScriptedFileDialogs files;
    files.pick(path);
    dialogs.info("2資料已成功由" + path + "輸入.");
    list.importAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "C1", "C2", "P1", "P2" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2).mid(1),
        (QStringList { "C1", "面部", "爽膚水", "樽", "20.50", "60", "5", "102.50" }));
    const Product c2 = storedRecord(dbReference<Product>(list.objectId(3)));
    EXPECT_DOUBLE_EQ(c2.averagePrice, 30);
    EXPECT_DOUBLE_EQ(c2.memberPrice, 1200);
    EXPECT_DOUBLE_EQ(c2.packagePrice, 1200);
    EXPECT_EQ(countOf<ProductCategory>(), 3) << "頭髮 added, 面部 found";
    EXPECT_EQ(countOf<ProductUnit>(), 3) << "樽 added, 支 found";
}

TEST_F(ProductList, ARefusedImportRowLeavesNothingOfTheFile)
{
    addProducts();
    struct Case {
        const char* file;
        QStringList thirdRow;
        QString message;
    };
    const Case cases[] = {
        { "taken.xls", { "P1", "新類", "重複", "新位", "1", "1", "1" }, "貨品編號 'P1' 己存在, 不能輸入." },
        { "quantity.xls", { "C3", "新類", "半件", "新位", "1", "1", "2.5" }, "第4行數值錯誤, 不能輸入." },
    };
    for (const Case& c : cases) {
        const QString path = sheet(c.file,
            { importHeader, { "C1", "新類", "一", "新位", "1", "1", "1" },
                { "C2", "新類二", "二", "新位二", "1", "1", "1" }, c.thirdRow });
        TProductListForm list;
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.info(c.message);
        list.importAction->trigger();
        EXPECT_EQ(listedNumbers(list), (QStringList { "B1", "P1", "P2" })) << c.file;
        EXPECT_EQ(countOf<Product>(), 3) << c.file;
        EXPECT_EQ(countOf<ProductCategory>(), 2) << c.file;
        EXPECT_EQ(countOf<ProductUnit>(), 2) << c.file;
    }
}

TEST_F(ProductList, ExportWritesColumnsOneToEightAndPrintHeadsThePageWithTheTotals)
{
    addProducts();
    companyName = "美麗坊";
    TProductListForm list;
    child<QComboBox>(&list, "category")->setCurrentIndex(1);

    const QString path = folder.file("products.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    TKesExcel exported(path);
    QStringList header, first;
    for (int col = 1; col <= 9; ++col) {
        header << exported.getCellText(col, 1).value_or("?");
        first << exported.getCellText(col, 2).value_or("?");
    }
    EXPECT_EQ(
        header, (QStringList { "編號", "類別", "貨品名稱", "單位", "平均成本", "售價", "數量", "金額", "" }));
    EXPECT_EQ(first, (QStringList { "P1", "面部", "潔面乳", "支", "1.50", "120.50", "3", "4.50", "" }))
        << "amounts as the grid shows them";

    const QString pdf = folder.file("products.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    ASSERT_TRUE(preview->done);
    const QString text = PdfText::pageText(pdf, 1);
    // The PDF's fonts give back not every Chinese character, so the heading is found by its numbers.
    EXPECT_TRUE(text.contains(QRegularExpression("量: 2 +\\S*量: 5 +\\S*額: 9\\.00"))) << "the totals line\n"
                                                                                       << text.toStdString();
    for (const char* words : { "坊", "列表", "50%" })
        EXPECT_TRUE(text.contains(words)) << words << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Cream")) << "only the listed rows";
}

TEST_F(ProductList, APickerHidesItsTotalsLeavesItsActionsInertAndPicksAClickedRow)
{
    addProducts();
    ScriptedFileDialogs files; // any file dialog fails the test
    TProductListForm picker;
    picker.grid->setColWidth(TProductListForm::averageCostColumn, 0);
    picker.grid->setColWidth(TProductListForm::amountColumn, 0);
    picker.grid->setColumnsSizable(false);
    picker.actionPanel->hide();
    auto cancelled = onNextModal<TProductListForm>([](TProductListForm* shown) {
        NoOtherModal nothingOpens(shown);
        EXPECT_FALSE(child<QWidget>(shown, "totalsPanel")->isVisible());
        EXPECT_EQ(child<QWidget>(shown, "filterPanel")->height(), 40);
        shown->grid->setFocus();
        for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F11 })
            ui::pressShortcut(shown, QKeySequence(key));
        QTest::qWait(50);
        ui::pressShortcut(shown, QKeySequence(Qt::Key_Escape));
    });
    EXPECT_EQ(picker.exec(), mrCancel);
    EXPECT_TRUE(cancelled->done);
    EXPECT_EQ(countOf<Product>(), 3);

    auto picked = onNextModal<TProductListForm>(
        [](TProductListForm* shown) { ui::clickCell(*shown->grid, 3, rowOf(*shown, "P2")); });
    EXPECT_EQ(picker.exec(), mrOk);
    EXPECT_TRUE(picked->done);
    EXPECT_EQ(dbReference<Product>(picker.chosenId()), p2);
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TProductListForm::widthType).empty()) << "a picker stores no widths";
}

TEST_F(ProductList, ClosingTheListStoresItsWidthsAndCommitsAlsoAfterACancelledDialog)
{
    {
        TProductListForm list;
        ui::showWindow(&list);
        auto cancelled = onNextModal<TProductForm>(
            [](TProductForm* dialog) { ui::pressShortcut(dialog, QKeySequence(Qt::Key_Escape)); });
        list.insertAction->trigger();
        ASSERT_TRUE(cancelled->done);
        list.grid->setColWidth(3, 260);
        list.closeAction->trigger();
    }
    mainDatabase.rollback();
    const std::map<int, int> stored = storedColumnWidths(TProductListForm::widthType);
    EXPECT_EQ(stored.size(), 9u);
    EXPECT_EQ(stored.at(3), 260);
}

} // namespace
