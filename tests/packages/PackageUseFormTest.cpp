#include "PackageUseFormTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "packages/PackageUseReceipt.h"
#include "packages/TPackageUseForm.h"
#include "platform/StringGrid.h"
#include "support/HostileNumbers.h"
#include "support/PrivateCupsServer.h"
#include "support/ReceiptReadBack.h"
#include "support/RecordBuilders.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>

namespace {

TEST_F(PackageUseWindow, ListsUsableOwnPackagesNewestFirstAndSharedOnesWhateverTheirExpiry)
{
    const dbReference<PackageBuy> older = buy({ .member = chan, .id = "1", .daysAgo = 30, .priceLeft = 500 });
    const dbReference<PackageBuy> newer = buy({ .member = chan,
        .id = "2",
        .daysAgo = 2,
        .service = visit,
        .minute = 10,
        .minuteLeft = 3,
        .priceLeft = 300.5,
        .description = "十次" });
    buy({ .member = chan, .id = "3", .daysAgo = 1, .expiresInDays = -1 });
    buy({ .member = chan, .id = "4", .minute = 10, .minuteLeft = 0, .priceLeft = 0 });
    buy({ .member = lee, .id = "7", .expiresInDays = -30, .shareUser1 = "A001" });
    buy({ .member = lee, .id = "8", .priceLeft = 0, .shareUser1 = "A001" });

    TPackageUseForm form;
    form.preparePackageUse(chan);
    EXPECT_EQ(text(form, "member"), "A001");
    EXPECT_EQ(text(form, "memberName"), "陳大文");
    const QString newerDate = QString::fromUtf8(toDateText(dbDateTime(now.stamp - 2 * 86400)));
    const QString olderDate = QString::fromUtf8(toDateText(dbDateTime(now.stamp - 30 * 86400)));
    EXPECT_EQ(ui::gridRows(*form.packageBuyGrid()),
        QList<QStringList>({ { QString::number(newer.getOid()), newerDate, "2", "面部", "十次", "否", "10",
                                 "1000", "3", "300.50" },
            { QString::number(older.getOid()), olderDate, "1", "任何服務", "現金套票", "否", "0", "1000", "0",
                "500" } }));
    EXPECT_EQ(ui::gridRows(*form.shareGrid()), QList<QStringList>({ { "A002", "7" } }));
    EXPECT_EQ(form.chosenPurchase(), newer);
}

TEST_F(PackageUseWindow, ChoosingAPackageProposesTheMinutesAndTheAmount)
{
    struct Case {
        const char* name;
        Bought bought;
        QString minute, price, startTime;
        bool serviceFixed;
    };
    const Case cases[] = {
        { "one visit of ten", { .service = visit, .minute = 10, .minuteLeft = 3, .priceLeft = 300 }, "1",
            "100", "10:29", true },
        { "fewer minutes left than the service takes",
            { .service = hour, .minute = 120, .price = 1200, .minuteLeft = 30, .priceLeft = 1000 }, "30",
            "600", "09:30", true },
        { "less amount left than the service's share",
            { .service = hour, .minute = 120, .price = 1200, .minuteLeft = 90, .priceLeft = 250 }, "60",
            "250", "09:30", true },
        { "cash package for a service", { .service = hour }, "0", "600", "09:30", true },
        { "cash package for any service", {}, "0", "0", "10:30", false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bought bought = c.bought;
        bought.member = addMember("C" + std::to_string(++n), "");
        buy(bought);
        TPackageUseForm form;
        form.preparePackageUse(bought.member);
        ui::showWindow(&form);
        EXPECT_EQ(text(form, "minute"), c.minute);
        EXPECT_EQ(text(form, "price"), c.price);
        EXPECT_EQ(text(form, "transTime"), c.startTime);
        EXPECT_EQ(box(form, "serviceId")->isEnabled(), !c.serviceFixed);
        EXPECT_EQ(child<TXiButton>(&form, "selectServiceButton")->isVisible(), !c.serviceFixed);
        EXPECT_EQ(form.serviceRef.isNull(), !c.serviceFixed);
    }
}

TEST_F(PackageUseWindow, TypedMinutesOfAVisitsPackageAreCheckedAndPriced)
{
    tenVisits(chan);
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    ASSERT_EQ(text(form, "price"), "100");

    type(form, "minute", "4");
    EXPECT_EQ(text(form, "price"), "300") << "400 at the package's rate, 300 left";
    EXPECT_EQ(text(form, "transTime"), "10:26");
    dialogs.info("分鐘不足.");
    trigger(form, "saveAction");
    EXPECT_EQ(form.result(), 0) << "only 3 visits left";

    dialogs.info("分鐘不足.");
    type(form, "minute", "11");
    EXPECT_EQ(text(form, "price"), "300") << "more than the 10 bought: nothing proposed";
    EXPECT_EQ(text(form, "transTime"), "10:26");
}

TEST_F(PackageUseWindow, AServiceChosenForACashPackagePricesItsMinutes)
{
    buy({ .member = chan });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);

    dialogs.info("找不到服務編號.");
    type(form, "serviceId", "ZZ");
    EXPECT_TRUE(form.serviceRef.isNull());

    type(form, "serviceId", "F60");
    EXPECT_EQ(form.serviceRef, hour);
    EXPECT_EQ(text(form, "service"), "面部");
    EXPECT_EQ(text(form, "description"), "一般 分鐘: 60 價格: 600");
    EXPECT_EQ(text(form, "minute"), "60");
    EXPECT_EQ(text(form, "price"), "600");
    EXPECT_EQ(text(form, "transTime"), "09:30");

    type(form, "minute", "30");
    EXPECT_EQ(text(form, "price"), "300");
    EXPECT_EQ(text(form, "transTime"), "10:00");
}

TEST_F(PackageUseWindow, SaveChecksInTurnAndReadsTheUse)
{
    buy({ .member = chan, .id = "C", .daysAgo = 1 });
    tenVisits(chan);
    struct Case {
        const char* name;
        int row; // 1: ten visits, 2: the cash package
        QString description, minute, price, user;
        QString message; // empty: no message
        bool saved;
    };
    const Case cases[] = {
        { "no package type", 2, "", "0", "10", "", "請輸入消費類型.", false },
        { "amount not a number", 2, "現金套票", "0", "十", "", "使用金額錯誤.", false },
        { "minutes not whole", 2, "現金套票", "1.5", "10", "", "使用分鐘/次錯誤.", false },
        { "negative", 2, "現金套票", "0", "-10", "", "金額和分鐘不能負數.", false },
        { "both zero", 2, "現金套票", "0", "0", "", "金額和分鐘不能等於零.", false },
        { "minutes before amount", 1, "十次", "4", "400", "", "分鐘不足.", false },
        { "amount over the amount left", 1, "十次", "3", "300.01", "", "金額不足.", false },
        { "no such user", 2, "現金套票", "0", "10", "zz9", "找不到會員編號 'ZZ9'", false },
        { "cash package, whole balance", 2, "現金套票", "30", "1000", "a002", "", true },
        { "visits package", 1, "十次", "3", "300", "", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPackageUseForm form;
        form.preparePackageUse(chan);
        ui::showWindow(&form);
        form.packageBuyGrid()->selectRow(c.row);
        box(form, "description")->setText(c.description);
        box(form, "minute")->setText(c.minute);
        box(form, "price")->setText(c.price);
        child<QComboBox>(&form, "user")->setEditText(c.user);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        trigger(form, "saveAction");
        EXPECT_EQ(form.result(), c.saved ? mrOk : 0);
        EXPECT_TRUE(dialogs.empty());
    }
}

// A cash package for any service, with 0 minutes and an amount of 100 typed: its save passes.
TEST_F(PackageUseWindow, HostileNumbersAndTimesAreRefusedWithTheirMessages)
{
    buy({ .member = chan });
    auto open = [this] {
        auto form = std::make_unique<TPackageUseForm>();
        form->preparePackageUse(chan);
        ui::showWindow(form.get());
        box(*form, "minute")->setText("0");
        box(*form, "price")->setText("100");
        return form;
    };
    {
        const auto form = open();
        trigger(*form, "saveAction");
        ASSERT_EQ(form->result(), mrOk);
    }
    std::unique_ptr<TPackageUseForm> opened;
    const RefusalRun fresh { .window = [&] {
        opened.reset();
        opened = open();
        return opened.get();
    } };
    const NumberBox boxes[] = {
        { .name = "minute",
            .message = "使用分鐘/次錯誤.",
            .whole = true,
            .negativeMessage = "金額和分鐘不能負數." },
        { .name = "price", .message = "使用金額錯誤.", .negativeMessage = "金額和分鐘不能負數." },
        { .name = "transTime", .message = "時間錯誤.", .texts = { "25:61", "24:00", "12:60", "" } },
    };
    for (const NumberBox& number : boxes)
        expectHostileTextsRefused(dialogs, number, fresh);
    opened.reset();

    // F11 prints no receipt of numbers the save refuses.
    SocketPrinter printer;
    PrivateCupsServer server({ { "Receipt", printer.deviceUri() } }, "Receipt");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    const auto form = open();
    box(*form, "price")->setText("-100");
    dialogs.info("金額和分鐘不能負數.");
    trigger(*form, "printAction");
    EXPECT_TRUE(server.jobs().isEmpty());
}

TEST_F(PackageUseWindow, ADeselectedPurchaseRowIsRefusedAndTheWindowKeepsWhatWasTyped)
{
    buy({ .member = chan });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    box(form, "price")->setText("100");
    ui::clickCell(*form.packageBuyGrid(), 1, 1, Qt::ControlModifier);
    ASSERT_TRUE(form.chosenPurchase().isNull()) << "Ctrl+click takes the row away";
    dialogs.info("請選擇要使用的套票.");
    trigger(form, "saveAction");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(text(form, "price"), "100");
}

// The names beside the user box belong to the number in it: none while it is empty.
TEST_F(PackageUseWindow, ShareUserNamesShowOnlyWithTheUsersNumber)
{
    dbCursor<Member> members(dbCursorForUpdate);
    members.at(lee);
    members->english = "Lee";
    members.update();
    mainDatabase.commit();
    buy({ .member = chan, .shareUser1 = "A002" });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    QComboBox* user = child<QComboBox>(&form, "user");
    ASSERT_TRUE(child<QWidget>(&form, "sharePanel")->isVisible());
    EXPECT_EQ(user->currentText(), "");
    EXPECT_EQ(text(form, "english"), "");
    EXPECT_EQ(text(form, "chinese"), "");

    user->setEditText("A002");
    EXPECT_EQ(text(form, "english"), "Lee");
    EXPECT_EQ(text(form, "chinese"), "李小明");
    for (const char* other : { "A00", "" }) {
        user->setEditText(other);
        EXPECT_EQ(text(form, "chinese"), "") << other;
    }
}

// A use entered just after midnight starts the evening before: the date steps back with the time.
TEST_F(PackageUseWindow, AStartTimeBeforeMidnightIsDatedThePreviousDay)
{
    buy({ .member = chan, .service = hour });
    struct Case {
        dbDateTime clock;
        QString minutes; // typed and entered; empty: the service's 60 minutes
        dbDateTime start;
    };
    const Case cases[] = {
        { makeDbDateTime(2024, 12, 18, 0, 10), {}, makeDbDateTime(2024, 12, 17, 23, 10) },
        { makeDbDateTime(2024, 12, 18, 23, 30), {}, makeDbDateTime(2024, 12, 18, 22, 30) },
        { makeDbDateTime(2024, 12, 18, 0, 10), "5", makeDbDateTime(2024, 12, 18, 0, 5) },
        { makeDbDateTime(2024, 12, 18, 0, 10), "30", makeDbDateTime(2024, 12, 17, 23, 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes.toStdString() + " at " + toDateTime(c.clock).toString().toStdString());
        setCurrentTimeForTesting(c.clock.stamp);
        TPackageUseForm form;
        form.preparePackageUse(chan);
        ui::showWindow(&form);
        if (!c.minutes.isEmpty())
            type(form, "minute", c.minutes);
        EXPECT_EQ(text(form, "transTime"), timeOfDayText(c.start));
        trigger(form, "saveAction");
        ASSERT_EQ(form.result(), mrOk);
        PackageUse use;
        form.readPackageUse(use);
        EXPECT_EQ(use.transDate, c.start);
    }
}

TEST_F(PackageUseWindow, ReadsTheUseAsShown)
{
    buy({ .member = chan, .id = "C7" });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ui::showWindow(&form);
    dialogs.info("找不到員工編號.");
    type(form, "employeeId", "E9");
    EXPECT_TRUE(form.employeeRef().isNull());
    type(form, "employeeId", "E1");
    EXPECT_EQ(text(form, "employee"), "何美美");
    type(form, "serviceId", "F60");
    type(form, "minute", "30");
    child<QPlainTextEdit>(&form, "remark")->setPlainText("面部");
    trigger(form, "saveAction");
    ASSERT_EQ(form.result(), mrOk);

    PackageUse use;
    form.readPackageUse(use);
    EXPECT_EQ(use.member, chan);
    EXPECT_EQ(use.service, hour);
    EXPECT_FALSE(use.employee.isNull());
    EXPECT_STREQ(use.id, "C7");
    EXPECT_STREQ(use.remark, "面部");
    EXPECT_STREQ(use.user, "");
    EXPECT_EQ(use.price, 300);
    EXPECT_EQ(use.minute, 30);
    EXPECT_EQ(use.transDate, makeDbDateTime(2024, 5, 15, 10, 0)) << "the start time shown";
}

TEST_F(PackageUseWindow, AStoredUseShowsItsPurchaseWithTheBalanceBeforeIt)
{
    const dbReference<PackageBuy> purchase = tenVisits(chan);
    PackageUse stored;
    stored.member = chan;
    stored.id = "1";
    stored.transDate = makeDbDateTime(2024, 5, 10, 15, 45);
    stored.minute = 2;
    stored.price = 200;
    stored.service = visit;
    stored.remark = "舊";
    TPackageUseForm form;
    form.showPackageUse(stored);
    ui::showWindow(&form);
    ASSERT_EQ(form.packageBuyGrid()->rowCount(), 2);
    EXPECT_EQ(form.chosenPurchase(), purchase);
    EXPECT_EQ(ui::gridRow(*form.packageBuyGrid(), 1).mid(8), QStringList({ "5", "500" }));
    EXPECT_EQ(text(form, "minute"), "2");
    EXPECT_EQ(text(form, "price"), "200");
    EXPECT_EQ(text(form, "transTime"), "15:45");
    EXPECT_EQ(text(form, "description"), "十次");
    EXPECT_FALSE(box(form, "serviceId")->isEnabled());
    EXPECT_TRUE(form.saveButton()->isVisibleTo(&form));

    const std::optional<PackageUseReceipt> receipt = form.receiptTexts();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->minuteLeft, "3");
    EXPECT_EQ(receipt->priceLeft, "300");

    PackageUse gone = stored;
    gone.id = "9";
    TPackageUseForm view;
    view.showPackageUse(gone);
    EXPECT_EQ(view.packageBuyGrid()->rowCount(), 1);
    EXPECT_FALSE(view.saveButton()->isVisibleTo(&view)) << "nothing to change it against";
    EXPECT_FALSE(view.receiptTexts());
}

TEST_F(PackageUseWindow, ACashPackagesReceiptKeepsItsMinutesLeft)
{
    buy({ .member = chan, .minuteLeft = 5 });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    box(form, "minute")->setText("30");
    box(form, "price")->setText("250");
    const std::optional<PackageUseReceipt> receipt = form.receiptTexts();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->minuteLeft, "5");
    EXPECT_EQ(receipt->priceLeft, "750");
}

TEST_F(PackageUseWindow, SharedOnlyModeAnswersTheDoubleClickAlone)
{
    buy({ .member = lee, .id = "7", .shareUser1 = "A001" });
    TPackageUseForm form;
    form.preparePackageUse(chan);
    ASSERT_FALSE(form.hasOwnPackages());
    ASSERT_TRUE(form.hasSharedPackages());
    form.showSharedOnly();
    ui::showWindow(&form);
    for (const char* hidden : { "member", "memberName", "transTime", "price" })
        EXPECT_FALSE(box(form, hidden)->isVisible()) << hidden;
    EXPECT_GT(form.shareGrid()->height(), form.height() / 2) << "the share grid fills the window";
    // The one button that works stays, below the grid; the others are gone.
    for (const char* gone : { "saveButton", "printButton", "helpButton" })
        EXPECT_FALSE(child<TXiButton>(&form, gone)->isVisible()) << gone;
    TXiButton* cancel = child<TXiButton>(&form, "cancelButton");
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), "取消 Esc");
    const QRect shared = child<QWidget>(&form, "sharedPackages")->geometry();
    EXPECT_FALSE(shared.intersects(cancel->geometry()));
    EXPECT_TRUE(form.rect().contains(cancel->geometry()));
    {
        NoOtherModal none;
        ui::pressShortcut(&form, QKeySequence(Qt::Key_F4));
        ui::pressShortcut(&form, QKeySequence(Qt::Key_F11));
    }
    EXPECT_TRUE(form.isVisible());
    ui::doubleClickCell(*form.shareGrid(), 1, 1);
    EXPECT_EQ(form.result(), mrYes);
    EXPECT_EQ(form.chosenShareOwner(), "A002");

    TPackageUseForm again;
    again.preparePackageUse(chan);
    again.showSharedOnly();
    ui::showWindow(&again);
    child<TXiButton>(&again, "cancelButton")->click();
    EXPECT_EQ(again.result(), mrCancel);
}

TEST_F(PackageUseWindow, ViewModeIgnoresF4AndPrintsWithF11)
{
    SocketPrinter printer;
    PrivateCupsServer server({ { "Receipt", printer.deviceUri() } }, "Receipt");
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    tenVisits(chan);
    PackageUse stored;
    stored.member = chan;
    stored.id = "1";
    stored.transDate = now;
    stored.minute = 1;
    stored.price = 100;
    TPackageUseForm form;
    form.showPackageUse(stored);
    form.saveButton()->hide();
    ui::showWindow(&form);

    ui::pressShortcut(&form, QKeySequence(Qt::Key_F4));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);

    ui::pressShortcut(&form, QKeySequence(Qt::Key_F11));
    const QByteArray job = printer.receiveJob();
    ASSERT_TRUE(job.startsWith("%PDF"));
    const QString pdf = folder.file("job.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(job);
    file.close();
    const QString printed = PdfText::pageText(pdf, 1);
    for (const char* word : { "套票使用", "使用套票編號:", "剩餘分鐘/次:", "剩餘金額:" })
        EXPECT_TRUE(printed.contains(QString::fromUtf8(word))) << word;
}

// The designed layout: table at (2, 33) mm, right edge R = 68 mm, two foot lines.
TEST(PackageUseReceipt, LinesStandWhereTheLayoutPutsThem)
{
    PackageUseReceipt use;
    use.transDate = QDateTime(QDate(2024, 5, 15), QTime(10, 30));
    use.id = "12";
    use.member = "A001";
    use.memberName = "陳大文";
    use.service = "面部";
    use.description = "十次";
    use.minute = "17";
    use.price = "170.5";
    use.minuteLeft = "23";
    use.priceLeft = "229.5";
    use.employee = "何美美";
    for (bool withEmployee : { true, false }) {
        SCOPED_TRACE(withEmployee);
        if (!withEmployee)
            use.employee.clear();
        ReceiptBuilder receipt(designedLayout());
        drawPackageUseReceipt(receipt, use);
        const ReadBack back = readBack(receipt);
        EXPECT_TRUE(back.find("套票使用"));
        EXPECT_TRUE(back.onOneLine("使用套票編號:", "12"));
        struct Line {
            QString left, right;
            double top;
        };
        const Line lines[] = {
            { "會員編號:", "陳大文", 33 },
            { "套票服務:", "面部", 43 },
            { "套票類型:", "十次", 48 },
            { "使用分鐘/次::", "17", 53 },
            { "使用金額:", "170.5", 58 },
            { "剩餘分鐘/次:", "23", 68 },
            { "剩餘金額:", "229.5", 73 },
        };
        for (const Line& line : lines) {
            SCOPED_TRACE(line.left.toStdString());
            const ReadBack::Word* left = back.find(line.left);
            ASSERT_TRUE(left);
            EXPECT_NEAR(left->top, line.top, 1);
            EXPECT_TRUE(back.onOneLine(line.left, line.right));
        }
        const ReadBack::Word* amount = back.find("229.5");
        ASSERT_TRUE(amount);
        EXPECT_NEAR(amount->right, 68, 1.3) << "amounts end at R";
        EXPECT_TRUE(inkedAcross(pictureOf(receipt), 40, 60, 65)) << "rule below the amount used";
        EXPECT_EQ(bool(back.find("經手人:")), withEmployee);
        EXPECT_NEAR(back.find("歡迎再次光臨")->top, withEmployee ? 88 : 83, 1);
    }
}

} // namespace
