#include "packages/TServiceListForm.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/Services.h"
#include "packages/TServiceForm.h"
#include "support/DatabaseWindowTest.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"
#include "support/RecordBuilders.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

namespace {

class ServiceList : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        TServiceListForm::lastPeriodRow = 1;
        facial = records::category("面部");
        body = records::category("身體");
        day = records::period("日間");
        night = records::period("夜間");
        mainDatabase.commit();
    }

    static QStringList listedIds(const StringGrid& grid)
    {
        QStringList ids;
        for (int row = 1; row < grid.rowCount(); ++row)
            ids << grid.cells(3, row);
        return ids;
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    static QStringList periodRows(const StringGrid& pGrid)
    {
        QStringList texts;
        for (int row = 0; row < pGrid.rowCount(); ++row)
            texts << pGrid.cells(0, row);
        return texts;
    }

    // Fills the open service dialog.
    static void fill(TServiceForm* dialog, const QString& category, const QString& period, const QString& id)
    {
        dialog->category()->setCurrentIndex(dialog->category()->findText(category));
        dialog->period()->setCurrentIndex(dialog->period()->findText(period));
        dialog->id()->setText(id);
    }

    // A sheet of service rows (each category, period, id, minutes, price) under a caption row.
    QString sheetOf(const QString& name, const QList<QStringList>& rows)
    {
        const QString path = folder.file(name);
        TKesExcel sheet { QString() };
        const QStringList captions { "服務", "時段", "編號", "時間 (分鐘)", "價錢" };
        for (int col = 0; col < captions.size(); ++col)
            sheet.setCell(col + 1, 1, captions[col]);
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < rows[row].size(); ++col)
                sheet.setCell(col + 1, row + 2, rows[row][col]);
        EXPECT_TRUE(sheet.save(path));
        return path;
    }

    dbReference<ServiceCategory> facial, body;
    dbReference<ServicePeriod> day, night;
};

TEST_F(ServiceList, GridFiltersAndTheIdSearch)
{
    records::service(facial, day, "F01", 60, 99.9);
    records::service(facial, night, "F02", 30, 12.345678901234567);
    records::service(body, day, "B01", 5, 0);
    records::service(body, night, "X%_1");
    mainDatabase.commit();
    TServiceListForm list;
    ui::showWindow(&list);
    EXPECT_EQ(list.windowTitle(), "服務列表");
    EXPECT_EQ(
        ui::gridRow(*list.grid, 0), (QStringList { "ID", "服務", "時段", "編號", "時間 (分鐘)", "價錢" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 200, 100, 100, 100, 100 }));
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1), (QStringList { "面部", "日間", "F01", "60", "99.9" }));
    EXPECT_EQ(list.grid->cells(5, 2), "12.3456789012346") << "the stored real with 15 digits";
    EXPECT_EQ(items(list.category()), (QStringList { "所有", "身體", "面部" }));
    EXPECT_EQ(periodRows(*list.pGrid()), (QStringList { "時段", "所有", "日間", "夜間" }));
    EXPECT_EQ(list.pGrid()->selection().top, 1);

    list.category()->setFocus();
    ui::pressKey(list.category(), Qt::Key_End); // 面部
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F01", "F02" }));
    ui::clickCell(*list.pGrid(), 0, 3); // 夜間
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F02" }));

    ui::typeText(list.id(), "f0");
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F02" })) << "only Enter searches";
    ui::pressKey(list.id(), Qt::Key_Return);
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F01", "F02" }))
        << "the id search ignores the other filters";
    list.id()->setText("%");
    list.refreshList();
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "X%_1" })) << "% matches itself";
    list.id()->setText("");
    ui::clickCell(*list.pGrid(), 0, 1);
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F01", "F02" }));
    EXPECT_TRUE(dialogs.said().isEmpty());
}

TEST_F(ServiceList, ATakenIdBringsTheDialogBackAndTheSavedDialogsCategoriesStay)
{
    records::service(facial, day, "F01");
    mainDatabase.commit();
    TServiceListForm list;
    std::shared_ptr<ModalHandle> again;
    auto first = onNextModal<TServiceForm>([&](TServiceForm* dialog) {
        dialogs.text("手部");
        dialog->addCatClick();
        dialogs.text("早上");
        dialog->addPeriodClick();
        fill(dialog, "手部", "早上", "F01");
        dialog->minute()->setText("45");
        dialog->price()->setText("250");
        dialogs.info("服務編號已存在.");
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4));
        again = onNextModal<TServiceForm>([](TServiceForm* shownAgain) {
            EXPECT_EQ(shownAgain->id()->text(), "F01") << "the typed values are kept";
            EXPECT_EQ(shownAgain->category()->currentText(), "手部");
            shownAgain->id()->setText("H01");
            ui::pressShortcut(shownAgain, QKeySequence(Qt::Key_F4));
        });
    });
    list.insertAction->trigger();
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F01", "H01" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2).mid(1), (QStringList { "手部", "早上", "H01", "45", "250" }));
    EXPECT_EQ(items(list.category()), (QStringList { "所有", "手部", "身體", "面部" }))
        << "rebuilt from the dialog";
    EXPECT_EQ(periodRows(*list.pGrid()), (QStringList { "時段", "所有", "日間", "夜間", "早上" }));
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Service>(), 2) << "committed";
    EXPECT_NE(recordNamed<ServiceCategory>("手部"), dbReference<ServiceCategory>());
    EXPECT_NE(recordNamed<ServicePeriod>("早上"), dbReference<ServicePeriod>());
}

TEST_F(ServiceList, ACancelledDialogTakesItsCategoriesAlong)
{
    TServiceListForm list;
    auto cancelled = onNextModal<TServiceForm>([this](TServiceForm* dialog) {
        dialogs.text("手部");
        dialog->addCatClick();
        ui::pressShortcut(dialog, QKeySequence(Qt::Key_Escape));
    });
    list.insertAction->trigger();
    ASSERT_TRUE(cancelled->done);
    EXPECT_EQ(recordNamed<ServiceCategory>("手部"), dbReference<ServiceCategory>());
    EXPECT_EQ(items(list.category()), (QStringList { "所有", "身體", "面部" }));
}

TEST_F(ServiceList, ChangingAServiceKeepsItsIdOrTakesAFreeOne)
{
    records::service(facial, day, "F01", 60, 100);
    records::service(facial, day, "F02");
    mainDatabase.commit();
    TServiceListForm list;
    ui::showWindow(&list);
    ui::clickCell(*list.grid, 1, 1);
    std::shared_ptr<ModalHandle> again;
    auto first = onNextModal<TServiceForm>([&](TServiceForm* dialog) {
        EXPECT_FALSE(dialog->editedService.isNull());
        EXPECT_EQ(dialog->id()->text(), "F01");
        dialog->id()->setText("F02");
        dialogs.info("服務編號已存在.");
        dialog->saveActionExecute();
        again = onNextModal<TServiceForm>([](TServiceForm* shownAgain) {
            shownAgain->id()->setText("F01");
            shownAgain->period()->setCurrentIndex(1);
            shownAgain->price()->setText("120");
            shownAgain->saveActionExecute();
        });
    });
    ui::doubleClickCell(*list.grid, 1, 1);
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(ui::gridRow(*list.grid, 1).mid(1), (QStringList { "面部", "夜間", "F01", "60", "120" }));
    mainDatabase.rollback();
    dbCursor<Service> stored;
    dbQuery query;
    query = "id=", "F01";
    ASSERT_EQ(stored.select(query), 1);
    EXPECT_EQ(stored->period, night);
}

TEST_F(ServiceList, DeleteAsksAndRefusesAServiceInUse)
{
    records::service(facial, day, "F01");
    const auto used = records::service(body, night, "B01");
    PackageUse use;
    use.member = records::member({ .id = "A1" });
    use.service = used;
    insert(use);
    mainDatabase.commit();
    TServiceListForm list;
    ui::showWindow(&list);
    ui::clickCell(*list.grid, 1, 1, Qt::ControlModifier);
    dialogs.info("沒有選擇資料.");
    list.deleteAction->trigger();

    list.grid->selectRow(2);
    dialogs.confirm(true, "刪除服務 '身體' 時段 '夜間' 嗎?");
    dialogs.info("這服務有使用記錄, 不能刪除.");
    list.deleteAction->trigger();
    list.grid->selectRow(1);
    dialogs.confirm(true, "刪除服務 '面部' 時段 '日間' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(listedIds(*list.grid), QStringList { "B01" });
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Service>(), 1);
}

// Like every list, the service list opens and refills with its first row chosen: F3 and Enter
// work at once.
TEST_F(ServiceList, TheFirstRowIsChosenOnOpeningAndAfterEveryRefill)
{
    records::service(facial, day, "F01");
    records::service(body, day, "B01");
    mainDatabase.commit();
    TServiceListForm list;
    ui::showWindow(&list);
    EXPECT_EQ(list.grid->selectedRows(), QList<int> { 1 });
    auto changed = onNextModal<TServiceForm>([](TServiceForm* dialog) {
        EXPECT_EQ(dialog->id()->text(), "F01");
        dialog->reject();
    });
    ui::pressShortcut(&list, QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(changed->done);

    list.grid->selectRow(2);
    ui::clickCell(*list.pGrid(), 0, 2); // 日間
    EXPECT_EQ(list.grid->selectedRows(), QList<int> { 1 });
    list.id()->setText("ZZ");
    ui::pressKey(list.id(), Qt::Key_Return);
    EXPECT_TRUE(list.grid->selectedRows().isEmpty()) << "nothing listed";

    TServiceListForm picker;
    picker.actionPanel->hide();
    auto picked = onNextModal<TServiceListForm>(
        [](TServiceListForm* shown) { ui::pressKey(shown->grid, Qt::Key_Return); });
    EXPECT_EQ(picker.exec(), mrOk);
    EXPECT_TRUE(picked->done);
    EXPECT_EQ(picker.grid->cells(3, picker.chosenRow()), "F01");
}

TEST_F(ServiceList, PickerTakesOneRowOrTheRowsMarked)
{
    records::service(facial, day, "F01");
    records::service(facial, night, "F02");
    records::service(body, day, "B01");
    mainDatabase.commit();
    {
        TServiceListForm picker;
        picker.actionPanel->hide();
        auto shown = onNextModal<TServiceListForm>([](TServiceListForm* list) {
            ui::pressShortcut(list, QKeySequence(Qt::Key_F2));
            ui::clickCell(*list->grid, 1, 0);
            ui::clickCell(*list->grid, 1, 1, Qt::ControlModifier);
            list->selectButtonClick();
            QTest::qWait(20);
            EXPECT_TRUE(list->isVisible()) << "F2, the caption row and 選擇 without a mark do nothing";
            ui::clickCell(*list->grid, 1, 1, Qt::ControlModifier);
            ui::clickCell(*list->grid, 1, 3, Qt::ControlModifier);
            EXPECT_TRUE(list->isVisible()) << "Ctrl marks";
            QTest::mouseClick(list->selectButton(), Qt::LeftButton);
        });
        EXPECT_EQ(picker.exec(), mrOk);
        EXPECT_TRUE(shown->done);
        EXPECT_EQ(picker.grid->selectedRows(), (QList<int> { 1, 3 }));
        EXPECT_EQ(picker.grid->cells(1, 3), "身體");
    }
    TServiceListForm picker;
    picker.actionPanel->hide();
    auto shown
        = onNextModal<TServiceListForm>([](TServiceListForm* list) { ui::clickCell(*list->grid, 3, 2); });
    EXPECT_EQ(picker.exec(), mrOk);
    dbCursor<Service> chosen;
    ASSERT_TRUE(chosen.at(dbReference<Service>(picker.chosenId())));
    EXPECT_STREQ(chosen->id, "F02");
    EXPECT_EQ(countOf<Service>(), 3);
    EXPECT_TRUE(dialogs.said().isEmpty());
}

TEST_F(ServiceList, ThePeriodRowOfTheLastListComesBack)
{
    records::service(facial, day, "F01");
    records::service(facial, night, "F02");
    mainDatabase.commit();
    {
        TServiceListForm list;
        EXPECT_EQ(list.pGrid()->selection().top, 1) << "所有 at the first opening";
        list.actionPanel->hide();
        auto shown = onNextModal<TServiceListForm>([](TServiceListForm* picker) {
            ui::clickCell(*picker->pGrid(), 0, 3);
            ui::pressShortcut(picker, QKeySequence(Qt::Key_Escape));
        });
        EXPECT_EQ(list.exec(), mrCancel);
    }
    TServiceListForm list;
    EXPECT_EQ(list.pGrid()->selection().top, 3);
    EXPECT_EQ(listedIds(*list.grid), QStringList { "F02" });
}

TEST_F(ServiceList, ImportTakesTheWholeSheetOrNothing)
{
    records::service(facial, day, "F01");
    mainDatabase.commit();
    TServiceListForm list;
    struct Case {
        const char* what;
        QList<QStringList> rows;
        QString message; // after the file name for a good import
    };
    const Case refused[] = {
        { "a repeated id", { { "手部", "早上", "H01", "30", "100" }, { "手部", "早上", "H01", "30", "100" } },
            "服務編號 'H01' 己存在, 不能輸入." },
        { "minutes that are not a number in row 4",
            { { "手部", "早上", "H01", "30", "100" }, { "手部", "早上", "H02", "30", "100" },
                { "手部", "早上", "H03", "abc", "100" } },
            "第4行的時間 'abc' 錯誤, 不能輸入." },
    };
    int n = 0;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const QString path = sheetOf(QString("refused%1.xls").arg(n++), c.rows);
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.info(c.message);
        list.importAction->trigger();
        mainDatabase.rollback();
        EXPECT_EQ(countOf<Service>(), 1);
        EXPECT_EQ(recordNamed<ServiceCategory>("手部"), dbReference<ServiceCategory>());
        EXPECT_EQ(recordNamed<ServicePeriod>("早上"), dbReference<ServicePeriod>());
    }

    const QString blank = sheetOf("blank.xls", { { "", "早上", "H01", "30", "100" } });
    {
        ScriptedFileDialogs files;
        files.pick(blank);
        dialogs.info("0資料已成功由" + blank + "輸入.");
        list.importAction->trigger();
    }

    const QString good = sheetOf(
        "good.xls", { { "手部", "早上", "H01", "30", "100.5" }, { "面部", "日間", "F02", "45", "1,000" } });
    {
        ScriptedFileDialogs files;
        files.pick(good);
        dialogs.info("2資料已成功由" + good + "輸入.");
        list.importAction->trigger();
    }
    EXPECT_EQ(listedIds(*list.grid), (QStringList { "F01", "H01", "F02" }));
    EXPECT_EQ(ui::gridRow(*list.grid, 2).mid(1), (QStringList { "手部", "早上", "H01", "30", "100.5" }));
    EXPECT_EQ(items(list.category()), (QStringList { "所有", "身體", "面部" }))
        << "until the list is opened again";
    EXPECT_EQ(periodRows(*list.pGrid()).size(), 4);
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Service>(), 3) << "committed";
    TServiceListForm reopened;
    EXPECT_EQ(items(reopened.category()), (QStringList { "所有", "手部", "身體", "面部" }));
    EXPECT_EQ(periodRows(*reopened.pGrid()).last(), "早上");
}

TEST_F(ServiceList, ExportAndPrintTheListedRows)
{
    records::service(facial, day, "F01", 60, 99.5);
    records::service(body, night, "B01", 5, 300);
    mainDatabase.commit();
    TServiceListForm list;
    const QString path = folder.file("services.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("服務"));
    EXPECT_EQ(sheet.getCellText(5, 1), QString("價錢"));
    EXPECT_EQ(sheet.getCellText(3, 2), QString("F01"));
    EXPECT_EQ(sheet.getCellText(5, 2), QString("99.5"));
    EXPECT_EQ(sheet.getCellText(2, 3), QString("夜間"));
    EXPECT_EQ(sheet.getCellText(1, 4), QString());

    const QString pdf = folder.file("services.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    ASSERT_TRUE(preview->done);
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* word : { "服務列表", "價錢", "F01", "99.5", "B01", "300" })
        EXPECT_TRUE(text.contains(word)) << word << "\n" << text.toStdString();
}

} // namespace
