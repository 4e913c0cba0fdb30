#include "members/TMemberListForm.h"

#include "MemberTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "members/TMemberForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QAction>
#include <QLabel>
#include <QTest>

namespace {

class MemberList : public MemberTest {
protected:
    // Members prefix + 001/17, 002/17, ..., committed.
    static void addSeries(const char* prefix, int count)
    {
        for (int i = 1; i <= count; ++i)
            addMember({ .id
                = QStringLiteral("%1%2/17").arg(prefix).arg(i, 3, 10, QLatin1Char('0')).toStdString() });
        mainDatabase.commit();
    }

    static QStringList listedNumbers(const StringGrid& grid)
    {
        QStringList numbers;
        for (int row = 1; row < grid.rowCount(); ++row)
            numbers << grid.cells(1, row);
        return numbers;
    }

    static int rowOf(const StringGrid& grid, const QString& number)
    {
        for (int row = 1; row < grid.rowCount(); ++row)
            if (grid.cells(1, row) == number)
                return row;
        return 0;
    }

    static void search(TALEdit* field, const QString& text)
    {
        field->setFocus();
        field->setText(text);
        ui::pressKey(field, Qt::Key_Return);
    }

    // Drives the member card when it is shown next: `fill` types into it and saves or cancels. A card
    // shown again is the same window, so its next driver is set once it has closed.
    static std::shared_ptr<ModalHandle> onCard(std::function<void(TMemberForm*)> fill)
    {
        return onNextModal<TMemberForm>(std::move(fill));
    }
};

TEST_F(MemberList, ColumnsAndRowsOfTheList)
{
    addMember({ .id = "A001/17",
        .english = "CHAN TAI MAN",
        .chinese = "陳大文",
        .hkid = "K123456(7)",
        .homeTel = "21234567",
        .officeTel = "31234567",
        .mobile = "91234567",
        .email = "chan@example.com" });
    Member woman;
    woman.id = "A002/17";
    woman.sex = 1;
    woman.address1 = "Flat A";
    woman.address2 = "1 Road";
    woman.address3 = "Kowloon";
    insert(woman);
    mainDatabase.commit();

    TMemberListForm list;
    EXPECT_EQ(list.windowTitle(), "會員列表");
    EXPECT_TRUE(list.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(ui::gridRow(*list.grid, 0),
        (QStringList { "ID", "編號", "英文名稱", "中文名稱", "身份證", "性別", "電郵", "地址一", "地址二",
            "地址三", "住宅電話", "公司電話", "手提電話" }));
    EXPECT_EQ(list.grid->columnWidths(),
        (QList<int> { 1, 60, 100, 80, 100, 80, 80, 100, 100, 100, 100, 100, 100 }));
    EXPECT_EQ(list.grid->rowHeight(), 32);
    EXPECT_EQ(ui::gridRow(*list.grid, 1),
        (QStringList { QString::number(memberNumbered("A001/17").getOid()), "A001/17", "CHAN TAI MAN",
            "陳大文", "K123456(7)", "男", "chan@example.com", "", "", "", "21234567", "31234567",
            "91234567" }));
    EXPECT_EQ(
        ui::gridRow(*list.grid, 2).mid(5, 5), (QStringList { "女", "", "Flat A", "1 Road", "Kowloon" }));

    ui::showWindow(&list);
    list.grid->setColWidth(2, 180);
    list.closeAction->trigger();
    mainDatabase.rollback();
    EXPECT_EQ(storedColumnWidths(TMemberListForm::widthType).at(2), 180) << "stored and committed on closing";
}

TEST_F(MemberList, SearchAndPages)
{
    addSeries("A", 250);
    addSeries("B", 100);
    addMember({ .id = "C001/17", .english = "Chan Tai Man", .hkid = "K129988(3)" });
    addMember({ .id = "C002/17", .english = "LEE", .hkid = "XK123456(7)" });
    mainDatabase.commit();
    TMemberListForm list;
    ui::showWindow(&list);
    struct Step {
        const char* what;
        std::function<void()> act;
        QString total, shown;
        bool previous, next;
        QString first, last;
    };
    auto next = [&] { QTest::mouseClick(list.nextButton(), Qt::LeftButton); };
    auto previous = [&] { QTest::mouseClick(list.previousButton(), Qt::LeftButton); };
    const Step steps[] = {
        { "everyone", [] {}, "總數: 352", "顯示: 1-100", false, true, "A001/17", "A100/17" },
        { "number A", [&] { search(list.id(), "A"); }, "總數: 250", "顯示: 1-100", false, true, "A001/17",
            "A100/17" },
        { "second page", next, "總數: 250", "顯示: 101-200", true, true, "A101/17", "A200/17" },
        { "last page", next, "總數: 250", "顯示: 201-250", true, false, "A201/17", "A250/17" },
        { "clear keeps the offset", [&] { QTest::mouseClick(list.clearButton(), Qt::LeftButton); },
            "總數: 352", "顯示: 201-300", true, true, "A201/17", "B050/17" },
        { "back", previous, "總數: 352", "顯示: 101-200", true, true, "A101/17", "A200/17" },
        { "exactly a hundred", [&] { search(list.id(), "B"); }, "總數: 100", "顯示: 1-100", false, false,
            "B001/17", "B100/17" },
        { "English typed in lower case arrives in upper case",
            [&] {
                list.id()->clear();
                list.english()->setFocus();
                ui::typeText(list.english(), "chan");
                ui::pressKey(list.english(), Qt::Key_Return);
            },
            "總數: 1", "顯示: 1-1", false, false, "C001/17", "C001/17" },
        { "HKID beginning",
            [&] {
                list.english()->clear();
                search(list.hkid(), "K12");
            },
            "總數: 1", "顯示: 1-1", false, false, "C001/17", "C001/17" },
        { "nothing", [&] { search(list.hkid(), "none"); }, "總數: 0", "顯示: ", false, false, "", "" },
    };
    for (const Step& step : steps) {
        step.act();
        SCOPED_TRACE(step.what);
        EXPECT_EQ(list.totalRecord()->text(), step.total);
        EXPECT_EQ(list.displayRecord()->text(), step.shown);
        EXPECT_EQ(list.previousButton()->isEnabled(), step.previous);
        EXPECT_EQ(list.nextButton()->isEnabled(), step.next);
        const QStringList numbers = listedNumbers(*list.grid);
        EXPECT_EQ(numbers.value(0), step.first);
        EXPECT_EQ(numbers.isEmpty() ? QString() : numbers.last(), step.last);
    }
}

TEST_F(MemberList, PickerChoosesAMemberAndDoesNothingElse)
{
    addSeries("A", 3);
    ScriptedFileDialogs files; // any file dialog fails the test
    {
        TMemberListForm list;
        list.actionPanel->hide();
        auto shown = onNextModal<TMemberListForm>([](TMemberListForm* picker) {
            for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F11 })
                ui::pressShortcut(picker, QKeySequence(key));
            QTest::qWait(50);
            EXPECT_EQ(QApplication::activeModalWidget(), picker) << "no window opened";
            ui::clickCell(*picker->grid, 2, 0);
            EXPECT_TRUE(picker->isVisible()) << "the caption row picks nothing";
            picker->grid->setColWidth(1, 250);
            ui::pressShortcut(picker, QKeySequence(Qt::Key_Escape));
        });
        EXPECT_EQ(list.exec(), mrCancel);
        EXPECT_TRUE(shown->done);
    }
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TMemberListForm::widthType).empty()) << "a picker stores no widths";
    EXPECT_EQ(countOf<Member>(), 3);

    TMemberListForm list;
    list.actionPanel->hide();
    onNextModal<TMemberListForm>([](TMemberListForm* picker) { ui::clickCell(*picker->grid, 2, 2); });
    ASSERT_EQ(list.exec(), mrOk);
    EXPECT_EQ(dbReference<Member>(list.chosenId()), memberNumbered("A002/17"));
}

TEST_F(MemberList, InsertComesBackUntilTheNumberIsFreeAndTheEmailAccepted)
{
    addMember({ .id = "A001/17", .email = "chan@example.com" });
    mainDatabase.commit();
    TMemberListForm list;

    dialogs.info("會員編號已存在");
    dialogs.confirm(false, "會員電郵已存在, 加入嗎?");
    dialogs.confirm(true, "會員電郵已存在, 加入嗎?");
    int shown = 0;
    std::function<void(TMemberForm*)> fill = [&](TMemberForm* card) {
        ++shown;
        if (shown == 1) {
            card->id()->setText("A001/17");
            card->email()->setText("chan@example.com");
            card->findChild<TALEdit*>("english")->setText("LEE");
        } else {
            EXPECT_EQ(card->findChild<TALEdit*>("english")->text(), "LEE") << "the entries come back";
            card->id()->setText("A002/17");
        }
        card->saveActionExecute();
        if (shown < 3)
            onCard(fill);
    };
    onCard(fill);
    list.insertAction->trigger();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(listedNumbers(*list.grid), (QStringList { "A001/17", "A002/17" }));
    mainDatabase.rollback();
    const dbReference<Member> added = memberNumbered("A002/17");
    ASSERT_FALSE(added.isNull()) << "committed";
    dbCursor<Member> member;
    EXPECT_STREQ(member.at(added)->email, "chan@example.com");
    EXPECT_STREQ(member->english, "LEE");

    dialogs.info("數值錯誤.");
    onCard([](TMemberForm* card) {
        card->id()->setText("A003/17");
        card->findChild<TALEdit*>("mark")->setText("abc");
        card->saveActionExecute();
        EXPECT_TRUE(card->isVisible()) << "the card stays open";
        card->cancelActionExecute();
    });
    list.insertAction->trigger();
    EXPECT_TRUE(memberNumbered("A003/17").isNull()) << "points that are no number store nothing";
}

TEST_F(MemberList, EmptyPointsAreNeverStoredAsZero)
{
    const dbReference<Member> added = addMember({ .id = "A001/17" });
    {
        dbCursor<Member> member(dbCursorForUpdate);
        member.at(added)->mark = 120;
        member.update();
    }
    mainDatabase.commit();
    TMemberListForm list;
    list.grid->selectRow(rowOf(*list.grid, "A001/17"));

    dialogs.info("數值錯誤.");
    onCard([](TMemberForm* card) {
        card->findChild<TALEdit*>("mark")->clear();
        card->saveActionExecute();
        card->cancelActionExecute();
    });
    list.updateAction->trigger();
    mainDatabase.rollback();
    dbCursor<Member> member;
    EXPECT_DOUBLE_EQ(member.at(added)->mark, 120);
}

TEST_F(MemberList, UpdateChecksOnlyWhatChanged)
{
    addMember({ .id = "A001/17", .email = "chan@example.com" });
    addMember({ .id = "A002/17", .english = "LEE", .email = "lee@example.com" });
    mainDatabase.commit();
    TMemberListForm list;
    list.grid->selectRow(rowOf(*list.grid, "A002/17"));

    dialogs.info("會員編號已存在");
    dialogs.confirm(true, "會員電郵已存在, 更改嗎?");
    int shown = 0;
    std::function<void(TMemberForm*)> fill = [&](TMemberForm* card) {
        ++shown;
        if (shown == 1) {
            EXPECT_EQ(card->id()->text(), "A002/17");
            EXPECT_EQ(card->findChild<TALEdit*>("english")->text(), "LEE");
            card->id()->setText("A001/17");
        } else {
            card->id()->setText("A002/17");
            card->email()->setText("chan@example.com");
        }
        card->saveActionExecute();
        if (shown == 1)
            onCard(fill);
    };
    onCard(fill);
    list.updateAction->trigger();
    EXPECT_EQ(shown, 2);

    onCard([](TMemberForm* card) {
        card->findChild<TALEdit*>("english")->setText("LEE SIU MING");
        card->saveActionExecute();
    });
    ui::showWindow(&list);
    ui::doubleClickCell(*list.grid, 1, rowOf(*list.grid, "A002/17"));
    mainDatabase.rollback();
    dbCursor<Member> member;
    ASSERT_NE(member.at(memberNumbered("A002/17")), nullptr);
    EXPECT_STREQ(member->email, "chan@example.com");
    EXPECT_STREQ(member->english, "LEE SIU MING") << "own number and e-mail ask nothing";
    EXPECT_EQ(list.grid->cells(2, rowOf(*list.grid, "A002/17")), "LEE SIU MING");
}

TEST_F(MemberList, DeleteAsksRefusesAndTakesTheAppointments)
{
    const dbReference<Member> buyer = addMember({ .id = "A001/17" });
    const dbReference<Member> booked = addMember({ .id = "A002/17" });
    PackageBuy buy;
    buy.member = buyer;
    insert(buy);
    Appointment appointment;
    appointment.member = booked;
    insert(appointment);
    mainDatabase.commit();
    TMemberListForm list;

    dialogs.confirm(true, "刪除會員編號 'A001/17' 嗎?");
    dialogs.info("會員有購買套票記錄, 不能刪除.");
    list.grid->selectRow(1);
    list.deleteAction->trigger();

    dialogs.confirm(true, "刪除會員編號 'A002/17' 嗎?");
    list.grid->selectRow(2);
    list.deleteAction->trigger();
    EXPECT_EQ(listedNumbers(*list.grid), QStringList { "A001/17" });
    mainDatabase.rollback();
    EXPECT_EQ(countOf<Member>(), 1) << "committed";
    EXPECT_EQ(countOf<Appointment>(), 0);
}

TEST_F(MemberList, ImportTakesEveryRowOrNone)
{
    auto sheetFile = [this](const QString& name, const QList<QStringList>& rows) {
        TKesExcel sheet { QString() };
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.setCell(c + 1, r + 1, rows[r][c]);
        const QString path = folder.file(name);
        EXPECT_TRUE(sheet.save(path));
        return path;
    };
    const QStringList captions { "編號", "英文名稱", "中文名稱", "身份證", "性別", "電郵" };
    const QString repeated = sheetFile("repeated.xls",
        { captions, { "A001/17", "CHAN", "陳大文", "K1", "男" }, { "A002/17", "LEE" }, { "A001/17", "HO" } });
    const QString blank = sheetFile("blank.xls", { captions, { "", "CHAN" }, { "A009/17" } });
    const QString good = sheetFile("good.xls",
        { captions, { "A001/17", "CHAN", "陳大文", "K1", "男", "chan@example.com" }, { "A002/17", "LEE" } });

    setCurrentTimeForTesting(makeDbDateTime(2017, 6, 15, 12, 0).stamp);
    TMemberListForm list;
    ScriptedFileDialogs files;
    files.pick(repeated).pick(blank).pick(good);
    dialogs.info("會員編號 'A001/17' 己存在, 不能輸入.");
    list.importAction->trigger();
    EXPECT_EQ(countOf<Member>(), 0) << "nothing of the refused import stays";
    dialogs.info("0資料已成功由" + blank + "輸入.");
    list.importAction->trigger();
    EXPECT_EQ(countOf<Member>(), 0);
    dialogs.info("2資料已成功由" + good + "輸入.");
    list.importAction->trigger();
    EXPECT_EQ(listedNumbers(*list.grid), (QStringList { "A001/17", "A002/17" }));
    mainDatabase.rollback();
    const std::vector<Member> members = allRecords<Member>();
    ASSERT_EQ(members.size(), 2u) << "committed";
    EXPECT_EQ(members[0].sex, 0);
    EXPECT_EQ(members[1].sex, 1);
    EXPECT_EQ(members[1].applyDate, makeDbDateTime(2017, 6, 15, 12, 0));
    EXPECT_EQ(list.grid->cells(6, 1), "chan@example.com");
}

TEST_F(MemberList, ExportAndPrintTheRowsShown)
{
    TMemberListForm list;
    dialogs.info("沒有資料.");
    list.exportAction->trigger();

    addMember({ .id = "A001/17", .english = "CHAN", .chinese = "陳大文", .mobile = "91234567" });
    addMember({ .id = "A002/17", .english = "LEE" });
    mainDatabase.commit();
    list.refreshList();
    const QString path = folder.file("members.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "2資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    {
        TKesExcel sheet(path);
        EXPECT_EQ(sheet.getCellText(1, 1), QString("編號"));
        EXPECT_EQ(sheet.getCellText(12, 1), QString("手提電話"));
        EXPECT_EQ(sheet.getCellText(1, 2), QString("A001/17"));
        EXPECT_EQ(sheet.getCellText(3, 2), QString("陳大文"));
        EXPECT_EQ(sheet.getCellText(5, 3), QString("男"));
        EXPECT_EQ(sheet.getCellText(12, 2), QString("91234567"));
    }

    const QString pdf = folder.file("members.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    ASSERT_TRUE(preview->done);
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_LT(paper.width(), paper.height()) << "portrait";
    const auto words = PdfText::words(pdf, 1);
    for (const char* word : { "A001/17", "A002/17", "CHAN", "LEE" })
        EXPECT_NE(PdfText::findWord(words, word), nullptr) << word;
}

TEST_F(MemberList, ExportedPageImportsIntoAnotherDatabaseAsItWas)
{
    // Numbers and telephones a spreadsheet could take for numbers, dates, times, percentages or
    // formulas, beside numbers that are numbers: id, english, chinese, hkid, email, address1 to 3,
    // homeTel, officeTel, mobile.
    const std::vector<std::vector<std::string>> typed {
        { "00123", "CHAN TAI MAN", "陳大文", "K1234567", "chan@example.com", "1/2", "12:30", "50%",
            "0091234567", "+85291234567", "91234567" },
        { "123", "1,234.50", "李", "A123", "", "2017/03/01", "=1+1", "3/4/2024", "+852 9123 4567", "0012",
            "12.50" },
        { "1e5", "LEE", "", "", "", "", "", "", "23456789", "", "1234567890123456789" },
    };
    auto textsOf = [](const Member& m) {
        return std::vector<std::string> { m.id, m.english, m.chinese, m.hkid, m.email, m.address1, m.address2,
            m.address3, m.homeTel, m.officeTel, m.mobile };
    };
    for (const auto& texts : typed) {
        Member member;
        const char** fields[]
            = { &member.id, &member.english, &member.chinese, &member.hkid, &member.email, &member.address1,
                  &member.address2, &member.address3, &member.homeTel, &member.officeTel, &member.mobile };
        for (size_t i = 0; i < texts.size(); ++i)
            *fields[i] = texts[i].c_str();
        member.sex = texts[0] == "123" ? 1 : 0;
        insert(member);
    }
    mainDatabase.commit();
    const QString path = folder.file("members.xls");
    {
        TMemberListForm list;
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "3資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }

    mainDatabase.close();
    TempFolder second;
    mainDatabase.rootPath = second.str();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    {
        TMemberListForm list;
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.info("3資料已成功由" + path + "輸入.");
        list.importAction->trigger();
    }
    mainDatabase.rollback();
    std::vector<std::vector<std::string>> imported;
    forEachRecord<Member>([&](const Member& member) {
        imported.push_back(textsOf(member));
        EXPECT_EQ(member.sex, imported.back()[0] == "123" ? 1 : 0) << member.id;
    });
    EXPECT_EQ(imported, typed);
    mainDatabase.close();
}

} // namespace
