#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TDiscountListForm.h"
#include "packages/TDiscountUseForm.h"
#include "packages/TDiscountUseListForm.h"

#include <QCheckBox>

namespace {

const QString oneUseRefusal = "這優惠只可以享用一次, 這會員已經享用過, 不能再享用.";

class DiscountUseDialog : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        chan = addMember("A001", "陳大文", 1234.5);
        once = addDiscount({ .name = "一次優惠", .markUse = 30, .oneOnly = true });
        often = addDiscount({ .name = "常用優惠", .markUse = 12.5 });
        expired = addDiscount({ .name = "過期優惠", .markUse = 5, .endDate = makeDbDateTime(2020, 1, 1) });
    }

    // Chooses the discount named `name` through "選擇優惠" and the real discount list.
    void choose(TDiscountUseForm& form, const QString& name)
    {
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_TRUE(list->showAll()->isChecked()) << "every discount is offered";
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (list->grid->cells(1, row) == name)
                    ui::clickCell(*list->grid, 1, row);
        });
        child<TXiButton>(&form, "selectServiceButton")->click();
        EXPECT_TRUE(pick->done);
    }

    static QString text(const TDiscountUseForm& form, const char* field)
    {
        return child<TALEdit>(&form, field)->text();
    }

    dbReference<Member> chan;
    dbReference<Discount> once, often, expired;
};

TEST_F(DiscountUseDialog, ANewUseShowsTheMemberAndEveryPointSpentSoFar)
{
    addUse(chan, once, makeDbDateTime(2023, 1, 1));
    addUse(chan, often, makeDbDateTime(2023, 2, 1));
    addUse(chan, dbReference<Discount>(), makeDbDateTime(2023, 3, 1), "自訂");
    TDiscountUseForm form;
    form.prepareDiscountUse(chan);
    EXPECT_EQ(form.windowTitle(), "優惠享用表格");
    EXPECT_EQ(text(form, "member"), "A001");
    EXPECT_EQ(text(form, "chinese"), "陳大文");
    EXPECT_EQ(text(form, "totalMark"), "1234.5");
    EXPECT_EQ(text(form, "totalMarkUse"), "42.50");
}

TEST_F(DiscountUseDialog, AnEditedUseLeavesItsOwnPointsOutOfThoseSpent)
{
    addUse(chan, often, makeDbDateTime(2023, 2, 1));
    const dbReference<DiscountUse> edited = addUse(chan, once, makeDbDateTime(2023, 1, 1, 15, 45));
    TDiscountUseForm form;
    dbCursor<DiscountUse> use; // keeps the shown record's texts alive
    form.showDiscountUse(*use.at(edited));
    EXPECT_EQ(text(form, "description"), "一次優惠");
    EXPECT_EQ(text(form, "totalMarkUse"), "12.50");
    EXPECT_EQ(
        child<TDatePicker>(&form, "transDate")->dateTime(), toDateTime(makeDbDateTime(2023, 1, 1, 15, 45)));
}

TEST_F(DiscountUseDialog, AOneUseDiscountIsRefusedToAMemberWhoUsedIt)
{
    addUse(chan, once, makeDbDateTime(2023, 1, 1));
    TDiscountUseForm form;
    form.prepareDiscountUse(chan);
    choose(form, "常用優惠");
    dialogs.info(oneUseRefusal);
    choose(form, "一次優惠");
    EXPECT_EQ(text(form, "description"), "常用優惠") << "the earlier choice stays";

    form.saveActionExecute();
    EXPECT_EQ(form.result(), mrOk);
    DiscountUse use;
    form.readDiscountUse(use);
    EXPECT_EQ(use.discount, often);
    EXPECT_EQ(use.member, chan);
    EXPECT_STREQ(use.description, "");
}

TEST_F(DiscountUseDialog, ReChoosingTheOneUseDiscountOfTheEditedUseIsRefusedToo)
{
    const dbReference<DiscountUse> edited = addUse(chan, once, makeDbDateTime(2023, 1, 1));
    TDiscountUseForm form;
    dbCursor<DiscountUse> use; // keeps the shown record's texts alive
    form.showDiscountUse(*use.at(edited));
    dialogs.info(oneUseRefusal);
    choose(form, "一次優惠");
    EXPECT_EQ(dialogs.said(), QStringList { oneUseRefusal });
}

TEST_F(DiscountUseDialog, AnExpiredDiscountCanBeChosenAndANewUseKeepsTheTimeItOpenedAt)
{
    TDiscountUseForm form;
    form.prepareDiscountUse(chan);
    choose(form, "過期優惠");
    EXPECT_EQ(text(form, "description"), "過期優惠");
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 5, 20));
    DiscountUse use;
    form.readDiscountUse(use);
    EXPECT_EQ(use.discount, expired);
    EXPECT_EQ(use.transDate, makeDbDateTime(2024, 5, 20, 10, 30));
}

TEST_F(DiscountUseDialog, SaveWithoutADiscountIsRefused)
{
    TDiscountUseForm form;
    form.prepareDiscountUse(chan);
    dialogs.info("請按[選擇優惠]鈕制選擇優惠.");
    form.saveActionExecute();
    EXPECT_NE(form.result(), mrOk);
}

class DiscountUseList : public PackagesTest { };

TEST_F(DiscountUseList, TodaysUsesAreListedNewestFirstWithTheirDiscountOrDescription)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Discount> tenOff
        = addDiscount({ .name = "減十元", .markUse = 5, .fixed = 10, .ratio = 15 });
    addUse(chan, tenOff, makeDbDateTime(2024, 5, 14, 23, 59, 59));
    const dbReference<DiscountUse> morning = addUse(chan, tenOff, makeDbDateTime(2024, 5, 15, 0, 0));
    const dbReference<DiscountUse> noon
        = addUse(dbReference<Member>(), tenOff, makeDbDateTime(2024, 5, 15, 12, 0));
    const dbReference<DiscountUse> evening
        = addUse(chan, dbReference<Discount>(), makeDbDateTime(2024, 5, 15, 23, 59, 59), "生日優惠");
    addUse(chan, tenOff, makeDbDateTime(2024, 5, 16, 0, 0));

    TDiscountUseListForm list;
    EXPECT_EQ(list.windowTitle(), "優惠享用列表");
    EXPECT_FALSE(list.insertAction->isEnabled());
    const QString today = QString::fromUtf8(toDateText(now));
    EXPECT_EQ(ui::gridRows(*list.grid),
        (QList<QStringList> {
            { QString::number(evening.getOid()), today, "A001", "陳大文", "生日優惠", "0", "", "" },
            { QString::number(noon.getOid()), today, "非會員", "", "減十元", "10.00", "15", "5" },
            { QString::number(morning.getOid()), today, "A001", "陳大文", "減十元", "10.00", "15", "5" },
        }));
    for (int col : { 5, 6, 7 })
        EXPECT_EQ(list.grid->columnAlignment(col), Qt::AlignRight) << col;
}

TEST_F(DiscountUseList, AMemberNumberListsThatMembersUsesOfEveryDate)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Member> lee = addMember("B001", "李小明");
    const dbReference<Discount> discount = addDiscount({ .name = "優惠" });
    addUse(chan, discount, makeDbDateTime(2015, 1, 1));
    addUse(lee, discount, makeDbDateTime(2019, 1, 1));
    addUse(chan, discount, now);
    addUse(dbReference<Member>(), discount, makeDbDateTime(2024, 5, 15, 11, 0));

    TDiscountUseListForm list;
    EXPECT_EQ(list.grid->rowCount(), 3) << "today's two";
    ui::showWindow(&list);
    ui::typeText(list.member(), "a0");
    EXPECT_EQ(list.member()->text(), "A0");
    ui::pressKey(list.member(), Qt::Key_Return);
    EXPECT_EQ(ui::gridColumn(*list.grid, 2), (QStringList { "A001", "A001" }));
    EXPECT_EQ(ui::gridColumn(*list.grid, 1),
        (QStringList { toDateText(makeDbDateTime(2015, 1, 1)), QString::fromUtf8(toDateText(now)) }));

    list.member()->setText("001");
    list.searchButton()->click();
    EXPECT_EQ(ui::gridColumn(*list.grid, 2), (QStringList { "A001", "B001", "A001" }))
        << "no use without a member";

    list.member()->clear();
    list.searchButton()->click();
    EXPECT_EQ(ui::gridColumn(*list.grid, 2), (QStringList { "非會員", "A001" })) << "the date range again";
}

TEST_F(DiscountUseList, UpdateRewritesTheRowWhereItIs)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Discount> first = addDiscount({ .name = "舊優惠", .markUse = 5, .fixed = 10 });
    addDiscount({ .name = "新優惠", .markUse = 8, .fixed = 20, .ratio = 30 });
    const dbReference<DiscountUse> withDiscount = addUse(chan, first, makeDbDateTime(2024, 5, 15, 9, 0));
    const dbReference<DiscountUse> freeText
        = addUse(chan, dbReference<Discount>(), makeDbDateTime(2024, 5, 15, 8, 0), "店長優惠");

    TDiscountUseListForm list;
    ASSERT_EQ(list.grid->rowCount(), 3);
    list.grid->selectRow(2);
    onNextModal<TDiscountUseForm>([](TDiscountUseForm* form) {
        EXPECT_EQ(child<TALEdit>(form, "description")->text(), "店長優惠");
        form->saveActionExecute();
    });
    list.updateAction->trigger();
    EXPECT_EQ(ui::gridRow(*list.grid, 2),
        (QStringList { QString::number(freeText.getOid()), toDateText(now), "A001", "陳大文", "店長優惠", "0",
            "", "" }));

    list.grid->selectRow(1);
    onNextModal<TDiscountUseForm>([](TDiscountUseForm* form) {
        auto pick = onNextModal<TDiscountListForm>(
            [](TDiscountListForm* picker) { ui::clickCell(*picker->grid, 1, 2); });
        child<TXiButton>(form, "selectServiceButton")->click();
        EXPECT_TRUE(pick->done);
        child<TDatePicker>(form, "transDate")->setDate(QDate(2024, 4, 1));
        form->saveActionExecute();
    });
    list.updateAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(ui::gridRow(*list.grid, 1),
        (QStringList { QString::number(withDiscount.getOid()), toDateText(makeDbDateTime(2024, 4, 1)), "A001",
            "陳大文", "新優惠", "20.00", "30", "8" }))
        << "moved out of the range, still shown";
    const DiscountUse stored = storedRecord(withDiscount);
    EXPECT_EQ(stored.transDate, makeDbDateTime(2024, 4, 1, 9, 0)) << "committed, with its time of day";
}

TEST_F(DiscountUseList, DeleteAsksAboutTheLinkedPurchaseAndNoKeepsEverything)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    const dbReference<Discount> discount = addDiscount({ .name = "九折", .ratio = 10 });
    const dbReference<DiscountUse> linked = addUse(chan, discount, makeDbDateTime(2024, 5, 15, 9, 0));
    const dbReference<DiscountUse> alone = addUse(chan, discount, makeDbDateTime(2024, 5, 15, 8, 0));
    PackageBuy buy;
    buy.member = chan;
    buy.discount = discount;
    buy.discountUse = linked;
    buy.price = 900;
    const dbReference<PackageBuy> purchase = insert(buy);
    mainDatabase.commit();

    TDiscountUseListForm list;
    list.grid->selectRow(1);
    dialogs.confirm(true, "刪除使用優惠 '陳大文' 嗎?");
    dialogs.confirm(false, "這記錄是 '購買套票' 的優惠, 刪除嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(list.grid->rowCount(), 3);
    EXPECT_EQ(storedRecord(purchase).discountUse, linked);

    dialogs.confirm(true, "刪除使用優惠 '陳大文' 嗎?");
    dialogs.confirm(true, "這記錄是 '購買套票' 的優惠, 刪除嗎?");
    list.deleteAction->trigger();
    dialogs.confirm(true, "刪除使用優惠 '陳大文' 嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_FALSE(isStored(linked));
    EXPECT_FALSE(isStored(alone));
    const PackageBuy kept = storedRecord(purchase);
    EXPECT_TRUE(kept.discountUse.isNull());
    EXPECT_EQ(kept.discount, discount);
    EXPECT_DOUBLE_EQ(kept.price, 900);
}

} // namespace
