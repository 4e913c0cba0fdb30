#include "MainWindowTest.h"
#include "data/Numbers.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "staff/TAppointMainForm.h"

#include <QAction>
#include <QLabel>

TEST_F(MainForm, F3BooksAPackagePurchaseForTheSelectedMember)
{
    dbReference<Member> member;
    stored([&member] {
        member = addMember("A001");
        addMember("");
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "", "A001" }));

    form->grid()->selectRow(1);
    dialogs.info("非會員不能使用這功能.");
    {
        NoOtherModal none;
        form->action("packageBuyAction")->trigger();
    }

    form->grid()->selectRow(2);
    bool mainWindowHidden = false;
    auto purchase = onNextModal<TPackageBuyForm>([this, &mainWindowHidden](TPackageBuyForm* window) {
        mainWindowHidden = !form->isVisible();
        EXPECT_TRUE(child<TXiButton>(window, "printButton")->isVisibleTo(window))
            << "no receipts printed by the save";
        auto* price = window->findChild<TALEdit*>("price");
        price->setText("1000");
        ui::pressKey(price, Qt::Key_Return);
        ui::pressKey(window->findChild<TALEdit*>("receive"), Qt::Key_Return);
        window->findChild<QAction*>("saveAction")->trigger();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F3));
    ASSERT_TRUE(purchase->done);
    EXPECT_TRUE(mainWindowHidden);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";

    const std::vector<PackageBuy> purchases = allRecords<PackageBuy>();
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].member, member);
    EXPECT_EQ(purchases[0].priceLeft, 1000);
    EXPECT_EQ(purchases[0].priceValue, 1000);
    const Member buyer = allRecords<Member>().at(0);
    EXPECT_EQ(buyer.mark, 1000);
    EXPECT_EQ(buyer.visitDate, now);
}

TEST_F(MainForm, F6BooksAProductSaleAtThePricesOfTheSelectedCustomer)
{
    dbReference<Product> cream;
    stored([&cream] {
        addMember("A001");
        addMember("Z900");
        Product product;
        product.id = "C1";
        product.salePrice = 100;
        product.memberPrice = 80;
        product.quantity = 10;
        product.averagePrice = 30;
        cream = insert(product);
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "A001", "Z900" }));

    // A number beginning with Z buys at shop prices; a member at member prices.
    for (const auto& [row, price] : { std::pair { 2, 100.0 }, std::pair { 1, 80.0 } }) {
        form->grid()->selectRow(row);
        bool mainWindowHidden = false;
        auto sale = onNextModal<TProductSaleForm>([this, &mainWindowHidden](TProductSaleForm* window) {
            mainWindowHidden = !form->isVisible();
            auto* id = window->findChild<TALEdit*>("id");
            ui::typeText(id, "C1");
            ui::pressKey(id, Qt::Key_Return);
            ui::pressKey(window->findChild<TALEdit*>("receive"), Qt::Key_Return);
            window->findChild<QAction*>("saveAction")->trigger();
        });
        if (row == 2)
            ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F6));
        else
            form->action("productAction")->trigger();
        ASSERT_TRUE(sale->done) << row;
        EXPECT_TRUE(mainWindowHidden);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";
        const ProductSale booked = allRecords<ProductSale>().back();
        EXPECT_EQ(booked.price, price);
        EXPECT_EQ(booked.quantity, 1);
    }
    EXPECT_EQ(allRecords<Product>().at(0).quantity, 8);
    EXPECT_EQ(allRecords<ProductSaleItem>().size(), 2u);
    EXPECT_EQ(allRecords<Member>().at(0).mark, 80);
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, now);
}

TEST_F(MainForm, F5BooksASingleSaleForTheSelectedMemberOnlyWhenSaved)
{
    dbReference<Service> facial;
    stored([&facial] {
        Member member;
        member.id = "A001";
        member.chinese = "陳大文";
        member.mark = 10;
        insert(member);
        ServiceCategory category;
        category.name = "面部";
        ServicePeriod period;
        period.name = "日間";
        Service service;
        service.category = insert(category);
        service.period = insert(period);
        service.id = "FA01";
        service.minute = 60;
        service.price = 600;
        facial = insert(service);
        Discount discount;
        discount.name = "九折";
        discount.ratio = 10;
        insert(discount);
    });
    start();
    const dbReference<Member> chan(form->grid()->cells(0, 1).toLongLong());

    // A discount chosen, then the window cancelled: nothing is written.
    auto sale = onNextModal<TSaleForm>([this, facial](TSaleForm* window) {
        EXPECT_FALSE(form->isVisible()) << "the main window hides";
        EXPECT_EQ(window->findChild<TALEdit*>("member")->text(), "A001");
        EXPECT_FALSE(child<TXiButton>(window, "printButton")->isHidden()) << "no automatic copies";
        window->applyService(facial);
        auto pick = onNextModal<TDiscountListForm>(
            [](TDiscountListForm* list) { ui::clickCell(*list->grid, 1, 1); });
        child<TXiButton>(window, "discountButton")->click();
        EXPECT_TRUE(pick->done);
        EXPECT_EQ(window->findChild<TALEdit*>("price")->text(), formatDecimals(540));
        ui::pressShortcut(window, QKeySequence(Qt::Key_Escape));
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(countOf<DiscountUse>(), 0);
    EXPECT_EQ(countOf<Sale>(), 0);

    ui::showWindow(form.get()); // the window manager activates it again
    sale = onNextModal<TSaleForm>([facial](TSaleForm* window) {
        window->applyService(facial);
        ui::pressShortcut(window, QKeySequence(Qt::Key_F4));
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);
    mainDatabase.rollback();
    const std::vector<Sale> sales = allRecords<Sale>();
    ASSERT_EQ(sales.size(), 1u) << "committed";
    EXPECT_EQ(sales[0].member, chan);
    EXPECT_DOUBLE_EQ(sales[0].price, 600);
    EXPECT_EQ(sales[0].invoiceNo, 1);
    const Member member = allRecords<Member>().at(0);
    EXPECT_DOUBLE_EQ(member.mark, 610);
    EXPECT_DOUBLE_EQ(member.halfYearMark, 600);
    EXPECT_EQ(member.visitDate, now);

    // With automatic copies the print button hides; the next invoice number follows.
    POSReceiptSetup setup;
    setup.autoPrintCount = 2;
    insert(setup);
    mainDatabase.commit();
    ui::showWindow(form.get());
    sale = onNextModal<TSaleForm>([](TSaleForm* window) {
        EXPECT_TRUE(child<TXiButton>(window, "printButton")->isHidden());
        EXPECT_EQ(window->findChild<TALEdit*>("invoiceNo")->text(), "2");
        ui::pressShortcut(window, QKeySequence(Qt::Key_Escape));
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(sale->done);

    // Without a member row nothing opens.
    search(form->id(), "Z");
    ASSERT_EQ(form->grid()->rowCount(), 1);
    ui::showWindow(form.get());
    NoOtherModal none;
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(countOf<Sale>(), 1);
}

TEST_F(MainForm, F7OpensTheAppointmentBookInPlaceOfTheMainWindow)
{
    start();
    ASSERT_TRUE(form->action("appAction")->isEnabled());
    bool mainHidden = false;
    auto book = onNextModal<TAppointMainForm>([&](TAppointMainForm* shown) {
        mainHidden = !form->isVisible();
        EXPECT_EQ(shown->windowTitle(), "預約");
        shown->reject();
    });
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F7));
    ASSERT_TRUE(book->done);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(form->isVisible());
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Setting>(), 1) << "the book's setting row is committed";
}

namespace {

// A cash package of the member with 1000 left, shared with `shareUser` when given.
dbReference<PackageBuy> addCashPackage(dbReference<Member> owner, const char* id, const char* shareUser = "")
{
    PackageBuy purchase;
    purchase.member = owner;
    purchase.id = id;
    purchase.description = "現金套票";
    purchase.price = 1000;
    purchase.priceLeft = 1000;
    purchase.priceValue = 1000;
    purchase.expireDate = makeDbDateTime(2025, 1, 1);
    purchase.isShare = *shareUser != 0;
    purchase.shareUser1 = shareUser;
    return insert(purchase);
}

} // namespace

TEST_F(MainForm, F4BooksAPackageUseAndRunsTheDailyBackup)
{
    dbReference<PackageBuy> purchase;
    dbReference<Member> member;
    stored([&] {
        member = addMember("A001");
        addMember("A002");
        purchase = addCashPackage(member, "5");
        BackupRecord backup;
        backup.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        insert(backup);
    });
    start();
    ASSERT_EQ(column(1), QStringList({ "A001", "A002" }));

    form->grid()->selectRow(2);
    dialogs.info("這會員沒有可用的套票.");
    {
        NoOtherModal none;
        form->action("packageUseAction")->trigger();
    }
    EXPECT_TRUE(form->isVisible());

    const dbDateTime nextDay = makeDbDateTime(2024, 6, 2, 9);
    setCurrentTimeForTesting(nextDay.stamp);
    form->grid()->selectRow(1);
    bool mainWindowHidden = false;
    auto use = onNextModal<TPackageUseForm>([this, &mainWindowHidden](TPackageUseForm* window) {
        mainWindowHidden = !form->isVisible();
        auto* price = window->findChild<TALEdit*>("price");
        price->setText("250");
        window->findChild<QAction*>("saveAction")->trigger();
    });
    ui::showWindow(form.get());
    ui::pressShortcut(form.get(), QKeySequence(Qt::Key_F4));
    ASSERT_TRUE(use->done);
    EXPECT_TRUE(mainWindowHidden);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainDatabase.inTransaction()) << "booked and committed";

    const std::vector<PackageUse> uses = allRecords<PackageUse>();
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].price, 250);
    EXPECT_EQ(uses[0].priceValue, 250);
    EXPECT_EQ(uses[0].member, member);
    EXPECT_EQ(allRecords<PackageBuy>().at(0).priceLeft, 750);
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, nextDay);
    const BackupRecord backup = allRecords<BackupRecord>().at(0);
    EXPECT_EQ(backup.lastBackup, 2) << "the day's backup after the booking";
    EXPECT_EQ(backup.lastBackupDate, makeDbDateTime(2024, 6, 2, 18, 45));
}

TEST_F(MainForm, F4WithSharedPackagesOnlyFindsTheOwner)
{
    stored([] {
        const dbReference<Member> owner = addMember("B777");
        addMember("A001", "2345 6789");
        addCashPackage(owner, "1", "A001");
    });
    start();
    search(form->tel(), "2345 6789");
    ASSERT_EQ(column(1), QStringList({ "A001" }));
    const QStringList visitor = ui::gridRow(*form->grid(), 1);

    auto shared = onNextModal<TPackageUseForm>([](TPackageUseForm* window) {
        EXPECT_FALSE(window->findChild<TALEdit*>("member")->isVisible());
        ui::doubleClickCell(*window->shareGrid(), 1, 1);
    });
    form->action("packageUseAction")->trigger();
    ASSERT_TRUE(shared->done);
    EXPECT_EQ(column(1), QStringList({ "B777", "A001" })) << "the owner, then the member who came";
    EXPECT_EQ(ui::gridRow(*form->grid(), 2), visitor);
    EXPECT_EQ(form->id()->text(), "");
    EXPECT_FALSE(mainDatabase.inTransaction()) << "the owner's visit is committed";
    EXPECT_EQ(allRecords<Member>().at(0).visitDate, now);
    EXPECT_FALSE(allRecords<Member>().at(1).visitDate.isValid());
}
