#include "PurchaseOrderTest.h"

#include "controls/ALEdit.h"
#include "data/CompanyName.h"
#include "data/Numbers.h"
#include "stock/TPOForm.h"
#include "stock/TPOListForm.h"
#include "stock/TPOReceiptForm.h"
#include "support/PdfText.h"
#include "support/PrivateCupsServer.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

class POListForm : public PurchaseOrderTest {
protected:
    void SetUp() override
    {
        PurchaseOrderTest::SetUp();
        setCurrentTimeForTesting(at(20, 15).stamp); // the list shows 19 Feb 00:00 to 20 Mar
        cream = addProduct(
            { .id = "P1", .name = "面霜", .quantity = 8, .averagePrice = 12, .purchasePrice = 10 });
        main = addOrderCategory("Main", "現金");
        other = addOrderCategory("Other", "支票");
    }
    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        companyName.clear();
        PurchaseOrderTest::TearDown();
    }

    static QStringList listedNumbers(const TPOListForm& list)
    {
        QStringList numbers;
        for (int row = 1; row < list.grid->rowCount(); ++row)
            numbers << list.grid->cells(3, row);
        return numbers;
    }
    static int rowOf(const TPOListForm& list, int number)
    {
        return int(listedNumbers(list).indexOf(QString::number(number))) + 1;
    }
    // Adds a line in the order window as the user does: quantity, then the product's number.
    static void addLine(TPOForm* window, const QString& product, int quantity)
    {
        child<TALEdit>(window, "quantity")->setText(QString::number(quantity));
        TALEdit* number = child<TALEdit>(window, "productId");
        number->setText(product);
        ui::pressKey(number, Qt::Key_Return);
    }

    dbReference<Product> cream;
    dbReference<PurchaseOrderCategory> main, other;
};

} // namespace

TEST_F(POListForm, ListsTheOrdersOfTheRangeWithTheirSums)
{
    const auto acme = addSupplier({ .id = "S1", .name = "Acme" });
    addPurchaseOrder({ .id = 1000,
        .transDate = at(20, 23, 59, 59),
        .lines = { { cream, 3, 1, 2.5 }, { cream, 4, 4, 10 } },
        .category = main,
        .supplier = acme,
        .remark = "Rose oil" });
    addPurchaseOrder({ .id = 1001, .transDate = at(21, 0), .category = main });
    addPurchaseOrder(
        { .id = 1002, .transDate = makeDbDateTime(2024, 2, 19), .category = other, .cancel = true });
    addPurchaseOrder({ .id = 1003, .transDate = makeDbDateTime(2024, 2, 18, 23, 59), .category = other });
    addPurchaseOrder({ .id = 900,
        .transDate = makeDbDateTime(2015, 1, 1),
        .lines = { { cream, 10, 9, 1 } },
        .category = other });

    TPOListForm list;
    EXPECT_EQ(list.windowTitle(), "採購貨品列表");
    EXPECT_TRUE(list.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(list.deleteAction->text(), "注銷 F4");
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        (QStringList { "ID", "日期", "類別", "編號", "供應商名稱", "採購數量", "存入數量", "總金額", "己注銷",
            "備註" }));
    EXPECT_EQ(listedNumbers(list), (QStringList { "1000", "1002" }))
        << "the to-day's last second, not the next day";
    EXPECT_EQ(child<QLabel>(&list, "statusBar")->text(), "顯示貨品數量: 2");
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1),
        (QStringList { toDateText(at(20)), "Main", "1000", "Acme", formatMoney(7), formatMoney(5),
            formatDecimals(47.5), "否", "Rose oil" }));
    EXPECT_EQ(list.grid->cells(4, 2), "非供應商");
    EXPECT_EQ(list.grid->cells(8, 2), "是");
    EXPECT_EQ(list.grid->columnAlignment(5) & Qt::AlignRight, Qt::AlignRight);

    TALEdit* remark = child<TALEdit>(&list, "remark");
    remark->setFocus();
    ui::typeText(remark, "rose");
    EXPECT_EQ(remark->text(), "ROSE");
    ui::pressKey(remark, Qt::Key_Return);
    EXPECT_EQ(listedNumbers(list), (QStringList { "1000" })) << "a remark typed in lower case is found";

    child<QComboBox>(&list, "cancel")->setCurrentIndex(3);
    EXPECT_EQ(listedNumbers(list), (QStringList { "1000", "900" })) << "未存入 whatever the other filters";
    EXPECT_TRUE(mainDatabase.inTransaction()) << "searching commits nothing";
}

TEST_F(POListForm, AddProposesTheNextNumberAndCommitsOrRollsBackTheWholeWindow)
{
    addPurchaseOrder({ .id = 1000, .transDate = makeDbDateTime(2015, 1, 1), .category = main });
    addPurchaseOrder({ .id = 1001, .transDate = makeDbDateTime(2015, 1, 1), .category = main });
    TPOListForm list;
    ASSERT_EQ(list.grid->rowCount(), 1) << "the filters hide both";
    child<QComboBox>(&list, "category")->setCurrentIndex(2);

    // A taken number: the window comes again; Esc then takes its line and stock back.
    std::shared_ptr<ModalHandle> again;
    auto refused = onNextModal<TPOForm>([this, &again](TPOForm* window) {
        EXPECT_EQ(child<TALEdit>(window, "id")->text(), "1002");
        EXPECT_EQ(child<QComboBox>(window, "category")->currentText(), "Other") << "the filter's category";
        EXPECT_EQ(child<TALEdit>(window, "payMethod")->text(), "支票");
        addLine(window, "P1", 5);
        EXPECT_EQ(storedRecord(cream).quantity, 13);
        child<TALEdit>(window, "id")->setText("1001");
        dialogs.info("採購編號已存在");
        window->saveActionExecute();
        again = onNextModal<TPOForm>(
            [](TPOForm* shownAgain) { ui::pressShortcut(shownAgain, QKeySequence(Qt::Key_Escape)); });
    });
    list.insertAction->trigger();
    ASSERT_TRUE(refused->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(storedRecord(cream).quantity, 8) << "the line's receipt is rolled back";
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    EXPECT_EQ(countOf<PurchaseOrder>(), 2);

    auto added = onNextModal<TPOForm>([](TPOForm* window) {
        addLine(window, "P1", 5);
        window->saveActionExecute();
    });
    list.insertAction->trigger();
    ASSERT_TRUE(added->done);
    mainDatabase.rollback();
    EXPECT_EQ(storedRecord(cream).quantity, 13) << "committed with the order";
    EXPECT_EQ(listedNumbers(list), (QStringList { "1002" }));
    EXPECT_EQ(list.grid->cells(2, 1), "Other");
}

TEST_F(POListForm, ChangeRewritesItsRowAndRefusesACancelledOrder)
{
    addPurchaseOrder({ .id = 1000,
        .transDate = at(10),
        .lines = { { cream, 2, 2, 10 } },
        .category = main,
        .remark = "old" });
    addPurchaseOrder({ .id = 1001, .transDate = at(11), .category = main, .cancel = true });
    TPOListForm list;
    list.grid->selectRow(rowOf(list, 1001));
    dialogs.info("不能更改已注銷的採購記錄.");
    list.updateAction->trigger();

    list.grid->selectRow(rowOf(list, 1000));
    std::shared_ptr<ModalHandle> again;
    auto changed = onNextModal<TPOForm>([this, &again](TPOForm* window) {
        child<TALEdit>(window, "id")->setText("1001");
        dialogs.info("採購編號已存在");
        window->saveActionExecute();
        again = onNextModal<TPOForm>([](TPOForm* shownAgain) {
            // Its own number, typed with a leading zero, is no other order's.
            child<TALEdit>(shownAgain, "id")->setText("01000");
            child<QPlainTextEdit>(shownAgain, "remark")->setPlainText("new remark");
            shownAgain->saveActionExecute();
        });
    });
    list.updateAction->trigger();
    ASSERT_TRUE(changed->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(list.grid->cells(9, rowOf(list, 1000)), "new remark") << "its row at once";
    EXPECT_EQ(list.grid->cells(5, rowOf(list, 1000)), formatMoney(2));
    mainDatabase.rollback();
    forEachRecord<PurchaseOrder>([](const PurchaseOrder& order) {
        if (order.id == 1000) {
            EXPECT_STREQ(order.remark, "new remark");
        }
    });
}

TEST_F(POListForm, CancelTakesTheReceiptsBackAndCommits)
{
    const auto order = addPurchaseOrder(
        { .id = 1000, .transDate = at(10), .lines = { { cream, 5, 5, 10 } }, .category = main });
    TPOListForm list;
    list.grid->selectRow(1);
    dialogs.confirm(false, "刪除採購編號 '1000' 嗎?");
    list.deleteAction->trigger();
    EXPECT_TRUE(isStored(order));

    dialogs.confirm(true);
    list.deleteAction->trigger();
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    EXPECT_FALSE(isStored(order));
    EXPECT_EQ(countOf<PurchaseItem>(), 0);
    EXPECT_EQ(storedRecord(cream).quantity, 3);
    EXPECT_NEAR(storedRecord(cream).averagePrice, 46.0 / 3, 1e-9);
    EXPECT_EQ(list.grid->rowCount(), 1);
}

TEST_F(POListForm, PrintExportCloseAndLayout)
{
    companyName = "美麗坊";
    addPurchaseOrder({ .id = 1000,
        .transDate = at(10),
        .lines = { { cream, 3, 1, 2 } },
        .category = main,
        .remark = "R1" });
    addPurchaseOrder({ .id = 1001, .transDate = at(11), .lines = { { cream, 4, 0, 1 } }, .category = main });
    TPOListForm list;

    const QString path = folder.file("orders.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    TKesExcel exported(path);
    QStringList header, last;
    for (int col = 1; col <= 10; ++col) {
        header << exported.getCellText(col, 1).value_or("?");
        last << exported.getCellText(col, 3).value_or("?");
    }
    EXPECT_EQ(header,
        (QStringList {
            "日期", "類別", "編號", "供應商名稱", "採購數量", "存入數量", "總金額", "己注銷", "備註", "" }));
    EXPECT_EQ(last.mid(2, 3), (QStringList { "1000", "非供應商", formatMoney(3) }));

    for (bool wide : { false, true }) {
        if (wide)
            list.grid->setColWidth(4, 300);
        const QString pdf = folder.file(wide ? "wide.pdf" : "narrow.pdf");
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
            EXPECT_FALSE(mainDatabase.inTransaction()) << "committed first";
            form->setPrintOutputFile(pdf);
            form->printButtonClick();
            form->reject();
        });
        list.printAction->trigger();
        ASSERT_TRUE(preview->done);
        const QSizeF page = PdfText::pageSizeMm(pdf);
        EXPECT_EQ(page.width() > page.height(), wide);
        const QString text = PdfText::pageText(pdf, 1).simplified();
        const QString from = toDateText(makeDbDateTime(2024, 2, 19));
        const QString subtitle = QStringLiteral("由 %1 至 %2 總數量: %3 總金額: %4")
                                     .arg(from, toDateText(at(20)), formatMoney(7), formatDecimals(10));
        for (const QString& words : { QStringLiteral("美麗坊"), QStringLiteral("採購貨品列表"), subtitle })
            EXPECT_TRUE(text.contains(words)) << words.toStdString() << "\n" << text.toStdString();
    }

    auto layout = onNextModal<TPOReceiptForm>([](TPOReceiptForm* form) {
        EXPECT_NE(form->shownSample(), nullptr) << "the sample is drawn";
        form->reject();
    });
    child<QAbstractButton>(&list, "receiptButton")->click();
    ASSERT_TRUE(layout->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "the layout is committed after the window";
    EXPECT_EQ(countOf<POReceiptSetup>(), 1);

    list.grid->setColWidth(9, 222);
    list.closeAction->trigger();
    mainDatabase.rollback();
    dbCursor<ColWidth> width;
    ASSERT_EQ(width.select("type=17 and col=9"), 1);
    EXPECT_EQ(width->width, 222);
}

TEST_F(POListForm, OrderWindowPrintsEveryPageWithTheOrdersTotal)
{
    SocketPrinter printer;
    PrivateCupsServer server({ { "Orders", printer.deviceUri() } }, "Orders");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    addProduct({ .id = "P2", .name = "Toner", .purchasePrice = 2.5 });
    KesraBuffer texts;
    POReceiptSetup setup = designedPOSetup(texts);
    setup.row = 1;
    insert(setup);
    mainDatabase.commit();

    TPOForm window;
    dialogs.info("請先輸入銷售貨品.");
    window.printAction()->trigger();
    EXPECT_TRUE(window.printAction()->isEnabled());
    addLine(&window, "P1", 3);
    addLine(&window, "P2", 4);
    window.setOrderNumber("1234");
    window.printAction()->trigger();
    for (int job = 1; job <= 2; ++job) {
        const QString pdf = folder.file(QStringLiteral("job%1.pdf").arg(job));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(printer.receiveJob());
        file.close();
        const QString text = PdfText::pageText(pdf, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("頁: %1/2").arg(job))) << text.toStdString();
        EXPECT_TRUE(text.contains("採購編號: 1234"));
        EXPECT_TRUE(text.contains(formatNumberGrouped(3 * 10 + 4 * 2.5, false)))
            << "ordered x price over the order";
        EXPECT_FALSE(text.contains("供應商:")) << "no supplier chosen";
    }
    EXPECT_EQ(server.jobs().size(), 2);
}
