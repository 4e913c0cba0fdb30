#include "TSampleListForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/DatabaseWindowTest.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "ui/TInputForm.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <map>

namespace {

class ListBase : public DatabaseWindowTest {
protected:
    // Goods named prefix + 001, 002, ..., committed.
    static void addGoods(const char* prefix, int count)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string name
                = QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')).toStdString();
            Beauty good;
            good.name = name.c_str();
            insert(good);
        }
        mainDatabase.commit();
    }

    static oid_t goodNamed(const char* name)
    {
        dbCursor<Beauty> goods;
        dbQuery query;
        query = "name=", name;
        return goods.select(query) > 0 ? goods.currentOid() : 0;
    }

    static QStringList listedNames(const StringGrid& grid)
    {
        QStringList names;
        for (int row = 1; row < grid.rowCount(); ++row)
            names << grid.cells(1, row);
        return names;
    }

    static void search(TSampleListForm& list, const QString& text)
    {
        list.name()->setText(text);
        ui::pressKey(list.name(), Qt::Key_Return);
    }
};

TEST_F(ListBase, StandardActionsAndGridOfAList)
{
    addGoods("A", 2);
    TSampleListForm list;
    struct Expected {
        QAction* action;
        const char* name;
        QString caption;
        QKeySequence key;
        const char* button;
    };
    const Expected expected[] = {
        { list.insertAction, "insertAction", "加入 F2", Qt::Key_F2, "insertButton" },
        { list.updateAction, "updateAction", "更改 F3", Qt::Key_F3, "updateButton" },
        { list.deleteAction, "deleteAction", "刪除 F4", Qt::Key_F4, "deleteButton" },
        { list.exportAction, "exportAction", "輸出 F5", Qt::Key_F5, "exportButton" },
        { list.importAction, "importAction", "輸入 F6", Qt::Key_F6, "importButton" },
        { list.printAction, "printAction", "列印 F11", Qt::Key_F11, "printButton" },
        { list.closeAction, "closeAction", "關閉 Esc", Qt::Key_Escape, "closeButton" },
        { list.helpAction, "helpAction", "說明 F1", Qt::Key_F1, "helpButton" },
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.action->objectName(), e.name);
        EXPECT_EQ(e.action->text(), e.caption) << e.name;
        EXPECT_EQ(e.action->shortcut(), e.key) << e.name;
        EXPECT_TRUE(e.action->isEnabled()) << e.name;
        auto* button = list.actionPanel->findChild<TXiButton*>(e.button);
        ASSERT_NE(button, nullptr) << e.button;
        EXPECT_EQ(button->action(), e.action) << e.button;
        EXPECT_EQ(button->text(), e.caption) << e.button;
    }
    EXPECT_EQ(list.insertAction->toolTip(), "加入資料");

    EXPECT_EQ(ui::gridRow(*list.grid, 0), (QStringList { "ID", "名稱" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 300 }));
    EXPECT_EQ(list.grid->rowHeight(), 21);
    EXPECT_EQ(ui::gridRow(*list.grid, 2), (QStringList { QString::number(goodNamed("A002")), "A002" }));
    EXPECT_EQ(list.chosenRow(), 1);
    EXPECT_EQ(list.chosenId(), goodNamed("A001"));
    EXPECT_FALSE(list.isPicker()) << "before it is shown";
    list.actionPanel->hide();
    EXPECT_TRUE(list.isPicker());
}

TEST_F(ListBase, PickerLeavesItsActionsInertAndEscCancelsWithoutStoringWidths)
{
    addGoods("A", 3);
    ScriptedFileDialogs files; // any file dialog fails the test
    TSampleListForm list;
    list.actionPanel->hide();
    auto shown = onNextModal<TSampleListForm>([](TSampleListForm* picker) {
        NoOtherModal nothingOpens(picker);
        picker->name()->setFocus();
        for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F11 })
            ui::pressShortcut(picker, QKeySequence(key));
        for (QAction* action : { picker->insertAction, picker->updateAction, picker->deleteAction,
                 picker->exportAction, picker->importAction, picker->printAction })
            action->trigger();
        QTest::qWait(50);

        search(*picker, "A002");
        EXPECT_EQ(listedNames(*picker->grid), QStringList { "A002" }) << "filters work";
        picker->grid->setColWidth(1, 250);
        ui::pressShortcut(picker, QKeySequence(Qt::Key_Escape));
    });
    EXPECT_EQ(list.exec(), mrCancel);
    EXPECT_TRUE(shown->done);
    EXPECT_TRUE(dialogs.said().isEmpty());
    EXPECT_EQ(countOf<Beauty>(), 3);
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TSampleListForm::widthType).empty())
        << "nothing stored; the width rows of the construction were never committed";
}

TEST_F(ListBase, PickerChoosesADataRowAndNeverTheCaptionRow)
{
    addGoods("A", 3);
    auto click = [](TSampleListForm& l) { ui::clickCell(*l.grid, 1, 2); };
    auto doubleClick = [](TSampleListForm& l) { ui::doubleClickCell(*l.grid, 1, 2); };
    struct Case {
        const char* what;
        SampleListOptions options;
        bool picker;
        std::function<void(TSampleListForm&)> act;
        bool picks;
    };
    const Case cases[] = {
        { "click on a data cell", {}, true, click, true },
        { "double click", {}, true, doubleClick, true },
        { "Enter in the grid", {}, true,
            [](TSampleListForm& l) {
                l.grid->selectRow(2);
                ui::pressKey(l.grid, Qt::Key_Return);
            },
            true },
        { "click on the caption row", {}, true, [](TSampleListForm& l) { ui::clickCell(*l.grid, 1, 0); },
            false },
        { "click where only a double click picks", { .pickOnClick = false }, true, click, false },
        { "double click where only a double click picks", { .pickOnClick = false }, true, doubleClick, true },
        { "click in a list that picks in list mode", { .listModePicks = true }, false, click, false },
        { "double click in a list that picks in list mode", { .listModePicks = true }, false, doubleClick,
            true },
    };
    for (const Case& c : cases) {
        TSampleListForm list(nullptr, c.options);
        list.actionPanel->setVisible(!c.picker);
        auto shown = onNextModal<TSampleListForm>([&c](TSampleListForm* shownList) {
            c.act(*shownList);
            if (c.picks)
                return;
            EXPECT_TRUE(shownList->isVisible()) << c.what;
            ui::pressShortcut(shownList, QKeySequence(Qt::Key_Escape));
        });
        EXPECT_EQ(list.exec(), c.picks ? mrOk : mrCancel) << c.what;
        if (c.picks) {
            EXPECT_EQ(list.chosenId(), goodNamed("A002")) << c.what;
        }
    }
}

TEST_F(ListBase, ListModeClickSelectsWhileADoubleClickOrEnterChangesTheRow)
{
    addGoods("A", 3);
    QDir(folder.path()).mkpath("help");
    QFile page(folder.file("help/beauty.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    TSampleListForm list;
    ui::showWindow(&list);
    {
        NoOtherModal nothingOpens;
        ui::clickCell(*list.grid, 1, 2);
        QHeaderView* captions = list.grid->findChild<QHeaderView*>();
        QTest::mouseDClick(captions->viewport(), Qt::LeftButton, {},
            QPoint(captions->sectionViewportPosition(1) + 5, captions->height() / 2));
        QTest::qWait(50);
    }
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.chosenRow(), 2);

    auto changed = onNextModal<TInputForm>([](TInputForm* dialog) {
        EXPECT_EQ(dialog->inputText()->text(), "A002");
        dialog->inputText()->setText("A222");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
    });
    ui::doubleClickCell(*list.grid, 1, 2);
    EXPECT_TRUE(changed->done);
    EXPECT_EQ(listedNames(*list.grid), (QStringList { "A001", "A003", "A222" }));

    auto cancelled = onNextModal<TInputForm>([](TInputForm* dialog) {
        EXPECT_EQ(dialog->inputText()->text(), "A003");
        dialog->inputText()->setText("A333");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_Escape));
    });
    list.grid->selectRow(2);
    ui::pressKey(list.grid, Qt::Key_Return);
    EXPECT_TRUE(cancelled->done);
    mainDatabase.rollback();
    EXPECT_NE(goodNamed("A222"), 0) << "the change was committed";
    EXPECT_EQ(goodNamed("A333"), 0);

    ui::showWindow(&list);
    ui::pressShortcut(&list, QKeySequence(Qt::Key_F1));
    EXPECT_EQ(openedUrls, QList<QUrl> { QUrl::fromLocalFile(folder.file("help/beauty.htm")) });
}

TEST_F(ListBase, ClosingInListModeStoresTheWidthsAndCommits)
{
    {
        TSampleListForm list;
        ui::showWindow(&list);
        mainDatabase.rollback(); // as a cancelled dialog ends, taking the rows of the opening along
        list.grid->setColWidth(1, 222);
        list.closeAction->trigger();
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.result(), mrCancel);
    }
    mainDatabase.rollback();
    EXPECT_EQ(storedColumnWidths(TSampleListForm::widthType), (std::map<int, int> { { 0, 1 }, { 1, 222 } }));
    TSampleListForm again;
    EXPECT_EQ(again.grid->columnWidths(), (QList<int> { 1, 222 }));
}

TEST_F(ListBase, PagesOfAHundredRows)
{
    addGoods("A", 250);
    addGoods("B", 100);
    TSampleListForm list;
    ui::showWindow(&list);
    struct Step {
        std::function<void()> act;
        QString total, shown;
        bool previous, next;
        int rows;
        QString first;
    };
    auto next = [&] { QTest::mouseClick(list.nextButton(), Qt::LeftButton); };
    auto previous = [&] { QTest::mouseClick(list.previousButton(), Qt::LeftButton); };
    const Step steps[] = {
        { [] {}, "總數: 350", "顯示: 1-100", false, true, 100, "A001" },
        { [&] { search(list, "A"); }, "總數: 250", "顯示: 1-100", false, true, 100, "A001" },
        { next, "總數: 250", "顯示: 101-200", true, true, 100, "A101" },
        { next, "總數: 250", "顯示: 201-250", true, false, 50, "A201" },
        { previous, "總數: 250", "顯示: 101-200", true, true, 100, "A101" },
        { [&] { search(list, "B"); }, "總數: 100", "顯示: 1-100", false, false, 100, "B001" },
        { [&] { search(list, "C"); }, "總數: 0", "顯示: ", false, false, 0, "" },
        { [&] {
             search(list, "A");
             list.pageOffset = 300;
             list.refreshList();
         },
            "總數: 250", "顯示: 201-250", true, false, 50, "A201" },
    };
    int index = 0;
    for (const Step& step : steps) {
        step.act();
        SCOPED_TRACE(index++);
        EXPECT_EQ(list.totalRecord()->text(), step.total);
        EXPECT_EQ(list.displayRecord()->text(), step.shown);
        EXPECT_EQ(list.previousButton()->isEnabled(), step.previous);
        EXPECT_EQ(list.nextButton()->isEnabled(), step.next);
        EXPECT_EQ(list.grid->rowCount(), step.rows + 1);
        EXPECT_EQ(list.grid->cells(1, 1), step.first);
    }
    EXPECT_EQ(list.pageOffset, 200) << "clamped to the last page";
}

TEST_F(ListBase, AnUnpagedListAsksBeforeListingMoreThanItsLimit)
{
    addGoods("A", 3);
    dialogs.confirm(false, "超過2個資料, 列出嗎?");
    TSampleListForm refused(nullptr, { .askAbove = 2 });
    EXPECT_EQ(refused.grid->rowCount(), 1);
    EXPECT_EQ(refused.chosenRow(), 0);

    dialogs.confirm(true, "超過2個資料, 列出嗎?");
    TSampleListForm listed(nullptr, { .askAbove = 2 });
    EXPECT_EQ(listedNames(*listed.grid), (QStringList { "A001", "A002", "A003" }));
    EXPECT_EQ(ui::gridRow(*listed.grid, 3)[0], QString::number(goodNamed("A003")));

    TSampleListForm unasked(nullptr, { .askAbove = 3 });
    EXPECT_EQ(unasked.grid->rowCount(), 4);

    // A name filter is tested on every good: the goods are counted first all the same, and No
    // leaves the caption row alone.
    dialogs.confirm(false, "超過2個資料, 列出嗎?");
    listed.name()->setText(QStringLiteral("A"));
    listed.searchButton()->click();
    EXPECT_EQ(listed.grid->rowCount(), 1);
}

TEST_F(ListBase, DeleteAsksChecksRemovesRefreshesAndCommits)
{
    addGoods("A", 3);
    BeautyUse use;
    use.beauty = dbReference<Beauty>(goodNamed("A002"));
    insert(use);
    mainDatabase.commit();
    TSampleListForm list;

    dialogs.confirm(false, "刪除美容貨品 'A001' 嗎?");
    list.grid->selectRow(1);
    list.deleteAction->trigger();

    dialogs.confirm(true, "刪除美容貨品 'A002' 嗎?");
    dialogs.info("有會員使用這美容貨品, 不能刪除.");
    list.grid->selectRow(2);
    list.deleteAction->trigger();
    EXPECT_EQ(countOf<Beauty>(), 3);
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TSampleListForm::widthType).empty()) << "No and a refusal commit nothing";

    dialogs.confirm(true, "刪除美容貨品 'A003' 嗎?");
    list.grid->selectRow(3);
    list.deleteAction->trigger();
    EXPECT_EQ(listedNames(*list.grid), (QStringList { "A001", "A002" }));
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Beauty>(), 2) << "committed";

    search(list, "none");
    dialogs.info("沒有選擇資料.");
    dialogs.info("沒有選擇資料.");
    list.deleteAction->trigger();
    list.updateAction->trigger();
}

TEST_F(ListBase, RecordDialogComesBackWithItsEntriesUntilStoredOrCancelled)
{
    addGoods("A", 2);
    TSampleListForm list;
    EXPECT_FALSE(storedColumnWidths(TSampleListForm::widthType).empty()) << "rows of the construction";
    auto cancelled = onNextModal<TInputForm>([](TInputForm* dialog) { dialog->NoActionExecute(); });
    list.insertAction->trigger();
    EXPECT_TRUE(cancelled->done);
    EXPECT_TRUE(storedColumnWidths(TSampleListForm::widthType).empty()) << "the loop ends with a rollback";

    std::shared_ptr<ModalHandle> again;
    dialogs.info("名稱已存在.");
    auto first = onNextModal<TInputForm>([&again](TInputForm* dialog) {
        ui::typeText(dialog->inputText(), "A001");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        again = onNextModal<TInputForm>([](TInputForm* shownAgain) {
            EXPECT_EQ(shownAgain->inputText()->text(), "A001") << "the entries are kept";
            shownAgain->inputText()->setText("C001");
            ui::pressShortcut(shownAgain, QKeySequence(Qt::Key_F4));
        });
    });
    list.insertAction->trigger();
    EXPECT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(listedNames(*list.grid), (QStringList { "A001", "A002", "C001" }));
    mainDatabase.rollback();
    EXPECT_NE(goodNamed("C001"), 0) << "committed";

    auto cancelledAgain = onNextModal<TInputForm>([](TInputForm* dialog) { dialog->NoActionExecute(); });
    list.insertAction->trigger();
    list.grid->setColWidth(1, 210);
    list.closeAction->trigger();
    EXPECT_EQ(storedColumnWidths(TSampleListForm::widthType), (std::map<int, int> { { 0, 1 }, { 1, 210 } }))
        << "widths are stored after a cancelled dialog too";
}

TEST_F(ListBase, PrintShowsTheListedRowsUnderTheWindowCaption)
{
    addGoods("A", 3);
    TSampleListForm list;
    const QString pdf = folder.file("list.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    ASSERT_TRUE(preview->done);
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_LT(paper.width(), paper.height()) << "portrait";
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* word : { "美容列表", "名稱", "A001", "A003" })
        EXPECT_TRUE(text.contains(word)) << word << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("ID")) << "the identifier column is hidden";
}

TEST_F(ListBase, ExportWritesTheListedRowsAndImportReadsThemBack)
{
    TSampleListForm list;
    dialogs.info("沒有資料.");
    list.exportAction->trigger();

    addGoods("A", 3);
    list.refreshList();
    const QString path = folder.file("goods.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "3資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    {
        TKesExcel sheet(path);
        EXPECT_EQ(sheet.getCellText(1, 1), QString("名稱"));
        EXPECT_EQ(sheet.getCellText(1, 2), QString("A001"));
        EXPECT_EQ(sheet.getCellText(1, 4), QString("A003"));
        EXPECT_EQ(sheet.getCellText(2, 2), QString()) << "no identifier column";
    }

    dbCursor<Beauty> goods(dbCursorForUpdate);
    goods.select();
    goods.removeAllSelected();
    mainDatabase.commit();
    list.refreshList();
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.info("3資料已成功由" + path + "輸入.");
        list.importAction->trigger();
    }
    EXPECT_EQ(listedNames(*list.grid), (QStringList { "A001", "A002", "A003" }));
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Beauty>(), 3);
}

} // namespace
