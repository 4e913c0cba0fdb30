#include "SupplierTest.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/ColumnWidths.h"
#include "data/CompanyName.h"
#include "stock/TCategoryForm.h"
#include "stock/TSupplierForm.h"
#include "stock/TSupplierListForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>

namespace {

class SupplierList : public SupplierTest {
protected:
    void TearDown() override
    {
        companyName.clear();
        SupplierTest::TearDown();
    }

    void addSuppliers()
    {
        shops = addCategory("商店", "S", 11);
        works = addCategory("工廠", "F", 1);
        s10 = addSupplier({ .id = "S10",
            .name = "美容 100%",
            .person = "陳",
            .telephone = "21234567",
            .email = "s10@x.hk",
            .category = shops });
        addSupplier({ .id = "AS1", .name = "乙", .category = works });
        addSupplier({ .id = "s1", .name = "丙", .category = shops });
        f1 = addSupplier({ .id = "F1", .name = "丁", .category = works });
    }

    static QStringList listedNumbers(const TSupplierListForm& list)
    {
        QStringList numbers;
        for (int row = 1; row < list.grid->rowCount(); ++row)
            numbers << list.grid->cells(2, row);
        return numbers;
    }

    static int rowOf(const TSupplierListForm& list, const QString& number)
    {
        return int(listedNumbers(list).indexOf(number)) + 1;
    }

    static void search(TALEdit* field, const QString& text)
    {
        field->setFocus();
        field->setText(text);
        ui::pressKey(field, Qt::Key_Return);
    }

    dbReference<SupplierCategory> shops, works;
    dbReference<Supplier> s10, f1;
};

TEST_F(SupplierList, ListsSuppliersInTableOrderAndFiltersByCategoryNumberAndName)
{
    addSuppliers();
    TSupplierListForm list;
    EXPECT_EQ(list.windowTitle(), "供應商列表");
    EXPECT_TRUE(list.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(
        ui::gridRow(*list.grid, 0), (QStringList { "ID", "類別", "編號", "名稱", "聯絡人", "電話", "電郵" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 60, 60, 250, 80, 80, 150 }));
    EXPECT_EQ(listedNumbers(list), (QStringList { "S10", "AS1", "s1", "F1" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 1),
        (QStringList {
            QString::number(s10.getOid()), "商店", "S10", "美容 100%", "陳", "21234567", "s10@x.hk" }));

    auto* number = child<TALEdit>(&list, "id");
    auto* name = child<TALEdit>(&list, "name");
    ui::showWindow(&list);
    search(number, "S1");
    EXPECT_EQ(listedNumbers(list), (QStringList { "S10", "AS1" })) << "contains, case as typed";
    number->clear();
    search(name, "%");
    EXPECT_EQ(listedNumbers(list), (QStringList { "S10" })) << "% matches itself";
    name->clear();
    child<QComboBox>(&list, "category")->setCurrentIndex(2);
    EXPECT_EQ(listedNumbers(list), (QStringList { "AS1", "F1" }));
    number->setText(" F ");
    child<QAbstractButton>(&list, "searchButton")->click();
    EXPECT_EQ(listedNumbers(list), (QStringList { "F1" }));
}

TEST_F(SupplierList, AddAndChangeCommitWhatTheDialogDidOrRollItAllBack)
{
    addSuppliers();
    TSupplierListForm list;
    child<QComboBox>(&list, "category")->setCurrentIndex(1);

    // Cancelled after adding a category in the dialog: nothing stays.
    auto cancelled = onNextModal<TSupplierForm>([](TSupplierForm* dialog) {
        EXPECT_EQ(child<TALEdit>(dialog, "id")->text(), "S11") << "the filter's category proposes";
        auto made = onNextModal<TCategoryForm>([](TCategoryForm* category) {
            child<TALEdit>(category, "name")->setText("新類別");
            category->uSaveClick();
        });
        child<QAbstractButton>(dialog, "addCat")->click();
        EXPECT_TRUE(made->done);
        dialog->cancelActionExecute();
    });
    list.insertAction->trigger();
    ASSERT_TRUE(cancelled->done);
    EXPECT_EQ(countOf<SupplierCategory>(), 2);
    EXPECT_EQ(countOf<Supplier>(), 4);

    // A taken number is refused, then the proposal is saved and committed.
    std::shared_ptr<ModalHandle> again;
    auto added = onNextModal<TSupplierForm>([this, &again](TSupplierForm* dialog) {
        child<TALEdit>(dialog, "name")->setText("新供應商");
        child<TALEdit>(dialog, "id")->setText("F1");
        dialogs.info("供應商編號已存在");
        dialog->saveActionExecute();
        again = onNextModal<TSupplierForm>([](TSupplierForm* shownAgain) {
            choose(child<QComboBox>(shownAgain, "category"), 0);
            shownAgain->saveActionExecute();
        });
    });
    list.insertAction->trigger();
    ASSERT_TRUE(added->done);
    ASSERT_TRUE(again && again->done);
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Supplier>(), 5);
    EXPECT_EQ(runningNumber(shops), 12);
    EXPECT_EQ(listedNumbers(list), (QStringList { "S10", "s1", "S11" }));

    // Change: committed before the dialog; another's number refused, its own kept.
    list.grid->selectRow(rowOf(list, "S10"));
    std::shared_ptr<ModalHandle> kept;
    auto changed = onNextModal<TSupplierForm>([this, &kept](TSupplierForm* dialog) {
        EXPECT_FALSE(mainDatabase.inTransaction()) << "committed first";
        child<TALEdit>(dialog, "id")->setText("S11");
        dialogs.info("供應商編號已存在");
        dialog->saveActionExecute();
        kept = onNextModal<TSupplierForm>([](TSupplierForm* shownAgain) {
            child<TALEdit>(shownAgain, "id")->setText("S10");
            child<TALEdit>(shownAgain, "name")->setText("改名");
            shownAgain->saveActionExecute();
        });
    });
    list.updateAction->trigger();
    ASSERT_TRUE(changed->done);
    ASSERT_TRUE(kept && kept->done);
    mainDatabase.rollback();
    {
        dbCursor<Supplier> stored;
        ASSERT_TRUE(stored.at(s10));
        EXPECT_STREQ(stored->id, "S10");
        EXPECT_STREQ(stored->name, "改名");
    }
    EXPECT_EQ(list.grid->cells(3, rowOf(list, "S10")), "改名");
    EXPECT_EQ(runningNumber(shops), 12) << "a change counts nothing";
}

TEST_F(SupplierList, DeleteRefusesASupplierOnAnOrderAndCommitsAfterNo)
{
    addSuppliers();
    addOrder(f1);
    TSupplierListForm list;
    list.grid->selectRow(rowOf(list, "F1"));
    dialogs.confirm(true, "刪除供應商編號 'F1' 嗎?");
    dialogs.info("有這供應商採購記錄, 不能刪除.");
    list.deleteAction->trigger();
    EXPECT_EQ(countOf<Supplier>(), 4);

    list.grid->selectRow(rowOf(list, "S10"));
    ASSERT_TRUE(mainDatabase.inTransaction()) << "the list's stored widths wait for a commit";
    dialogs.confirm(false);
    list.deleteAction->trigger();
    EXPECT_FALSE(mainDatabase.inTransaction());

    dialogs.confirm(true);
    list.deleteAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Supplier>(), 3);
    EXPECT_EQ(listedNumbers(list), (QStringList { "AS1", "s1", "F1" }));
}

TEST_F(SupplierList, ExportWritesSixColumnsByItsButtonAndPrintTurnsLandscapeWhenWide)
{
    addSuppliers();
    companyName = "美麗坊";
    TSupplierListForm list;
    EXPECT_EQ(list.exportAction->text(), "輸出 F4");
    EXPECT_TRUE(list.exportAction->shortcut().isEmpty()) << "F4 deletes";

    const QString path = folder.file("suppliers.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "4資料已成功輸出到" + path + ", 開啟嗎?");
        child<QAbstractButton>(&list, "exportButton")->click();
    }
    TKesExcel exported(path);
    QStringList header, first;
    for (int col = 1; col <= 7; ++col) {
        header << exported.getCellText(col, 1).value_or("?");
        first << exported.getCellText(col, 2).value_or("?");
    }
    EXPECT_EQ(header, (QStringList { "類別", "編號", "名稱", "聯絡人", "電話", "電郵", "" }));
    EXPECT_EQ(first, (QStringList { "商店", "S10", "美容 100%", "陳", "21234567", "s10@x.hk", "" }));

    for (bool wide : { false, true }) {
        if (wide)
            list.grid->setColWidth(3, 300);
        const QString pdf = folder.file(wide ? "wide.pdf" : "narrow.pdf");
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
            form->setPrintOutputFile(pdf);
            form->printButtonClick();
            form->reject();
        });
        list.printAction->trigger();
        ASSERT_TRUE(preview->done);
        const QSizeF page = PdfText::pageSizeMm(pdf);
        EXPECT_EQ(page.width() > page.height(), wide);
        const QString text = PdfText::pageText(pdf, 1);
        for (const char* words : { "坊", "列表", "100%", "s10@x.hk" })
            EXPECT_TRUE(text.contains(words)) << words << "\n" << text.toStdString();
    }
    EXPECT_TRUE(mainDatabase.inTransaction()) << "printing commits nothing";
}

TEST_F(SupplierList, APickerPicksOnADoubleClickOrEnterOnlyAndStoresNoWidths)
{
    addSuppliers();
    ScriptedFileDialogs files; // any file dialog fails the test
    TSupplierListForm picker;
    picker.actionPanel->hide();
    auto cancelled = onNextModal<TSupplierListForm>([](TSupplierListForm* shown) {
        NoOtherModal nothingOpens(shown);
        ui::clickCell(*shown->grid, 3, rowOf(*shown, "F1"));
        EXPECT_TRUE(shown->isVisible()) << "a click only selects";
        shown->grid->setFocus();
        for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F11 })
            ui::pressShortcut(shown, QKeySequence(key));
        for (QAction* action : { shown->insertAction, shown->updateAction, shown->deleteAction,
                 shown->exportAction, shown->printAction })
            action->trigger();
        QTest::qWait(50);
        ui::pressShortcut(shown, QKeySequence(Qt::Key_Escape));
    });
    EXPECT_EQ(picker.exec(), mrCancel);
    EXPECT_TRUE(cancelled->done);
    EXPECT_EQ(countOf<Supplier>(), 4);

    auto doubleClicked = onNextModal<TSupplierListForm>(
        [](TSupplierListForm* shown) { ui::doubleClickCell(*shown->grid, 3, rowOf(*shown, "F1")); });
    EXPECT_EQ(picker.exec(), mrOk);
    EXPECT_TRUE(doubleClicked->done);
    EXPECT_EQ(dbReference<Supplier>(picker.chosenId()), f1);

    auto entered = onNextModal<TSupplierListForm>([](TSupplierListForm* shown) {
        shown->grid->selectRow(rowOf(*shown, "S10"));
        ui::pressKey(shown->grid, Qt::Key_Return);
    });
    EXPECT_EQ(picker.exec(), mrOk);
    EXPECT_TRUE(entered->done);
    EXPECT_EQ(dbReference<Supplier>(picker.chosenId()), s10);
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TSupplierListForm::widthType).empty()) << "a picker stores no widths";
}

} // namespace
