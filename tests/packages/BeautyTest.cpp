/*
 * Drives the windows for beauty goods: the list with its insert, update, delete and export, the
 * dialog for a good's name, and the form that records a good for a member. A modal window blocks
 * the code that opens it, so a test first registers what to do in the window and then triggers the
 * action. Expected messages are likewise announced before the step that raises them. After changes
 * through the list, tests roll back before looking, which shows that the list committed its work.
 */
#include "PackagesTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TBeautyForm.h"
#include "packages/TBeautyListForm.h"
#include "packages/TBeautyUseForm.h"
#include "support/ScriptedFileDialogs.h"

#include <QTest>
#include <QTimer>

namespace {

class BeautyGoods : public PackagesTest {
protected:
    // Commits the good, so that a later rollback in a test cannot remove it.
    static dbReference<Beauty> addGood(const std::string& name)
    {
        Beauty good;
        good.name = name.c_str();
        const dbReference<Beauty> ref = insert(good);
        mainDatabase.commit();
        return ref;
    }

    // Row 0 is the header, and column 1 holds the name.
    static QStringList listedNames(const TBeautyListForm& list)
    {
        QStringList names;
        for (int row = 1; row < list.grid->rowCount(); ++row)
            names << list.grid->cells(1, row);
        return names;
    }

    // Adds a good through the list's insert and its name dialog.
    static void insertThroughList(TBeautyListForm& list, const QString& name)
    {
        // Kept in a variable so that done can be checked afterwards. Otherwise a dialog that
        // failed to open would go unnoticed.
        auto dialog = onNextModal<TBeautyForm>([name](TBeautyForm* form) {
            child<TALEdit>(form, "name")->setText(name);
            ui::pressShortcut(form, QKeySequence(Qt::Key_F4));
        });
        list.insertAction->trigger();
        EXPECT_TRUE(dialog->done);
    }

    // Chooses a good through "選擇貨品": the row of `name`, or Esc when name is empty.
    static void choose(TBeautyUseForm& form, const QString& name)
    {
        auto pick = onNextModal<TBeautyListForm>([name](TBeautyListForm* list) {
            if (name.isEmpty())
                ui::pressShortcut(list, QKeySequence(Qt::Key_Escape));
            // A click on the row makes the choice.
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (list->grid->cells(1, row) == name)
                    ui::clickCell(*list->grid, 1, row);
        });
        child<TXiButton>(&form, "selectBeautyButton")->click();
        EXPECT_TRUE(pick->done);
    }
};

TEST_F(BeautyGoods, GoodsWithTheSameNameAreBothStoredAndABlankNameIsRefused)
{
    TBeautyListForm list;
    EXPECT_EQ(list.windowTitle(), "美容貨品列表");
    EXPECT_EQ(list.grid->rowHeight(), 21);
    insertThroughList(list, "面膜");
    insertThroughList(list, "面膜");
    // Goods that the list had left uncommitted would disappear here and fail the checks below.
    mainDatabase.rollback();
    EXPECT_EQ(listedNames(list), (QStringList { "面膜", "面膜" }));
    EXPECT_EQ(countOf<Beauty>(), 2);

    TBeautyForm form;
    // Blanks alone count as no name.
    child<TALEdit>(&form, "name")->setText("  ");
    dialogs.info("請輸入名稱.");
    form.saveActionExecute();
    EXPECT_NE(form.result(), mrOk);
}

TEST_F(BeautyGoods, ARenamedGoodKeepsItsUses)
{
    const dbReference<Beauty> good = addGood("舊面膜");
    BeautyUse use;
    use.member = addMember("A001", "陳大文");
    use.beauty = good;
    const dbReference<BeautyUse> given = insert(use);
    mainDatabase.commit();

    TBeautyListForm list;
    onNextModal<TBeautyForm>([](TBeautyForm* form) {
        // No transaction may stay open while the dialog waits for the user.
        EXPECT_FALSE(mainDatabase.inTransaction()) << "committed before the dialog";
        auto* name = child<TALEdit>(form, "name");
        EXPECT_EQ(name->text(), "舊面膜");
        name->setText("新面膜 ");
        form->saveActionExecute();
    });
    list.updateAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(listedNames(list), QStringList { "新面膜 " }) << "stored untrimmed";
    // The use refers to the record and not to its name, so the renaming does not touch it.
    EXPECT_EQ(storedRecord(given).beauty, good);
}

TEST_F(BeautyGoods, AGoodEverReceivedCannotBeDeleted)
{
    const dbReference<Beauty> usedUp = addGood("用完");
    addGood("未用");
    BeautyUse use;
    use.beauty = usedUp;
    // Even a use that is complete keeps its good from being deleted.
    use.complete = true;
    insert(use);
    mainDatabase.commit();

    TBeautyListForm list;
    // The question comes first, and the refusal follows only after a yes.
    dialogs.confirm(true, "刪除美容貨品 '用完' 嗎?");
    dialogs.info("有會員使用這美容貨品, 不能刪除.");
    list.deleteAction->trigger();
    // Rows of goods start at 1, so this is the second good, which has no uses and can go.
    list.grid->selectRow(2);
    dialogs.confirm(true, "刪除美容貨品 '未用' 嗎?");
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(listedNames(list), QStringList { "用完" });
    EXPECT_EQ(countOf<Beauty>(), 1);
}

TEST_F(BeautyGoods, ExportOfAnEmptyListIsRefused)
{
    TBeautyListForm list;
    dialogs.info("沒有資料.");
    list.exportAction->trigger();
}

TEST_F(BeautyGoods, ThePickersListActionsDoNothing)
{
    addGood("面膜");
    ScriptedFileDialogs files; // a file dialog fails the test
    TBeautyUseForm form;
    auto pick = onNextModal<TBeautyListForm>([](TBeautyListForm* list) {
        // A window the picker wrongly opened is closed, so that the failure cannot hang the run.
        QTimer closer;
        // A window opened by a shortcut runs its own event loop and would hold up the key loop
        // below. The timer still fires in there, reports the window and closes it.
        QObject::connect(&closer, &QTimer::timeout, [list] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != list) {
                ADD_FAILURE() << "opened " << modal->metaObject()->className();
                modal->close();
            }
        });
        closer.start(20);
        for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F11 })
            ui::pressShortcut(list, QKeySequence(key));
        // Longer than the timer's 20 ms, so a window that opens late is also caught before the
        // list is closed.
        QTest::qWait(50);
        EXPECT_TRUE(list->isVisible());
        ui::pressShortcut(list, QKeySequence(Qt::Key_Escape));
    });
    child<TXiButton>(&form, "selectBeautyButton")->click();
    EXPECT_TRUE(pick->done);
    EXPECT_TRUE(dialogs.said().isEmpty());
    EXPECT_EQ(countOf<Beauty>(), 1);
}

TEST_F(BeautyGoods, EscInThePickerKeepsTheEarlierChoice)
{
    const dbReference<Member> chan = addMember("A001", "陳大文");
    addGood("面膜");
    const dbReference<Beauty> cream = addGood("面霜");
    TBeautyUseForm form;
    form.prepareBeautyUse(chan);
    EXPECT_EQ(form.windowTitle(), "購買美容貨品表格");
    EXPECT_EQ(child<TALEdit>(&form, "member")->text(), "A001");
    EXPECT_EQ(child<TALEdit>(&form, "chinese")->text(), "陳大文");

    // Saving without a good is refused and leaves the form usable, as the choices that follow
    // show.
    dialogs.info("請選擇美容貨品.");
    form.saveActionExecute();
    EXPECT_NE(form.result(), mrOk);

    choose(form, "面霜");
    // An empty name means Esc. The good picked before must stay, in the field as well as in the
    // record that is read out.
    choose(form, {});
    EXPECT_EQ(child<TALEdit>(&form, "name")->text(), "面霜");
    form.saveActionExecute();
    EXPECT_EQ(form.result(), mrOk);
    BeautyUse use;
    form.readBeautyUse(use);
    EXPECT_EQ(use.beauty, cream);
    EXPECT_EQ(use.member, chan);
    EXPECT_FALSE(use.complete);
}

TEST_F(BeautyGoods, AUseIsDatedThePickedDayAtTheTimeTheDialogOpened)
{
    TBeautyUseForm form;
    // The clock moves on an hour after the form was built, so 11:30 in the result would mean that
    // the time was read too late. The picked date gives the day, and the opening time gives 10:30.
    setCurrentTimeForTesting(now.stamp + 3600); // time passes while the dialog is open
    child<TDatePicker>(&form, "transDate")->setDate(QDate(2024, 5, 10));
    BeautyUse use;
    form.readBeautyUse(use);
    EXPECT_EQ(use.transDate, makeDbDateTime(2024, 5, 10, 10, 30));
}

} // namespace
