#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "packages/TDiscountForm.h"
#include "packages/TDiscountListForm.h"
#include "support/HostileNumbers.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

class DiscountList : public PackagesTest {
protected:
    static QStringList listedNames(const TDiscountListForm& list)
    {
        QStringList names;
        for (int row = 1; row < list.grid->rowCount(); ++row)
            names << list.grid->cells(1, row);
        return names;
    }

    static int rowOf(const TDiscountListForm& list, const QString& name)
    {
        return int(listedNames(list).indexOf(name)) + 1;
    }
};

// Saves the dialog as it is and tells whether it closed with OK.
bool saved(TDiscountForm& form)
{
    form.setResult(mrNone);
    form.saveActionExecute();
    return form.result() == mrOk;
}

TEST_F(DiscountList, ANewDiscountSavedUnchangedIsValidForAYearWithEveryAmountZero)
{
    TDiscountListForm list;
    auto dialog = onNextModal<TDiscountForm>([](TDiscountForm* form) {
        EXPECT_EQ(form->windowTitle(), "優惠表格");
        child<TALEdit>(form, "name")->setText("新客優惠");
        ui::pressShortcut(form, QKeySequence(Qt::Key_F4));
    });
    list.insertAction->trigger();
    ASSERT_TRUE(dialog->done);
    mainDatabase.rollback();

    const std::vector<Discount> stored = allRecords<Discount>();
    ASSERT_EQ(stored.size(), 1u) << "inserted and committed";
    const Discount& discount = stored[0];
    EXPECT_EQ(discount.startDate, makeDbDateTime(2024, 5, 15));
    EXPECT_EQ(discount.endDate, makeDbDateTime(2025, 5, 15, 23, 59, 59));
    EXPECT_EQ(discount.fixed, 0);
    EXPECT_EQ(discount.ratio, 0);
    EXPECT_EQ(discount.markUse, 0);
    EXPECT_EQ(discount.fixedPrice, 0);
    EXPECT_FALSE(discount.oneOnly);
    EXPECT_TRUE(discount.originalPrice);
    EXPECT_EQ(ui::gridRow(*list.grid, 1),
        (QStringList { QString::number(list.objectId(1)), "新客優惠", "", "", "0", "0", "0", "0",
            toDateText(discount.startDate), toDateText(discount.endDate) }));
}

TEST_F(DiscountList, AnUntickedStartDateIsStoredAsNoLimitAndListedAsNone)
{
    TDiscountListForm list;
    onNextModal<TDiscountForm>([](TDiscountForm* form) {
        child<TALEdit>(form, "name")->setText("長期優惠");
        auto* hasStartDate = child<QCheckBox>(form, "hasStartDate");
        EXPECT_EQ(hasStartDate->text(), "開始日期:");
        hasStartDate->click();
        EXPECT_TRUE(child<TDatePicker>(form, "startDate")->isHidden());
        EXPECT_FALSE(child<TDatePicker>(form, "endDate")->isHidden());
        form->saveActionExecute();
    });
    list.insertAction->trigger();
    const std::vector<Discount> stored = allRecords<Discount>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].startDate.stamp, 0);
    EXPECT_EQ(list.grid->cells(8, 1), "沒有");
    EXPECT_EQ(list.grid->cells(9, 1), QString::fromUtf8(toDateText(stored[0].endDate)));
}

TEST_F(DiscountList, SaveRefusesABlankNameAndNumbersThatDoNotFit)
{
    struct Case {
        const char* field;
        QString text;
        QString message; // empty: saved
        int storedRatio = 0;
    };
    const Case cases[] = {
        { "name", "   ", "名稱錯誤." },
        { "ratio", "12.9", {}, 12 },
        { "ratio", "100", {}, 100 },
        { "ratio", "101", "數值錯誤." },
        { "ratio", "-1", "數值錯誤." },
        { "ratio", "200", "數值錯誤." },
        { "ratio", "abc", "數值錯誤." },
        { "fixed", "1O", "數值錯誤." },
        { "markUse", "", "數值錯誤." },
        { "fixedPrice", "nan", "數值錯誤." },
    };
    for (const Case& c : cases) {
        TDiscountForm form;
        child<TALEdit>(&form, "name")->setText("優惠");
        child<TALEdit>(&form, c.field)->setText(c.text);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        EXPECT_EQ(saved(form), c.message.isEmpty()) << c.field << " " << c.text.toStdString();
        if (c.message.isEmpty()) {
            Discount discount;
            form.readDiscount(discount);
            EXPECT_EQ(discount.ratio, c.storedRatio) << c.text.toStdString();
        }
    }
}

TEST_F(DiscountList, HostileAmountsAndRatiosAreRefusedAndNothingIsStored)
{
    TDiscountListForm list;
    expectDialogRefusesHostileTexts<TDiscountForm>(
        dialogs,
        { { "fixed", "數值錯誤." }, { "ratio", "數值錯誤." }, { "markUse", "數值錯誤." },
            { "fixedPrice", "數值錯誤." } },
        [](TDiscountForm& form) { child<TALEdit>(&form, "name")->setText("優惠"); },
        [&list] { list.insertAction->trigger(); });
    EXPECT_EQ(countOf<Discount>(), 0);
}

TEST_F(DiscountList, UpdateShowsTheStoredDiscountAndRewritesIt)
{
    const dbReference<Discount> ref = addDiscount({ .name = "舊名",
        .markUse = 30,
        .oneOnly = true,
        .startDate = dbDateTime(0),
        .endDate = makeDbDateTime(2024, 12, 31, 23, 59, 59),
        .fixed = 50.5,
        .ratio = 15 });
    {
        dbCursor<Discount> discount(dbCursorForUpdate);
        discount.at(ref);
        discount->company = "合作公司甲";
        discount->remark = "第一行\n第二行";
        discount->originalPrice = false;
        discount.update();
        mainDatabase.commit();
    }
    TDiscountListForm list;
    auto dialog = onNextModal<TDiscountForm>([](TDiscountForm* form) {
        EXPECT_FALSE(mainDatabase.inTransaction()) << "committed before the dialog";
        EXPECT_EQ(child<TALEdit>(form, "name")->text(), "舊名");
        EXPECT_EQ(child<TALEdit>(form, "company")->text(), "合作公司甲");
        EXPECT_EQ(child<QPlainTextEdit>(form, "remark")->toPlainText(), "第一行\n第二行");
        EXPECT_EQ(child<TALEdit>(form, "fixed")->text(), "50.50");
        EXPECT_EQ(child<TALEdit>(form, "ratio")->text(), "15");
        EXPECT_EQ(child<TALEdit>(form, "markUse")->text(), "30");
        EXPECT_FALSE(child<QCheckBox>(form, "hasStartDate")->isChecked());
        EXPECT_TRUE(child<TDatePicker>(form, "startDate")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(form, "hasEndDate")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "oneOnly")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "originalPrice")->isChecked());
        child<TALEdit>(form, "name")->setText("新名");
        child<TALEdit>(form, "ratio")->setText("20");
        form->saveActionExecute();
    });
    list.updateAction->trigger();
    ASSERT_TRUE(dialog->done);
    mainDatabase.rollback();
    const Discount stored = storedRecord(ref);
    EXPECT_EQ(stored.ratio, 20);
    EXPECT_EQ(stored.endDate, makeDbDateTime(2024, 12, 31, 23, 59, 59)) << "the stored moment is kept";
    EXPECT_EQ(stored.startDate.stamp, 0);
    EXPECT_DOUBLE_EQ(stored.fixed, 50.5);
    EXPECT_EQ(listedNames(list), QStringList { "新名" });
    EXPECT_EQ(countOf<Discount>(), 1);
}

TEST_F(DiscountList, DeleteAsksThenRefusesAUsedDiscountAndRemovesAnUnusedOne)
{
    const dbReference<Discount> used = addDiscount({ .name = "已用" });
    addDiscount({ .name = "未用" });
    addUse(addMember("A001", "陳大文"), used, now);
    TDiscountListForm list;

    list.grid->selectRow(rowOf(list, "已用"));
    dialogs.confirm(true, "刪除優惠 '已用' 嗎?");
    dialogs.info("有會員享用這優惠, 不能刪除.");
    list.deleteAction->trigger();
    EXPECT_EQ(listedNames(list), (QStringList { "已用", "未用" }));

    list.grid->selectRow(rowOf(list, "未用"));
    dialogs.confirm(true, "刪除優惠 '未用' 嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(listedNames(list), QStringList { "已用" });
    EXPECT_EQ(countOf<Discount>(), 1) << "committed";
}

TEST_F(DiscountList, APickerWithShowAllUntickedOffersOnlyTheDiscountsValidNow)
{
    addDiscount({ .name = "過期", .endDate = makeDbDateTime(2024, 5, 1) });
    const dbReference<Discount> valid
        = addDiscount({ .name = "有效", .startDate = makeDbDateTime(2024, 5, 1) });
    addDiscount({ .name = "今秒結束", .endDate = now });
    addDiscount({ .name = "未開始", .startDate = makeDbDateTime(2024, 6, 1) });

    TDiscountListForm list;
    EXPECT_TRUE(list.showAll()->isChecked());
    EXPECT_EQ(list.grid->rowCount(), 5) << "every discount at first";
    list.actionPanel->hide();
    list.showAll()->setChecked(false);
    EXPECT_EQ(listedNames(list), QStringList { "有效" });
    auto pick = onNextModal<TDiscountListForm>(
        [](TDiscountListForm* picker) { ui::clickCell(*picker->grid, 1, 1); });
    EXPECT_EQ(list.exec(), mrOk);
    EXPECT_TRUE(pick->done);
    EXPECT_EQ(dbReference<Discount>(list.chosenId()), valid);

    list.showAll()->setChecked(true);
    EXPECT_EQ(list.grid->rowCount(), 5);
}

} // namespace
