#include "AppointmentTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "data/CompanyName.h"
#include "staff/TAppointMainForm.h"
#include "staff/TAppointSettingForm.h"
#include "staff/TAppointmentForm.h"
#include "staff/TAppointmentListForm.h"
#include "support/DrawnTexts.h"
#include "support/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <functional>

namespace {

const QString noEmployees = "請先按 [系統設定 -> 員工] 設定員工.";

class DayBook : public TwoEmployeeBook {
protected:
    static dbDateTime at(int hour, int minute, int day = 15)
    {
        return makeDbDateTime(2024, 5, day, hour, minute);
    }
};

TEST_F(DayBook, OpensOnTodayWithSlotRowsEmployeeColumnsAndItsSettingRow)
{
    addEmployee({ .id = "0", .name = "Office" });
    TAppointMainForm book;
    EXPECT_EQ(book.windowTitle(), "預約");
    EXPECT_TRUE(book.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(book.bookDate(), today);
    AppointmentGrid* grid = book.grid();
    EXPECT_EQ(grid->cornerTitles(), QStringList { "時間\\員工" });
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->columnTitles(0), QStringList { "May" });
    EXPECT_EQ(grid->columnTitles(1), QStringList { "Ann" });
    ASSERT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->verticalHeaderItem(10)->text(), "19:00-19:59");
    EXPECT_EQ(grid->verticalHeader()->width(), 105);
    EXPECT_EQ(grid->selectedSlot(), 0);
    EXPECT_EQ(grid->selectedColumn(), 0);
    EXPECT_TRUE(book.action("insertAction")->isEnabled());
    EXPECT_FALSE(book.action("updateAction")->isEnabled());
    EXPECT_FALSE(mainDatabase.inTransaction());
    ASSERT_EQ(countOf<Setting>(), 1) << "created and committed";
    EXPECT_EQ(allRecords<Setting>()[0].minute, 60);
}

TEST_F(DayBook, PlacesTheDaysAppointmentsInTheLastSlotStartedByTheirTime)
{
    const dbReference<Employee> gone = addEmployee({ .id = "9", .name = "Left" });
    addAppointment(at(9, 45), may, chan);
    addAppointment(at(8, 30), ann);
    addAppointment(at(21, 10), may);
    addAppointment(at(12, 0), gone, chan);
    addAppointment(at(11, 0, 14), may);
    addAppointment(at(11, 0, 16), may);
    const dbReference<Appointment> earlier = addAppointment(at(15, 0), ann);
    const dbReference<Appointment> later = addAppointment(at(15, 30), ann, chan);
    TAppointMainForm book;
    EXPECT_EQ(
        shownCells(*book.grid()), QStringList({ "0,0:陳大文", "0,1:非會員", "6,1:陳大文", "10,0:非會員" }));
    EXPECT_EQ(cellKeyAppointment(book.grid()->key(6, 1)), later.getOid());
    EXPECT_EQ(committed(earlier).transDate, at(15, 0)) << "hidden by the later one, kept";
    EXPECT_EQ(countOf<Appointment>(), 8) << "the employee without a column keeps its appointment";
}

TEST_F(DayBook, InsertWithoutEmployeeColumnsSaysEmployeesAreNeeded)
{
    noEmployeeTakesAppointments();
    TAppointMainForm book;
    EXPECT_EQ(book.grid()->columnCount(), 0);
    EXPECT_EQ(book.grid()->rowCount(), 11);
    dialogs.info(noEmployees);
    NoOtherModal none;
    book.action("insertAction")->trigger();
    EXPECT_EQ(countOf<Appointment>(), 0);
}

TEST_F(DayBook, AClickOnAnEmptyCellBooksItAndAnInsertMakesNoConflictTest)
{
    const dbReference<Appointment> first = addAppointment(at(11, 0), ann);
    TAppointMainForm book;
    ui::showWindow(&book);
    auto booking = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_EQ(dialog->transDate()->date(), QDate(2024, 5, 15));
        EXPECT_EQ(dialog->transTime()->currentText(), "13:00");
        EXPECT_EQ(dialog->transTime()->count(), 11);
        EXPECT_EQ(dialog->employee()->currentText(), "May");
        EXPECT_FALSE(dialog->deleteButton()->isVisible());
        // Moved onto Ann's booked 11:00 slot: the book stores it all the same.
        dialog->transTime()->setCurrentText("11:00");
        dialog->employee()->setCurrentIndex(1);
        dialog->remark()->setPlainText("洗頭");
        dialog->saveActionExecute();
    });
    click(*book.grid(), 4, 0);
    ASSERT_TRUE(booking->done);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "committed";
    ASSERT_EQ(countOf<Appointment>(), 2);
    const Appointment stored = allRecords<Appointment>()[1];
    EXPECT_EQ(stored.transDate, at(11, 0));
    EXPECT_EQ(stored.employee, ann);
    EXPECT_TRUE(stored.member.isNull());
    EXPECT_EQ(committed(first).transDate, at(11, 0));
    EXPECT_EQ(shownCells(*book.grid()), QStringList { "2,1:非會員" });
    EXPECT_NE(cellKeyAppointment(book.grid()->key(2, 1)), first.getOid()) << "the later one shows";
}

TEST_F(DayBook, AChangeOntoATakenTimeIsRefusedAndTheDialogComesBack)
{
    addAppointment(at(10, 0), may);
    const dbReference<Appointment> moved = addAppointment(at(11, 0), may, chan, "剪髮");
    TAppointMainForm book;
    ui::showWindow(&book);
    book.grid()->selectCell(2, 0);
    ASSERT_TRUE(book.action("updateAction")->isEnabled());
    dialogs.info("員工在這時間已有預約, 不能更改.");
    auto first = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_TRUE(dialog->deleteButton()->isVisible());
        EXPECT_EQ(dialog->transTime()->currentText(), "11:00");
        EXPECT_EQ(dialog->member_id()->text(), "A001");
        EXPECT_EQ(dialog->remark()->toPlainText(), "剪髮");
        dialog->transTime()->setCurrentText("10:00");
        dialog->saveActionExecute();
    });
    auto second = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_EQ(dialog->transTime()->currentText(), "10:00") << "the entries stay";
        dialog->transTime()->setCurrentText("12:00");
        dialog->saveActionExecute();
    });
    book.action("updateAction")->trigger();
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(second->done);
    EXPECT_EQ(committed(moved).transDate, at(12, 0));
    EXPECT_EQ(committed(moved).member, chan);
    EXPECT_EQ(shownCells(*book.grid()), QStringList({ "1,0:非會員", "3,0:陳大文" }));
}

TEST_F(DayBook, DeleteFromTheDialogAsksFirst)
{
    const dbReference<Appointment> booked = addAppointment(at(10, 0), may);
    TAppointMainForm book;
    ui::showWindow(&book);
    for (const bool yes : { false, true }) {
        dialogs.confirm(yes, "刪除這個預約資料嗎?");
        auto change = onNextModal<TAppointmentForm>(
            [](TAppointmentForm* dialog) { dialog->deleteButton()->click(); });
        click(*book.grid(), 1, 0);
        ASSERT_TRUE(change->done);
        EXPECT_EQ(countOf<Appointment>(), yes ? 0 : 1);
    }
    EXPECT_TRUE(shownCells(*book.grid()).isEmpty());
    EXPECT_EQ(committed(booked).transDate, dbDateTime()) << "gone";
}

TEST_F(DayBook, AnAppointmentRemovedMeanwhileIsReportedAndTheBookRefills)
{
    struct Way {
        const char* name;
        std::function<void(TAppointMainForm&)> act;
    };
    const Way ways[] = {
        { "click", [](TAppointMainForm& book) { click(*book.grid(), 1, 0); } },
        { "F3",
            [](TAppointMainForm& book) {
                book.grid()->selectCell(1, 0);
                ui::pressShortcut(&book, QKeySequence(Qt::Key_F3));
            } },
        { "drag", [](TAppointMainForm& book) { drag(*book.grid(), 1, 0, cellPoint(*book.grid(), 2, 1)); } },
        { "drop onto it",
            [](TAppointMainForm& book) { drag(*book.grid(), 3, 1, cellPoint(*book.grid(), 1, 0)); } },
    };
    const dbReference<Appointment> kept = addAppointment(at(12, 0), ann);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const dbReference<Appointment> gone = addAppointment(at(10, 0), may, chan);
        TAppointMainForm book;
        ui::showWindow(&book);
        removeAppointment(gone);
        NoOtherModal none;
        dialogs.info("這個預約已被刪除.");
        way.act(book);
        EXPECT_EQ(shownCells(*book.grid()), QStringList { "3,1:非會員" });
        EXPECT_FALSE(book.action("updateAction")->isEnabled());
        EXPECT_EQ(countOf<Appointment>(), 1);
        EXPECT_EQ(committed(kept).transDate, at(12, 0));
        EXPECT_EQ(committed(kept).employee, ann);
    }
}

TEST_F(DayBook, HeadingsShowInTheTextColourAndSlotLabelsCentred)
{
    TAppointMainForm book;
    ui::showWindow(&book);
    expectHeadingsDrawn(*book.grid());
}

TEST_F(DayBook, KeysAndClicksOutsideTheirCellsDoNothing)
{
    addAppointment(at(10, 0), may);
    TAppointMainForm book;
    ui::showWindow(&book);
    NoOtherModal none;
    book.grid()->selectCell(1, 0);
    ui::pressShortcut(&book, QKeySequence(Qt::Key_F2));
    book.grid()->selectCell(2, 0);
    ui::pressShortcut(&book, QKeySequence(Qt::Key_F3));
    EXPECT_FALSE(book.action("updateAction")->isEnabled());
    EXPECT_TRUE(book.action("insertAction")->isEnabled());
    EXPECT_EQ(countOf<Appointment>(), 1);
}

TEST_F(DayBook, F2OpensTheDialogForTheSelectedEmptyCell)
{
    TAppointMainForm book;
    ui::showWindow(&book);
    book.grid()->selectCell(3, 1);
    auto booking = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_EQ(dialog->transTime()->currentText(), "12:00");
        EXPECT_EQ(dialog->employee()->currentText(), "Ann");
        dialog->cancelActionExecute();
    });
    ui::pressShortcut(&book, QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(booking->done);
    EXPECT_EQ(countOf<Appointment>(), 0);
}

TEST_F(DayBook, ADropOnAnEmptyCellMovesTheAppointmentToItsEmployeeAndSlot)
{
    const dbReference<Appointment> moved = addAppointment(at(10, 20), may, chan);
    const dbReference<Appointment> other = addAppointment(at(12, 0), ann);
    TAppointMainForm book;
    ui::showWindow(&book);
    AppointmentGrid* grid = book.grid();
    NoOtherModal none;

    drag(*grid, 1, 0, cellPoint(*grid, 3, 1));
    EXPECT_EQ(committed(moved).transDate, at(10, 20)) << "onto an occupied cell";
    EXPECT_EQ(grid->selectedSlot(), 3);
    drag(*grid, 1, 0, cellPoint(*grid, 1, 0));
    drag(*grid, 1, 0, QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2));
    EXPECT_EQ(committed(moved).transDate, at(10, 20));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);

    drag(*grid, 1, 0, cellPoint(*grid, 5, 1));
    EXPECT_EQ(committed(moved).transDate, at(14, 0));
    EXPECT_EQ(committed(moved).employee, ann);
    EXPECT_EQ(committed(moved).member, chan);
    EXPECT_EQ(committed(other).transDate, at(12, 0));
    EXPECT_EQ(shownCells(*grid), QStringList({ "3,1:非會員", "5,1:陳大文" }));

    // Dragging from an empty cell starts nothing.
    drag(*grid, 0, 0, cellPoint(*grid, 0, 1));
    EXPECT_EQ(countOf<Appointment>(), 2);
}

TEST_F(DayBook, SlotsAfterMidnightBookOnTheNextDayAndShowInTheirRow)
{
    storeSetting("20:00", "26:00", 60);
    addAppointment(at(0, 30), may); // of the 14th's night
    TAppointMainForm book;
    ui::showWindow(&book);
    AppointmentGrid* grid = book.grid();
    ASSERT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->verticalHeaderItem(5)->text(), "01:00*01:59");
    EXPECT_TRUE(shownCells(*grid).isEmpty()) << "the night before shows it";

    auto booking = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_EQ(dialog->transTime()->currentText(), "01:00");
        dialog->saveActionExecute();
    });
    click(*grid, 5, 0);
    ASSERT_TRUE(booking->done);
    ASSERT_EQ(countOf<Appointment>(), 2);
    EXPECT_EQ(allRecords<Appointment>()[1].transDate, at(1, 0, 16));
    EXPECT_EQ(shownCells(*grid), QStringList { "5,0:非會員" });

    drag(*grid, 5, 0, cellPoint(*grid, 4, 1));
    EXPECT_EQ(allRecords<Appointment>()[1].transDate, at(0, 0, 16));
    EXPECT_EQ(allRecords<Appointment>()[1].employee, ann);
    drag(*grid, 4, 1, cellPoint(*grid, 0, 1));
    EXPECT_EQ(allRecords<Appointment>()[1].transDate, at(20, 0));
    EXPECT_EQ(shownCells(*grid), QStringList { "0,1:非會員" });

    book.transDate()->setDate(today.addDays(-1));
    EXPECT_EQ(shownCells(*grid), QStringList { "4,0:非會員" });
}

TEST_F(DayBook, ColumnWidthsAreStoredAtClosingAndNarrowOnesComeBackHidden)
{
    {
        TAppointMainForm book;
        book.grid()->setWidthOf(0, 3);
        book.grid()->setColumnWidth(1, 150);
        book.reject();
    }
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(storedColumnWidths(bookWidthType), (std::map<int, int> { { 1, 3 }, { 2, 150 } }))
        << "stored as narrow as it was";

    TAppointMainForm book;
    EXPECT_EQ(book.grid()->widthOf(0), 0);
    EXPECT_TRUE(book.grid()->isColumnHidden(0));
    EXPECT_EQ(book.grid()->widthOf(1), 150);
    book.showAllButton()->click();
    EXPECT_EQ(book.grid()->widthOf(0), 70);
    EXPECT_EQ(book.grid()->widthOf(1), 70);
}

TEST_F(DayBook, APrintoutShowsTheDayWithoutObjectIdentifiers)
{
    const dbReference<Appointment> booked = addAppointment(at(10, 0), may, chan);
    addAppointment(at(19, 0), ann);
    companyName = "雅麗美容";
    TAppointMainForm book;
    const QString pdf = printToPdf(book, "day.pdf");
    companyName.clear();
    const QString text = PdfText::pageText(pdf, 1);
    const QString date = QLocale::system().toString(today, QLocale::ShortFormat);
    for (const QString& word :
        { QString("雅麗美容"), "日期: " + date, QString("時間\\員工"), QString("May"), QString("Ann"),
            QString("09:00-09:59"), QString("19:00-19:59"), QString("陳大文"), QString("非會員") })
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("@"));
    EXPECT_FALSE(text.contains(QString::number(booked.getOid()) + "@"));
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_LT(paper.width(), paper.height()) << "105 + 2 x 80 pixels print portrait";
}

TEST_F(DayBook, ANameTooWideShowsItsBeginningCutWithAnEllipsisOnScreenAndOnPaper)
{
    const QString longName = "歐陽陳李張黃何司徒上官";
    addAppointment(
        at(10, 0), addBookEmployee("3", "Christine Wong"), addMember("A002", longName.toStdString()));
    addAppointment(at(11, 0), may, chan);
    TAppointMainForm book;
    ui::showWindow(&book);
    book.showAllButton()->click();
    AppointmentGrid& grid = *book.grid();

    // A name shown whole, or its beginning and "…"; always inside its cell.
    auto expectShown
        = [](const QString& shown, const QRectF& box, const QRectF& cell, const QString& name, bool cut) {
              SCOPED_TRACE(name.toStdString() + " shown as " + shown.toStdString());
              if (cut) {
                  EXPECT_TRUE(shown.endsWith(u'…'));
                  EXPECT_GE(shown.size(), 3);
                  EXPECT_TRUE(name.startsWith(shown.chopped(1)));
              } else {
                  EXPECT_EQ(shown, name);
              }
              EXPECT_TRUE(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box));
          };
    struct Case {
        int slot; // -1: the column's heading
        int column;
        QString name;
        bool cut;
    };
    const Case cases[] = {
        { -1, 2, "Christine Wong", true },
        { -1, 0, "May", false },
        { 1, 2, longName, true },
        { 2, 0, "陳大文", false },
    };

    const DrawnTexts drawn(grid);
    QHeaderView* header = grid.horizontalHeader();
    for (const Case& c : cases) {
        const QRect cell = c.slot < 0
            ? QRect(header->viewport()->mapTo(&grid, QPoint(header->sectionViewportPosition(c.column), 0)),
                QSize(header->sectionSize(c.column), header->height()))
            : grid.visualRect(grid.model()->index(c.slot, c.column))
                  .translated(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
        QRectF box;
        const QString shown = drawn.within(cell, &box);
        expectShown(shown, box, cell, c.name, c.cut);
    }

    const QString pdf = printToPdf(book, "day.pdf");
    // The printed grid from (50, 130): the times 105 pixels wide, each employee 70, a heading row
    // and a row a slot, 40 pixels each.
    const std::vector<PdfText::Word> words = PdfText::words(pdf, 1);
    for (const Case& c : cases) {
        const QRectF cell(50 + 105 + 70 * c.column, 130 + 40 * (c.slot + 1), 70, 40);
        QStringList shown;
        QRectF box;
        for (const PdfText::Word& word : words) {
            const QRectF wordBox(QPointF(word.xMin, word.yMin), QPointF(word.xMax, word.yMax));
            if (cell.contains(wordBox.center())) {
                shown << word.text;
                box = box.isNull() ? wordBox : box.united(wordBox);
            }
        }
        expectShown(shown.join(' '), box, cell, c.name, c.cut);
    }
}

TEST_F(DayBook, ASearchGoesToTheChosenAppointmentsDayAndCell)
{
    const dbReference<Appointment> found = addAppointment(at(14, 0, 20), ann, chan);
    TAppointMainForm book;
    auto search = onNextModal<TAppointmentListForm>([](TAppointmentListForm* list) {
        list->member()->setText("A001");
        list->searchButton()->click();
        ASSERT_EQ(list->grid->rowCount(), 2);
        list->grid->selectRow(1);
        list->done(mrOk);
    });
    book.action("searchAction")->trigger();
    ASSERT_TRUE(search->done);
    EXPECT_EQ(book.bookDate(), QDate(2024, 5, 20));
    EXPECT_EQ(book.grid()->selectedSlot(), 5);
    EXPECT_EQ(book.grid()->selectedColumn(), 1);
    EXPECT_EQ(cellKeyAppointment(book.grid()->key(5, 1)), found.getOid());
    EXPECT_TRUE(book.action("updateAction")->isEnabled());
}

TEST_F(DayBook, NewSettingsRebuildTheRows)
{
    TAppointMainForm book;
    book.grid()->selectCell(3, 1);
    auto setting = onNextModal<TAppointSettingForm>([](TAppointSettingForm* form) {
        EXPECT_EQ(form->fromTime()->text(), "09:00");
        EXPECT_EQ(form->toTime()->text(), "20:00");
        EXPECT_EQ(form->minute()->text(), "60");
        form->minute()->setText("0");
        form->reject();
        EXPECT_TRUE(form->isVisible()) << "a length of 0 is refused and the window stays";
        form->minute()->setText("30");
        form->reject();
    });
    dialogs.info("數值錯誤.");
    book.action("settingAction")->trigger();
    ASSERT_TRUE(setting->done);
    EXPECT_EQ(book.grid()->rowCount(), 22);
    EXPECT_EQ(book.grid()->verticalHeaderItem(0)->text(), "09:00-09:29");
    EXPECT_EQ(book.grid()->selectedSlot(), 3) << "the selected cell stays";
    EXPECT_EQ(book.grid()->selectedColumn(), 1);
    EXPECT_TRUE(book.action("insertAction")->isEnabled());
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(allRecords<Setting>()[0].minute, 30) << "saved on closing";
}

} // namespace
