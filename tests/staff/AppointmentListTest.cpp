#include "AppointmentTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/CompanyName.h"
#include "staff/TAppointmentListForm.h"
#include "support/PdfText.h"
#include "support/ScriptedFileDialogs.h"
#include "ui/TKesExcel.h"
#include "ui/TPrintPreviewForm.h"

#include <QComboBox>

namespace {

class AppointmentList : public TwoEmployeeBook {
protected:
    static dbDateTime at(int day, int hour, int minute, int second = 0)
    {
        return makeDbDateTime(2024, 5, day, hour, minute, second);
    }

    static QString shown(int day, const char* time)
    {
        return QLocale::system().toString(QDate(2024, 5, day), QLocale::ShortFormat) + " " + time;
    }

    static QList<QStringList> listed(const TAppointmentListForm& list)
    {
        QList<QStringList> rows = ui::gridRows(*list.grid);
        for (QStringList& row : rows)
            row.removeFirst();
        return rows;
    }
};

TEST_F(AppointmentList, TheRangeRunsFromItsFirstDaysMidnightToItsLastDaysEnd)
{
    addAppointment(at(14, 23, 59, 59), may);
    addAppointment(at(22, 23, 30), ann, chan, "電話預約");
    addAppointment(at(15, 0, 0), dbReference<Employee>());
    addAppointment(at(23, 0, 0), may);
    TAppointmentListForm list;
    EXPECT_EQ(list.windowTitle(), "預約列表");
    EXPECT_TRUE(list.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(list.fromDate()->date(), today);
    EXPECT_EQ(list.toDate()->date(), today.addDays(7));
    EXPECT_EQ(ui::gridRow(*list.grid, 0), QStringList({ "ID", "日期/時間", "員工", "會員", "電話", "備註" }));
    EXPECT_EQ(listed(list),
        (QList<QStringList> { { shown(15, "00:00"), "未定", "非會員", "", "" },
            { shown(22, "23:30"), "Ann", "A001 陳大文", "91234567", "電話預約" } }));
    EXPECT_FALSE(mainDatabase.inTransaction());
}

TEST_F(AppointmentList, OneEmployeeOrAll)
{
    addAppointment(at(15, 10, 0), may);
    addAppointment(at(15, 11, 0), ann);
    addAppointment(at(16, 9, 0), ann);
    TAppointmentListForm list;
    ASSERT_EQ(list.employee()->count(), 3);
    EXPECT_EQ(list.employee()->itemText(0), "所有");
    list.employee()->setCurrentText("Ann");
    EXPECT_EQ(listed(list).size(), 2);
    EXPECT_EQ(listed(list)[0][0], shown(15, "11:00"));
    list.employee()->setCurrentIndex(0);
    EXPECT_EQ(listed(list).size(), 3);
}

TEST_F(AppointmentList, AMemberNumberListsThatMembersAppointmentsOfEveryDateNewestFirst)
{
    const dbReference<Member> lee = addMember("A0011", "李小明");
    addAppointment(at(1, 10, 0), may, chan);
    addAppointment(makeDbDateTime(2025, 1, 2, 9, 0), ann, chan);
    addAppointment(at(15, 12, 0), ann, chan);
    addAppointment(at(15, 13, 0), ann, lee);
    addAppointment(at(15, 14, 0), ann);
    TAppointmentListForm list;
    list.employee()->setCurrentText("May");
    ui::showWindow(&list);
    ui::typeText(list.member(), " a001 ");
    ui::pressKey(list.member(), Qt::Key_Return);
    const QList<QStringList> rows = listed(list);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0], QLocale::system().toString(QDate(2025, 1, 2), QLocale::ShortFormat) + " 09:00");
    EXPECT_EQ(rows[1][0], shown(15, "12:00"));
    EXPECT_EQ(rows[2][0], shown(1, "10:00"));

    list.member()->setText("Z999");
    Member unsaved;
    unsaved.id = "Q1";
    insert(unsaved);
    ASSERT_TRUE(mainDatabase.inTransaction());
    list.searchButton()->click();
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_FALSE(mainDatabase.inTransaction()) << "an empty search commits too";
}

TEST_F(AppointmentList, OnlyADataRowIsChosen)
{
    const dbReference<Appointment> booked = addAppointment(at(15, 10, 0), may);
    TAppointmentListForm list;
    ui::showWindow(&list);
    ui::doubleClickCell(*list.grid, 1, 0);
    EXPECT_TRUE(list.isVisible()) << "the caption row";
    ui::doubleClickCell(*list.grid, 1, 1);
    EXPECT_EQ(list.result(), mrOk);
    EXPECT_EQ(list.chosenId(), booked.getOid());
}

TEST_F(AppointmentList, ExportWritesTheCaptionsAndEveryRow)
{
    for (int hour : { 10, 11, 12 })
        addAppointment(at(15, hour, 0), may, chan);
    TAppointmentListForm list;
    const QString path = folder.file("appointments.xls");
    {
        ScriptedFileDialogs files;
        files.pick(path);
        dialogs.confirm(false, "3資料已成功輸出到" + path + ", 開啟嗎?");
        list.exportAction->trigger();
    }
    TKesExcel sheet(path);
    EXPECT_EQ(sheet.getCellText(1, 1), QString("日期/時間"));
    EXPECT_EQ(sheet.getCellText(3, 4), QString("A001 陳大文"));
    EXPECT_EQ(sheet.getCellText(1, 5), QString());

    list.member()->setText("NONE");
    list.searchButton()->click();
    dialogs.info("沒有資料.");
    list.exportAction->trigger();
}

TEST_F(AppointmentList, APrintoutIsHeadedByTheShopTheListAndTheEmployeeField)
{
    addAppointment(at(15, 10, 0), may, chan, "剪髮");
    companyName = "雅麗美容";
    TAppointmentListForm list;
    list.employee()->setCurrentText("May");
    const QString pdf = folder.file("list.pdf");
    auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
        form->setPrintOutputFile(pdf);
        form->printButtonClick();
        form->reject();
    });
    list.printAction->trigger();
    companyName.clear();
    ASSERT_TRUE(preview->done);
    const QString text = PdfText::pageText(pdf, 1);
    for (const char* word : { "雅麗美容", "預約列表", "員工: May", "A001 陳大文", "剪髮" })
        EXPECT_TRUE(text.contains(word)) << word << "\n" << text.toStdString();
    const QSizeF paper = PdfText::pageSizeMm(pdf);
    EXPECT_LT(paper.width(), paper.height()) << "columns of 701 pixels print portrait";
}

} // namespace
