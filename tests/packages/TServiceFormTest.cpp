#include "packages/TServiceForm.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "members/TMemberReportForm.h"
#include "packages/Services.h"
#include "packages/TServiceListForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/HostileNumbers.h"
#include "support/QtPrinters.h"
#include "support/RecordBuilders.h"
#include "support/StoredRecords.h"

#include <QComboBox>
#include <QTest>
#include <functional>

namespace {

class ServiceDialog : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        facial = records::category("面部");
        body = records::category("身體");
        day = records::period("日間");
        night = records::period("夜間");
        mainDatabase.commit();
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    dbReference<ServiceCategory> facial, body;
    dbReference<ServicePeriod> day, night;
};

TEST_F(ServiceDialog, ListsAndFieldsOfANewService)
{
    records::category("手部");
    TServiceForm form;
    EXPECT_EQ(form.windowTitle(), "服務資料");
    EXPECT_EQ(items(form.category()), (QStringList { "手部", "身體", "面部" })) << "by name, in Big5 order";
    EXPECT_EQ(items(form.period()), (QStringList { "日間", "夜間" })) << "in the order they were made";
    EXPECT_EQ(form.category()->currentIndex(), -1);
    EXPECT_EQ(form.period()->currentIndex(), -1);
    EXPECT_EQ(form.minute()->text(), "0");
    EXPECT_EQ(form.price()->text(), "0");
    EXPECT_FALSE(form.categoriesChanged);
    EXPECT_FALSE(form.periodsChanged);
    EXPECT_TRUE(form.editedService.isNull());
    ui::typeText(form.id(), "f1a");
    EXPECT_EQ(form.id()->text(), "F1A");
}

TEST_F(ServiceDialog, ShowAndReadAService)
{
    const auto stored = records::service(body, night, "B20", 45, 380.5);
    TServiceForm form;
    dbCursor<Service> cursor;
    form.showService(*cursor.at(stored));
    EXPECT_EQ(form.category()->currentText(), "身體");
    EXPECT_EQ(form.period()->currentText(), "夜間");
    EXPECT_EQ(form.id()->text(), "B20");
    EXPECT_EQ(form.minute()->text(), "45");
    EXPECT_EQ(form.price()->text(), "380.50");

    form.category()->setCurrentIndex(form.category()->findText("面部"));
    form.period()->setCurrentIndex(0);
    form.id()->setText("F9");
    form.minute()->setText("32767");
    form.price()->setText("1200.25");
    Service read;
    form.readService(read);
    EXPECT_EQ(read.category, facial);
    EXPECT_EQ(read.period, day);
    EXPECT_STREQ(read.id, "F9");
    EXPECT_EQ(read.minute, 32767);
    EXPECT_DOUBLE_EQ(read.price, 1200.25);
}

TEST_F(ServiceDialog, APriceFinerThanACentOpensAndSavesUnchanged)
{
    const auto stored = records::service(body, night, "B21", 45, 0.00001);
    TServiceForm form;
    dbCursor<Service> cursor;
    form.showService(*cursor.at(stored));
    EXPECT_EQ(form.price()->text(), "0");
    form.saveActionExecute();
    EXPECT_EQ(form.result(), mrOk);
    Service read;
    form.readService(read);
    EXPECT_EQ(read.price, 0.00001);
    form.price()->setText("0.001");
    dialogs.info("數值錯誤");
    form.saveActionExecute();
}

TEST_F(ServiceDialog, SaveChecksInOrder)
{
    struct Case {
        const char* what;
        int category, period;
        const char *id, *minute, *price;
        QString message; // empty: saved
    };
    const Case cases[] = {
        { "no category", -1, 0, "1", "1", "1", "服務錯誤" },
        { "no period", 0, -1, "", "", "", "時段錯誤" },
        { "no id", 0, 0, "", "", "", "編號錯誤" },
        { "no minutes", 0, 0, "1", "", "", "時間錯誤" },
        { "no price", 0, 0, "1", "1", "", "價錢錯誤" },
        { "minutes not a whole number", 0, 0, "1", "1.5", "1", "數值錯誤" },
        { "minutes beyond 16 bits", 0, 0, "1", "32768", "1", "數值錯誤" },
        { "price not a number", 0, 0, "1", "1", "abc", "數值錯誤" },
        { "an id of spaces is an id", 1, 1, "  ", "32767", "1000.5", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TServiceForm form;
        form.category()->setCurrentIndex(c.category);
        form.period()->setCurrentIndex(c.period);
        form.id()->setText(c.id);
        form.minute()->setText(c.minute);
        form.price()->setText(c.price);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        form.saveActionExecute();
        EXPECT_EQ(form.result(), c.message.isEmpty() ? mrOk : mrNone);
    }
}

TEST_F(ServiceDialog, HostileMinutesAndPricesAreRefusedAndNothingIsStored)
{
    const auto fill = [](TServiceForm& form) {
        form.category()->setCurrentIndex(0);
        form.period()->setCurrentIndex(0);
        form.id()->setText("S1");
        form.minute()->setText("60");
        form.price()->setText("100");
    };
    TServiceForm accepted;
    fill(accepted);
    accepted.saveActionExecute();
    ASSERT_EQ(accepted.result(), mrOk);

    TServiceListForm list;
    expectDialogRefusesHostileTexts<TServiceForm>(dialogs,
        { { .name = "minute", .message = "數值錯誤", .whole = true, .emptyMessage = "時間錯誤" },
            { .name = "price", .message = "數值錯誤", .emptyMessage = "價錢錯誤" } },
        fill, [&list] { list.insertAction->trigger(); });
    EXPECT_EQ(countOf<Service>(), 0);
}

TEST_F(ServiceDialog, CategoriesAddedRenamedAndDeleted)
{
    records::service(facial, day, "2005");
    mainDatabase.commit();
    TServiceForm form;
    form.id()->setText("X");

    dialogs.text(std::nullopt, "請輸入服務類型:");
    form.addCatClick();
    dialogs.text("面部");
    dialogs.info("這類別已存在.");
    form.addCatClick();
    EXPECT_FALSE(form.categoriesChanged) << "a cancel and a refusal change nothing";
    EXPECT_EQ(form.id()->text(), "X");

    dialogs.text("手部");
    form.addCatClick();
    EXPECT_EQ(items(form.category()), (QStringList { "手部", "身體", "面部" }));
    EXPECT_EQ(form.category()->currentText(), "手部");
    EXPECT_EQ(form.id()->text(), "3005") << "greatest id of all services + 1000";
    EXPECT_TRUE(form.categoriesChanged);

    form.id()->setText("X");
    dialogs.text("身體");
    dialogs.info("這服務已存在.");
    form.editCatClick();
    dialogs.text("手部"); // its own name
    form.editCatClick();
    dialogs.text("足部");
    form.editCatClick();
    EXPECT_EQ(items(form.category()), (QStringList { "足部", "身體", "面部" }));
    EXPECT_EQ(form.category()->currentText(), "足部");
    EXPECT_EQ(form.id()->text(), "X") << "selecting by the program proposes nothing";
    EXPECT_EQ(dialogs.requests().back().initialText, "手部") << "the prompt starts with the current name";

    form.category()->setCurrentIndex(form.category()->findText("面部"));
    dialogs.confirm(true, "刪除服務 '面部' 嗎?");
    dialogs.info("還有服務使用這類別, 不能刪除.");
    form.deleteCatClick();
    form.category()->setCurrentIndex(form.category()->findText("身體"));
    dialogs.confirm(false, "刪除服務 '身體' 嗎?");
    form.deleteCatClick();
    EXPECT_EQ(countOf<ServiceCategory>(), 3);
    dialogs.confirm(true, "刪除服務 '身體' 嗎?");
    form.deleteCatClick();
    EXPECT_EQ(items(form.category()), (QStringList { "足部", "面部" }));
    EXPECT_EQ(form.category()->currentIndex(), 0);
    EXPECT_EQ(form.id()->text(), "X");
    EXPECT_EQ(recordNamed<ServiceCategory>("身體"), dbReference<ServiceCategory>());
    mainDatabase.rollback();
    EXPECT_NE(recordNamed<ServiceCategory>("身體"), dbReference<ServiceCategory>())
        << "the dialog never commits";
}

TEST_F(ServiceDialog, NothingChosenAndTheLastCategoryGone)
{
    records::offer(1, { body });
    mainDatabase.commit();
    TServiceForm form;
    const QString messages[] = { "請先選擇要更改的服務.", "請先選擇要刪除的服務.", "請先選擇要更改的時段.",
        "請先選擇要刪除的時段." };
    for (const QString& message : messages)
        dialogs.info(message);
    form.editCatClick();
    form.deleteCatClick();
    form.editPeriodClick();
    form.deletePeriodClick();

    form.category()->setCurrentIndex(form.category()->findText("身體"));
    dialogs.confirm(true);
    dialogs.info("還有套票贈送設定, 不能刪除.");
    form.deleteCatClick();

    form.category()->setCurrentIndex(form.category()->findText("面部"));
    dialogs.confirm(true);
    form.deleteCatClick();
    EXPECT_EQ(form.category()->currentText(), "身體");
    dbCursor<Package> offers(dbCursorForUpdate);
    offers.select();
    offers.removeAllSelected();
    dialogs.confirm(true);
    form.deleteCatClick();
    EXPECT_EQ(form.category()->count(), 0);
    EXPECT_EQ(form.category()->currentIndex(), -1);
    dialogs.info("服務錯誤");
    form.saveActionExecute();
}

TEST_F(ServiceDialog, PeriodsAddedRenamedAndDeleted)
{
    records::service(facial, night, "1");
    TServiceForm form;
    dialogs.text("日間", "請輸入時段:");
    dialogs.info("這時段已存在.");
    form.addPeriodClick();
    dialogs.text("早上");
    form.addPeriodClick();
    EXPECT_EQ(items(form.period()), (QStringList { "日間", "夜間", "早上" }));
    EXPECT_EQ(form.period()->currentText(), "早上");
    EXPECT_TRUE(form.periodsChanged);
    EXPECT_FALSE(form.categoriesChanged);

    form.period()->setCurrentIndex(0);
    dialogs.text("夜間", "請輸入服務時段:");
    dialogs.info("這時段已存在.");
    form.editPeriodClick();
    dialogs.text("全日");
    form.editPeriodClick();
    EXPECT_EQ(items(form.period()), (QStringList { "全日", "夜間", "早上" })) << "renamed in place";
    EXPECT_EQ(form.period()->currentIndex(), 0);

    form.period()->setCurrentIndex(1);
    dialogs.confirm(true, "刪除時段 '夜間' 嗎?");
    dialogs.info("還有服務使用這時段, 不能刪除.");
    form.deletePeriodClick();
    form.period()->setCurrentIndex(2);
    dialogs.confirm(true, "刪除時段 '早上' 嗎?");
    form.deletePeriodClick();
    EXPECT_EQ(items(form.period()), (QStringList { "全日", "夜間" }));
    EXPECT_EQ(form.period()->currentIndex(), 0);
    EXPECT_EQ(countOf<ServicePeriod>(), 2);
}

TEST_F(ServiceDialog, ChoosingACategoryProposesTheNextIdOfIt)
{
    records::service(facial, day, "999");
    records::service(facial, day, "1000");
    records::service(body, day, "A01");
    const auto stored = records::service(body, day, "B20");
    TServiceForm form;
    ui::showWindow(&form);
    form.editedService = stored;
    dbCursor<Service> cursor;
    form.showService(*cursor.at(stored));
    EXPECT_EQ(form.id()->text(), "B20") << "showing a service proposes nothing";

    form.category()->setFocus();
    ui::pressKey(form.category(), Qt::Key_Down); // 身體 -> 面部
    ASSERT_EQ(form.category()->currentText(), "面部");
    EXPECT_EQ(form.id()->text(), "1001");
    ui::pressKey(form.category(), Qt::Key_Up);
    EXPECT_EQ(form.id()->text(), "1001") << "a category of ids that are not numbers keeps the text";

    ui::pressKey(form.category(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.period()) << "Enter moves on";
}

TEST_F(ServiceDialog, MemberReportOfTheServiceBeingEdited)
{
    const auto used = records::service(facial, day, "F01");
    const auto unused = records::service(facial, day, "F02");
    const auto other = records::service(body, day, "B01");
    const auto c3 = records::member({ .id = "C3", .english = "CHAN" });
    const auto a1 = records::member({ .id = "A1", .english = "LEE" });
    const auto b2 = records::member({ .id = "B2", .english = "WONG" });
    records::member({ .id = "D4", .english = "HO" });
    Sale sale;
    sale.member = c3;
    sale.service = used;
    insert(sale);
    insert(sale);
    PackageUse use;
    use.member = a1;
    use.service = used;
    insert(use);
    PackageBuy buy;
    buy.member = b2;
    buy.service = used;
    insert(buy);
    buy.service = other;
    buy.member = records::member({ .id = "E5" });
    insert(buy);

    TServiceForm form;
    ui::showWindow(&form);
    auto* reportButton = form.findChild<TXiButton*>("searchButton");
    ASSERT_NE(reportButton, nullptr);
    EXPECT_EQ(reportButton->text(), "會員報表");
    QTest::mouseClick(reportButton, Qt::LeftButton); // a new service has no report
    form.editedService = used;
    form.id()->setText("F01");
    auto report = onNextModal<TMemberReportForm>([&](TMemberReportForm* shown) {
        EXPECT_EQ(shown->windowTitle(), "服務編號: 'F01' 會員報表.");
        EXPECT_EQ(ui::gridRows(*shown->grid),
            (QList<QStringList> { { QString::number(a1.getOid()), "A1", "LEE", "", "", "", "" },
                { QString::number(b2.getOid()), "B2", "WONG", "", "", "", "" },
                { QString::number(c3.getOid()), "C3", "CHAN", "", "", "", "" } }));
        shown->closeAction->trigger();
    });
    QTest::mouseClick(reportButton, Qt::LeftButton);
    EXPECT_TRUE(report->done);

    form.editedService = unused;
    auto empty = onNextModal<TMemberReportForm>([](TMemberReportForm* shown) {
        EXPECT_EQ(shown->grid->rowCount(), 1) << "the caption row only";
        shown->closeAction->trigger();
    });
    form.searchButtonClick();
    EXPECT_TRUE(empty->done);
}

} // namespace
