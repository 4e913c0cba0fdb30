#include "AppointmentTest.h"

#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "staff/TAppointEmployeeForm.h"
#include "staff/TAppointmentForm.h"
#include "support/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>

namespace {

class EmployeeWeek : public TwoEmployeeBook {
protected:
    static dbDateTime at(int day, int hour, int minute) { return makeDbDateTime(2024, 5, day, hour, minute); }
};

TEST_F(EmployeeWeek, SevenDaysFromTheChosenDateWhateverItsWeekday)
{
    TAppointEmployeeForm week;
    EXPECT_EQ(week.windowTitle(), "預約");
    EXPECT_TRUE(week.windowState() & Qt::WindowMaximized);
    AppointmentGrid* grid = week.grid();
    EXPECT_EQ(grid->cornerTitles(), QStringList({ "日期", "時間" }));
    ASSERT_EQ(grid->columnCount(), 7);
    const QStringList weekdays { "星期三", "星期四", "星期五", "星期六", "星期日", "星期一", "星期二" };
    for (int column = 0; column < 7; ++column) {
        const QStringList titles = grid->columnTitles(column);
        EXPECT_EQ(titles.value(0), QLocale::system().toString(today.addDays(column), QLocale::ShortFormat));
        EXPECT_EQ(titles.value(1), weekdays[column]);
        EXPECT_EQ(grid->widthOf(column), 107);
    }
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), "09:00-09:59");
    ASSERT_EQ(week.selGrid()->count(), 2);
    EXPECT_EQ(week.selGrid()->currentItem()->text(), "May");
}

TEST_F(EmployeeWeek, TheGridTakesTheHeightLeftByTheBarsAndDrawsItsHeadingsAsTheDayBook)
{
    TAppointEmployeeForm week;
    ui::showWindow(&week);
    const QWidget* grid = week.grid();
    // Below the two bars, down to the window's bottom edge.
    EXPECT_GT(grid->height(), week.height() - 120) << grid->height() << " of " << week.height();
    EXPECT_GE(grid->mapTo(&week, QPoint(0, grid->height())).y(), week.height() - 1);
    expectHeadingsDrawn(*week.grid());
}

TEST_F(EmployeeWeek, ShowsOnlyTheChosenEmployeesAppointmentsByDayAndSlot)
{
    addAppointment(at(17, 10, 15), may, chan);
    addAppointment(at(15, 8, 0), may);
    addAppointment(at(21, 19, 0), may, chan);
    addAppointment(at(22, 9, 0), may);
    addAppointment(at(14, 23, 0), may);
    addAppointment(at(16, 12, 0), ann);
    TAppointEmployeeForm week;
    EXPECT_EQ(shownCells(*week.grid()), QStringList({ "0,0:非會員", "1,2:陳大文", "10,6:陳大文" }));
    EXPECT_FALSE(mainDatabase.inTransaction());

    week.grid()->selectCell(3, 1);
    week.selGrid()->setCurrentRow(1);
    EXPECT_EQ(shownCells(*week.grid()), QStringList { "3,1:非會員" });
    EXPECT_EQ(week.grid()->selectedSlot(), 3) << "another employee keeps the selected cell";
    EXPECT_EQ(week.grid()->selectedColumn(), 1);
    EXPECT_TRUE(week.action("updateAction")->isEnabled());
    week.transDate()->setDate(today.addDays(1));
    EXPECT_EQ(week.selGrid()->currentItem()->text(), "May") << "a rebuild shows the first employee";
    EXPECT_EQ(shownCells(*week.grid()), QStringList({ "0,6:非會員", "1,1:陳大文", "10,5:陳大文" }));
}

TEST_F(EmployeeWeek, BooksForTheChosenEmployeeOnTheColumnsDay)
{
    addAppointment(at(18, 10, 0), ann);
    TAppointEmployeeForm week;
    ui::showWindow(&week);
    week.selGrid()->setCurrentRow(1);
    auto booking = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        EXPECT_EQ(dialog->transDate()->date(), QDate(2024, 5, 18));
        EXPECT_EQ(dialog->transTime()->currentText(), "13:00");
        EXPECT_EQ(dialog->employee()->currentText(), "Ann");
        dialog->saveActionExecute();
    });
    click(*week.grid(), 4, 3);
    ASSERT_TRUE(booking->done);
    ASSERT_EQ(countOf<Appointment>(), 2);
    EXPECT_EQ(allRecords<Appointment>()[1].transDate, at(18, 13, 0));
    EXPECT_EQ(allRecords<Appointment>()[1].employee, ann);
    EXPECT_EQ(shownCells(*week.grid()), QStringList({ "1,3:非會員", "4,3:非會員" }));
}

TEST_F(EmployeeWeek, ADropMovesTheDateAndTimeAndKeepsTheEmployee)
{
    const dbReference<Appointment> moved = addAppointment(at(15, 10, 0), may, chan);
    TAppointEmployeeForm week;
    ui::showWindow(&week);
    drag(*week.grid(), 1, 0, cellPoint(*week.grid(), 6, 4));
    EXPECT_EQ(committed(moved).transDate, at(19, 15, 0));
    EXPECT_EQ(committed(moved).employee, may);
    EXPECT_EQ(shownCells(*week.grid()), QStringList { "6,4:陳大文" });
}

TEST_F(EmployeeWeek, AChangeOntoATakenTimeIsRefused)
{
    addAppointment(at(16, 10, 0), may);
    const dbReference<Appointment> changed = addAppointment(at(16, 11, 0), may);
    TAppointEmployeeForm week;
    ui::showWindow(&week);
    dialogs.info("員工在這時間已有預約, 不能更改.");
    auto first = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) {
        dialog->transTime()->setCurrentText("10:00");
        dialog->saveActionExecute();
    });
    auto second
        = onNextModal<TAppointmentForm>([](TAppointmentForm* dialog) { dialog->cancelActionExecute(); });
    click(*week.grid(), 2, 1);
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(second->done);
    EXPECT_EQ(committed(changed).transDate, at(16, 11, 0));
}

TEST_F(EmployeeWeek, F3OnAnAppointmentRemovedMeanwhileSaysSoAndRefills)
{
    const dbReference<Appointment> gone = addAppointment(at(16, 10, 0), may);
    TAppointEmployeeForm week;
    ui::showWindow(&week);
    removeAppointment(gone);
    week.grid()->selectCell(1, 1);
    NoOtherModal none;
    dialogs.info("這個預約已被刪除.");
    ui::pressShortcut(&week, QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(shownCells(*week.grid()).isEmpty());
    EXPECT_EQ(week.grid()->selectedSlot(), 1);
    EXPECT_EQ(week.grid()->selectedColumn(), 1);
    EXPECT_TRUE(week.action("insertAction")->isEnabled()) << "the cell, now empty, stays selected";
}

TEST_F(EmployeeWeek, WithoutEmployeesTheSlotsStayEmptyAndInsertSaysSo)
{
    noEmployeeTakesAppointments();
    addAppointment(at(15, 10, 0), may);
    TAppointEmployeeForm week;
    EXPECT_EQ(week.selGrid()->count(), 0);
    EXPECT_EQ(week.grid()->rowCount(), 11);
    EXPECT_TRUE(shownCells(*week.grid()).isEmpty());
    dialogs.info("請先按 [系統設定 -> 員工] 設定員工.");
    NoOtherModal none;
    week.action("insertAction")->trigger();
}

TEST_F(EmployeeWeek, SlotsAfterMidnightShowInTheirNightsColumn)
{
    storeSetting("20:00", "26:00", 60);
    addAppointment(at(17, 1, 0), may); // the 16th's night
    addAppointment(at(15, 0, 30), may); // the 14th's night, before this week
    TAppointEmployeeForm week;
    EXPECT_EQ(week.grid()->verticalHeaderItem(5)->text(), "01:00-01:59");
    EXPECT_EQ(shownCells(*week.grid()), QStringList { "5,1:非會員" });
}

TEST_F(EmployeeWeek, APrintoutNamesTheEmployee)
{
    addAppointment(at(15, 10, 0), may, chan);
    TAppointEmployeeForm week;
    const QString pdf = printToPdf(week, "week.pdf");
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* word : { "員工: May", "日期", "時間", "星期三", "星期二", "10:00-10:59", "陳大文" })
        EXPECT_TRUE(text.contains(word)) << word << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("@"));
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_GT(paper.width(), paper.height()) << "seven days are wider than 700 pixels";
}

} // namespace
