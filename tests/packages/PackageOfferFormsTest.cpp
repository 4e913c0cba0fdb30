#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "packages/TPackageForm.h"
#include "packages/TPackageListForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/HostileNumbers.h"
#include "support/QtPrinters.h"
#include "support/RecordBuilders.h"
#include "support/StoredRecords.h"
#include "ui/TListForm.h"

#include <QAction>

namespace {

class PackageOffers : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        facial = records::category("面部");
        body = records::category("身體");
        hands = records::category("手部");
        mainDatabase.commit();
    }

    static QStringList categoryRows(const TPackageForm& form)
    {
        QStringList names;
        for (int row = 1; row < form.grid()->rowCount(); ++row)
            names << form.grid()->cells(1, row);
        return names;
    }

    // Answers the next category pick list by marking the rows of these names, or cancels it.
    static std::shared_ptr<ModalHandle> pickCategories(const QStringList& names, bool ok = true)
    {
        return onNextModal<TListForm>([names, ok](TListForm* list) {
            for (int row = 1; row < list->grid()->rowCount(); ++row)
                if (names.contains(list->grid()->cells(1, row)))
                    ui::clickCell(*list->grid(), 1, row, Qt::ControlModifier);
            ok ? list->selectButtonClick() : list->exitButtonClick();
        });
    }

    dbReference<ServiceCategory> facial, body, hands;
};

TEST_F(PackageOffers, DialogShowsAndReadsAnOffer)
{
    Package stored;
    stored.count = 10;
    stored.countFree = 2;
    stored.price = 1000.5;
    stored.priceFree = 99.9;
    stored.day = 180;
    stored.description = "十送二";
    stored.services = { body, facial };
    TPackageForm form;
    EXPECT_EQ(form.windowTitle(), "套票贈送表格");
    EXPECT_EQ(form.day()->text(), "365");
    form.showPackage(stored);
    EXPECT_EQ(form.count()->text(), "10");
    EXPECT_EQ(form.countFree()->text(), "2");
    EXPECT_EQ(form.price()->text(), "1000.50");
    EXPECT_EQ(form.priceFree()->text(), "99.90");
    EXPECT_EQ(form.day()->text(), "180");
    EXPECT_EQ(form.description()->text(), "十送二");
    EXPECT_EQ(categoryRows(form), (QStringList { "身體", "面部" }));

    form.count()->setText("0");
    form.price()->setText("1200");
    form.saveActionExecute();
    EXPECT_EQ(form.result(), mrOk) << "zero is accepted";
    Package read;
    form.readPackage(read);
    EXPECT_EQ(read.count, 0);
    EXPECT_EQ(read.countFree, 2);
    EXPECT_EQ(read.day, 180);
    EXPECT_DOUBLE_EQ(read.price, 1200);
    EXPECT_DOUBLE_EQ(read.priceFree, 99.9);
    EXPECT_STREQ(read.description, "十送二");
    EXPECT_EQ(read.services, (dbArray<dbReference<ServiceCategory>> { body, facial }));
}

// Each number refused with its own message, nothing stored: also days past the 16-bit field.
TEST_F(PackageOffers, HostileNumbersAreRefusedWithTheirMessagesAndNothingIsStored)
{
    TPackageForm accepted;
    accepted.saveActionExecute();
    ASSERT_EQ(accepted.result(), mrOk) << "the numbers of a new dialog";

    TPackageListForm list;
    const auto keepAsOpened = [](TPackageForm&) {};
    const auto add = [&list] { list.insertAction->trigger(); };
    expectDialogRefusesHostileTexts<TPackageForm>(dialogs,
        { { "count", "購買次數錯誤.", true }, { "countFree", "贈送次數錯誤.", true },
            { "price", "購買金額錯誤." }, { "priceFree", "贈送金額錯誤." },
            { .name = "day",
                .message = "到期日數錯誤.",
                .whole = true,
                .texts = hostileNumberTexts + QStringList { "32768" } } },
        keepAsOpened, add);
    EXPECT_EQ(countOf<Package>(), 0);
}

TEST_F(PackageOffers, CategoriesAddedOnceAndRemoved)
{
    TPackageForm form;
    auto cancelled = pickCategories({ "面部" }, false);
    form.addButtonClick();
    EXPECT_TRUE(cancelled->done);
    EXPECT_TRUE(categoryRows(form).isEmpty());

    auto picked = pickCategories({ "面部", "手部" });
    form.addButtonClick();
    ASSERT_TRUE(picked->done);
    EXPECT_EQ(categoryRows(form), (QStringList { "面部", "手部" })) << "in the table's order";

    dialogs.info("類別 '面部' 的服務已存在.");
    auto twice = pickCategories({ "面部", "身體" });
    form.addButtonClick();
    ASSERT_TRUE(twice->done);
    EXPECT_EQ(categoryRows(form), (QStringList { "面部", "手部" })) << "neither is added";

    form.grid()->selectRow(1);
    dialogs.confirm(false, "刪除服務類別 '面部' 的設定嗎?");
    form.deleteButtonClick();
    dialogs.confirm(true, "刪除服務類別 '面部' 的設定嗎?");
    form.deleteButtonClick();
    EXPECT_EQ(categoryRows(form), QStringList { "手部" });
    Package read;
    form.readPackage(read);
    EXPECT_EQ(read.services, (dbArray<dbReference<ServiceCategory>> { hands }));
}

TEST_F(PackageOffers, NoCategoryNoPickList)
{
    dbCursor<ServiceCategory> categories(dbCursorForUpdate);
    categories.select();
    categories.removeAllSelected();
    TPackageForm form;
    form.addButtonClick(); // a pick list would fail the test
    EXPECT_EQ(form.grid()->rowCount(), 1);
}

TEST_F(PackageOffers, ImportTakesTheCategoriesOfAnotherOffer)
{
    records::offer(5, { body });
    records::offer(10, { hands, facial });
    mainDatabase.commit();
    TPackageForm form;
    Package shown;
    shown.services = { facial };
    form.showPackage(shown);

    dialogs.confirm(false, "匯入服務類別會取消以上的設定, 繼續嗎?");
    form.importButtonClick();
    EXPECT_EQ(categoryRows(form), QStringList { "面部" });

    dialogs.confirm(true, "匯入服務類別會取消以上的設定, 繼續嗎?");
    auto cancelled = onNextModal<TPackageListForm>([](TPackageListForm* offers) {
        EXPECT_TRUE(offers->isPicker());
        EXPECT_EQ(offers->grid->rowCount(), 3);
        ui::pressShortcut(offers, QKeySequence(Qt::Key_Escape));
    });
    form.importButtonClick();
    ASSERT_TRUE(cancelled->done);
    EXPECT_TRUE(categoryRows(form).isEmpty()) << "the rows stay removed";

    auto picked
        = onNextModal<TPackageListForm>([](TPackageListForm* offers) { ui::clickCell(*offers->grid, 5, 2); });
    form.importButtonClick(); // no rows: no question
    ASSERT_TRUE(picked->done);
    EXPECT_EQ(categoryRows(form), (QStringList { "手部", "面部" }));
}

TEST_F(PackageOffers, ListAddsChangesAndDeletesOffers)
{
    TPackageListForm list;
    EXPECT_EQ(list.windowTitle(), "套票贈送列表");
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        (QStringList { "ID", "購買次數", "贈送次數", "購買金額", "贈送金額", "摘要" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 80, 80, 80, 80, 330 }));
    EXPECT_TRUE(list.categoryFilter.isNull());
    EXPECT_EQ(list.countFilter, 0);

    auto added = onNextModal<TPackageForm>([this](TPackageForm* dialog) {
        dialog->count()->setText("10");
        dialog->countFree()->setText("2");
        dialog->price()->setText("99.9");
        dialog->description()->setText("十送二");
        auto picked = pickCategories({ "身體" });
        dialog->addButtonClick();
        dialog->day()->setText("abc");
        dialogs.info("到期日數錯誤.");
        dialog->saveActionExecute();
        EXPECT_TRUE(dialog->isVisible()) << "letters in the days";
        dialog->day()->setText("90");
        dialog->saveActionExecute();
    });
    list.insertAction->trigger();
    ASSERT_TRUE(added->done);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1), (QStringList { "10", "2", "99.9", "0", "十送二" }));
    mainDatabase.rollback();
    std::vector<Package> offers = allRecords<Package>();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].day, 90);
    EXPECT_EQ(offers[0].services, (dbArray<dbReference<ServiceCategory>> { body }));

    auto changed = onNextModal<TPackageForm>([](TPackageForm* dialog) {
        EXPECT_EQ(dialog->count()->text(), "10");
        EXPECT_EQ(dialog->grid()->cells(1, 1), "身體");
        dialog->countFree()->setText("3");
        dialog->saveActionExecute();
    });
    list.updateAction->trigger();
    ASSERT_TRUE(changed->done);
    EXPECT_EQ(list.grid->cells(2, 1), "3");

    dialogs.confirm(true, "刪除套票贈送嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(list.grid->rowCount(), 1);
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Package>(), 0);
}

TEST_F(PackageOffers, PickerForACategoryAndACount)
{
    records::offer(5, { body });
    records::offer(10);
    const auto fits = records::offer(5, { facial });
    mainDatabase.commit();
    TPackageListForm picker;
    EXPECT_EQ(picker.grid->rowCount(), 4);
    picker.categoryFilter = facial;
    picker.countFilter = 5;
    picker.actionPanel->hide();
    picker.refreshList();
    ASSERT_EQ(picker.grid->rowCount(), 2);
    auto shown = onNextModal<TPackageListForm>([](TPackageListForm* list) {
        ui::pressShortcut(list, QKeySequence(Qt::Key_F2));
        ui::pressKey(list->grid, Qt::Key_Return);
    });
    EXPECT_EQ(picker.exec(), mrOk);
    EXPECT_TRUE(shown->done);
    EXPECT_EQ(picker.chosenId(), fits.getOid());
}

} // namespace
