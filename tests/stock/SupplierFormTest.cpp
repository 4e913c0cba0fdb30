#include "SupplierTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "stock/TCategoryForm.h"
#include "stock/TSupplierForm.h"
#include "support/HostileNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

class SupplierForm : public SupplierTest {
protected:
    static TALEdit* field(const QObject* window, const char* name) { return child<TALEdit>(window, name); }
    static void click(const QObject* window, const char* button)
    {
        child<TXiButton>(window, button)->click();
    }
};

void setCategory(TCategoryForm* dialog, const QString& name, const QString& prefix, const QString& count)
{
    child<TALEdit>(dialog, "name")->setText(name);
    child<TALEdit>(dialog, "initString")->setText(prefix);
    child<TALEdit>(dialog, "count")->setText(count);
}

TEST_F(SupplierForm, ANewSupplierIsProposedItsCategorysNumberAStoredOneKeepsItsOwn)
{
    const dbReference<SupplierCategory> shops = addCategory("商店", "S", 1);
    const dbReference<SupplierCategory> works = addCategory("工廠", "F", 7);
    addOrderCategory("現金");
    {
        TSupplierForm form;
        EXPECT_EQ(form.windowTitle(), "供應商表格");
        auto* category = child<QComboBox>(&form, "category");
        EXPECT_EQ(entries(category), (QStringList { "商店", "工廠" }));
        EXPECT_EQ(category->currentIndex(), -1);
        EXPECT_EQ(child<QComboBox>(&form, "poCategory")->currentIndex(), -1);
        EXPECT_EQ(field(&form, "id")->text(), "") << "no category, no proposal";

        choose(category, 0);
        EXPECT_EQ(field(&form, "id")->text(), "S1");
        field(&form, "name")->setText("美容批發");
        ASSERT_FALSE(form.addSupplier().isNull());
        EXPECT_EQ(runningNumber(shops), 2);
        choose(category, 1);
        choose(category, 0);
        EXPECT_EQ(field(&form, "id")->text(), "S2");

        field(&form, "id")->setText("X99");
        ASSERT_FALSE(form.addSupplier().isNull());
        EXPECT_EQ(runningNumber(shops), 3) << "a typed number raises the count too";

        field(&form, "id")->setText("X100");
        choose(child<QComboBox>(&form, "poCategory"), 0);
        EXPECT_EQ(field(&form, "id")->text(), "S3") << "the order category's choice proposes as well";
    }
    mainDatabase.rollback();

    const dbReference<Supplier> stored = addSupplier({ .id = "A1", .name = "甲", .category = shops });
    TSupplierForm form;
    form.showSupplier(stored);
    EXPECT_EQ(child<QComboBox>(&form, "category")->currentText(), "商店");
    choose(child<QComboBox>(&form, "category"), 1);
    EXPECT_EQ(field(&form, "id")->text(), "A1");
    Supplier changed;
    ASSERT_TRUE(form.readSupplier(changed));
    EXPECT_EQ(changed.category, works);
    EXPECT_STREQ(changed.id, "A1");
}

TEST_F(SupplierForm, ReadingChecksCategoryNameAndNumberInThatOrderAndFillsEveryField)
{
    addCategory("商店", "S", 1);
    const dbReference<PurchaseOrderCategory> cash = addOrderCategory("現金");
    addSupplier({ .id = "S1", .name = "舊" });
    TSupplierForm form;
    Supplier supplier;
    dialogs.info("類別錯誤");
    EXPECT_FALSE(form.readSupplier(supplier));

    choose(child<QComboBox>(&form, "category"), 0);
    field(&form, "name")->setText("   ");
    dialogs.info("名稱錯誤");
    EXPECT_FALSE(form.readSupplier(supplier));

    field(&form, "name")->setText(" 美容批發");
    field(&form, "id")->setText("  ");
    dialogs.info("供應商錯誤");
    EXPECT_FALSE(form.readSupplier(supplier));

    field(&form, "id")->setText("S1");
    dialogs.info("供應商編號已存在");
    EXPECT_TRUE(form.addSupplier().isNull());
    EXPECT_EQ(countOf<Supplier>(), 1);

    field(&form, "id")->setText("S2");
    const char* texts[] = { "address1", "address2", "address3", "address4", "telephone", "fax", "person",
        "email", "website" };
    for (const char* name : texts)
        field(&form, name)->setText(name);
    child<QPlainTextEdit>(&form, "remark")->setPlainText("第一行\n第二行");
    child<QCheckBox>(&form, "removed")->setChecked(true);
    choose(child<QComboBox>(&form, "poCategory"), 0);
    EXPECT_EQ(field(&form, "id")->text(), "S1") << "the proposal came back";
    field(&form, "id")->setText("S2");
    const dbReference<Supplier> added = form.addSupplier();
    ASSERT_FALSE(added.isNull());
    mainDatabase.commit();

    TSupplierForm shown;
    shown.showSupplier(added);
    EXPECT_EQ(shown.editedSupplier, added);
    EXPECT_EQ(field(&shown, "name")->text(), " 美容批發");
    for (const char* name : texts)
        EXPECT_EQ(field(&shown, name)->text(), name);
    EXPECT_EQ(child<QPlainTextEdit>(&shown, "remark")->toPlainText(), "第一行\n第二行");
    EXPECT_TRUE(child<QCheckBox>(&shown, "removed")->isChecked());
    EXPECT_EQ(storedRecord(added).poCategory, cash);
}

TEST_F(SupplierForm, TheRunningNumberIsAWholeNumberFromZeroThatFits)
{
    std::unique_ptr<TCategoryForm> dialog;
    expectHostileTextsRefused(dialogs, { "count", "數值錯誤.", true },
        { .window =
                [&] {
                    dialog = std::make_unique<TCategoryForm>();
                    setCategory(dialog.get(), "商店", "S", "1");
                    return dialog.get();
                },
            .save = [&] { dialog->uSaveClick(); },
            .nothingDone =
                [&] {
                    EXPECT_NE(dialog->result(), mrOk) << "the supplier dialog stores nothing";
                    SupplierCategory category;
                    EXPECT_THROW(dialog->readCategory(category), ConversionError);
                } });
}

TEST_F(SupplierForm, SupplierCategoryButtonsKeepTheListAndTheProposalInStep)
{
    const dbReference<SupplierCategory> shops = addCategory("商店", "S", 4);
    addSupplier({ .id = "S1", .name = "甲", .category = shops });
    TSupplierForm form;
    auto* category = child<QComboBox>(&form, "category");

    // Add: blank name, a taken name, then a new one chosen at once with its proposal.
    std::shared_ptr<ModalHandle> again;
    auto added = onNextModal<TCategoryForm>([this, &again](TCategoryForm* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "類別設定");
        EXPECT_EQ(field(dialog, "count")->text(), "1");
        dialogs.info("請先輸入資料.");
        dialog->uSaveClick();
        EXPECT_EQ(dialog->result(), mrNone);
        setCategory(dialog, "商店", "T", "1");
        dialogs.info("這類別已存在.");
        dialog->uSaveClick();
        // The same dialog comes back once this one has returned.
        again = onNextModal<TCategoryForm>([](TCategoryForm* shownAgain) {
            setCategory(shownAgain, "工廠", "f", "1");
            shownAgain->uSaveClick();
        });
    });
    click(&form, "addCat");
    ASSERT_TRUE(added->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(entries(category), (QStringList { "商店", "工廠" }));
    EXPECT_EQ(category->currentIndex(), 1);
    EXPECT_EQ(field(&form, "id")->text(), "F1") << "the prefix is upper case";
    EXPECT_TRUE(form.categoriesChanged);

    // Change: a wrong running number is refused in the dialog; its own name is accepted.
    choose(category, 0);
    auto changed = onNextModal<TCategoryForm>([this](TCategoryForm* dialog) {
        EXPECT_EQ(field(dialog, "initString")->text(), "S");
        EXPECT_EQ(field(dialog, "count")->text(), "4");
        for (const char* wrong : { "x", "", "1.5", "99999999999" }) {
            field(dialog, "count")->setText(wrong);
            dialogs.info("數值錯誤.");
            dialog->uSaveClick();
            EXPECT_EQ(dialog->result(), mrNone) << wrong;
            EXPECT_TRUE(field(dialog, "count")->hasFocus() || !dialog->isActiveWindow()) << wrong;
        }
        field(dialog, "count")->setText("1");
        dialog->uSaveClick();
    });
    click(&form, "editCat");
    EXPECT_TRUE(changed->done);
    EXPECT_EQ(runningNumber(shops), 1);
    EXPECT_EQ(field(&form, "id")->text(), "S1") << "a count set back proposes a used number";
    dialogs.info("供應商編號已存在");
    field(&form, "name")->setText("乙");
    EXPECT_TRUE(form.addSupplier().isNull());

    // A change cancelled and a delete declined still rerun the proposal.
    field(&form, "id")->setText("typed");
    auto cancelled = onNextModal<TCategoryForm>([](TCategoryForm* dialog) { dialog->reject(); });
    click(&form, "editCat");
    EXPECT_TRUE(cancelled->done);
    EXPECT_EQ(field(&form, "id")->text(), "S1");
    field(&form, "id")->setText("typed");
    dialogs.confirm(false, "刪除這個類別?");
    click(&form, "deleteCat");
    EXPECT_EQ(field(&form, "id")->text(), "S1");

    // The category in use stays; the new one goes, the only one left goes and the number stays.
    dialogs.confirm(true, "刪除這個類別?");
    dialogs.info("還有供應商使用這類別, 不能刪除.");
    click(&form, "deleteCat");
    EXPECT_EQ(entries(category), (QStringList { "商店", "工廠" }));
    choose(category, 1);
    dialogs.confirm(true);
    click(&form, "deleteCat");
    EXPECT_EQ(entries(category), (QStringList { "商店" }));
    EXPECT_EQ(category->currentIndex(), 0);
    EXPECT_EQ(countOf<SupplierCategory>(), 1);
}

TEST_F(SupplierForm, OrderCategoryButtonsStoreTheCashMarkAndRefuseCategoriesInUse)
{
    const dbReference<PurchaseOrderCategory> ordered = addOrderCategory("月結");
    const dbReference<PurchaseOrderCategory> preset = addOrderCategory("預設");
    addOrder({}, ordered);
    addSupplier({ .id = "S1", .poCategory = preset });
    TSupplierForm form;
    auto* list = child<QComboBox>(&form, "poCategory");

    auto added = onNextModal<TPaymentCategoryForm>([this](TPaymentCategoryForm* dialog) {
        EXPECT_TRUE(child<QCheckBox>(dialog, "cash")->isChecked()) << "ticked as designed";
        field(dialog, "name")->setText("支票");
        field(dialog, "payMethod")->setText("劃線支票");
        child<QCheckBox>(dialog, "cash")->setChecked(false);
        dialog->uSaveClick();
    });
    click(&form, "poCategoryInsertButton");
    EXPECT_TRUE(added->done);
    EXPECT_EQ(entries(list), (QStringList { "月結", "預設", "支票" }));
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_TRUE(form.poCategoriesChanged);
    EXPECT_FALSE(form.categoriesChanged);

    std::shared_ptr<ModalHandle> renamed;
    auto shown = onNextModal<TPaymentCategoryForm>([this, &renamed](TPaymentCategoryForm* dialog) {
        EXPECT_EQ(field(dialog, "payMethod")->text(), "劃線支票");
        EXPECT_FALSE(child<QCheckBox>(dialog, "cash")->isChecked());
        field(dialog, "name")->setText("月結");
        dialogs.info("這類別已存在.");
        dialog->uSaveClick();
        renamed = onNextModal<TPaymentCategoryForm>([](TPaymentCategoryForm* shownAgain) {
            child<TALEdit>(shownAgain, "name")->setText("支票");
            shownAgain->uSaveClick();
        });
    });
    click(&form, "poCategoryUpdateButton");
    ASSERT_TRUE(shown->done);
    ASSERT_TRUE(renamed && renamed->done);
    EXPECT_EQ(entries(list), (QStringList { "月結", "預設", "支票" }));

    for (int at : { 0, 1 }) {
        choose(list, at);
        dialogs.confirm(true, "刪除這個類別?");
        dialogs.info(at == 0 ? "還有採購貨品使用這類別, 不能刪除." : "還有採購訂單使用這類別, 不能刪除.");
        click(&form, "poCategoryDeleteButton");
    }
    EXPECT_EQ(countOf<PurchaseOrderCategory>(), 3);

    list->setCurrentIndex(-1);
    for (const char* button : { "poCategoryUpdateButton", "editCat" }) {
        dialogs.info("請先選擇要更改的類別.");
        click(&form, button);
    }
    for (const char* button : { "poCategoryDeleteButton", "deleteCat" }) {
        dialogs.info("請先選擇要刪除的類別.");
        click(&form, button);
    }
}

TEST_F(SupplierForm, ADatabaseErrorInACategoryButtonRollsBackAndCancelsTheDialog)
{
    const dbReference<SupplierCategory> shops = addCategory("商店", "S", 1);
    TSupplierForm form;
    choose(child<QComboBox>(&form, "category"), 0);
    auto added = onNextModal<TPaymentCategoryForm>([](TPaymentCategoryForm* dialog) {
        child<TALEdit>(dialog, "name")->setText("現金");
        dialog->uSaveClick();
    });
    click(&form, "poCategoryInsertButton");
    ASSERT_TRUE(added->done);
    {
        dbCursor<SupplierCategory> gone(dbCursorForUpdate);
        ASSERT_TRUE(gone.at(shops));
        gone.remove();
    }
    form.setResult(mrNone);
    dialogs.warning(false);
    click(&form, "editCat");
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(countOf<PurchaseOrderCategory>(), 0) << "rolled back";
    EXPECT_EQ(countOf<SupplierCategory>(), 1);
}

TEST_F(SupplierForm, EnterMovesOnFromTheListsAndTheCheckBox)
{
    TSupplierForm form;
    ui::showWindow(&form);
    const std::pair<const char*, const char*> steps[]
        = { { "category", "id" }, { "removed", "poCategory" }, { "poCategory", "saveButton" } };
    for (const auto& [from, to] : steps) {
        child<QWidget>(&form, from)->setFocus();
        ui::pressKey(child<QWidget>(&form, from), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(&form, to)) << from;
    }
    EXPECT_FALSE(child<QCheckBox>(&form, "removed")->isChecked()) << "Enter ticks nothing";
}

TEST_F(SupplierForm, MailAndWebButtonsOpenOnlyAnAddressAndAWebPage)
{
    TSupplierForm form;
    EXPECT_EQ(field(&form, "website")->text(), "http://");
    struct Case {
        const char* field;
        const char* button;
        QString typed;
        QString opened; // empty: nothing opened
    };
    const Case cases[] = {
        { "email", "mailButton", "shop.hk", "" },
        { "email", "mailButton", "a@b.hk?attach=/etc/passwd", "mailto:a@b.hk%3Fattach=/etc/passwd" },
        { "website", "websiteButton", "https://x.hk", "https://x.hk" },
        { "website", "websiteButton", "http://", "" },
        { "website", "websiteButton", "   ", "" },
        { "website", "websiteButton", "file:///etc/passwd", "" },
        { "website", "websiteButton", "/usr/bin/xterm", "" },
        { "website", "websiteButton", "javascript:1", "" },
    };
    for (const Case& c : cases) {
        openedUrls.clear();
        field(&form, c.field)->setText(c.typed);
        click(&form, c.button);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(openedUrls.isEmpty()) << c.typed.toStdString();
            continue;
        }
        ASSERT_EQ(openedUrls.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(openedUrls[0].toString(QUrl::FullyEncoded), c.opened);
        EXPECT_EQ(openedUrls[0].query(), "") << "no mail field added";
    }
}

} // namespace
