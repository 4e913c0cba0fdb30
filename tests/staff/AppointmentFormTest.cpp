#include "AppointmentTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "members/TMemberForm.h"
#include "members/TMemberListForm.h"
#include "packages/ServiceRecords.h"
#include "packages/TServiceListForm.h"
#include "platform/StringGrid.h"
#include "staff/TAppointmentForm.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <functional>

namespace {

class AppointmentDialog : public TwoEmployeeBook {
protected:
    void SetUp() override
    {
        TwoEmployeeBook::SetUp();
        lee = addMember("B002", "  ", "LEE SIU MING");
    }

    static Setting night()
    {
        Setting setting;
        readSettingTexts({ "20:00", "26:00", "60" }, setting);
        return setting;
    }

    // An appointment of `employee` on 17 May 2024, not stored.
    static Appointment appointmentAt(int hour, int minute, dbReference<Employee> employee)
    {
        Appointment appointment;
        appointment.transDate = makeDbDateTime(2024, 5, 17, hour, minute);
        appointment.employee = employee;
        return appointment;
    }

    // The dialog with the book's slots, showing an appointment.
    static void show(TAppointmentForm& dialog, const Appointment& appointment)
    {
        dialog.setSlots(BookSlots(bookSetting()));
        dialog.showAppointment(appointment);
    }

    dbReference<Member> lee;
};

TEST_F(AppointmentDialog, ANewAppointmentStartsAsANonMemberOfTheFirstEmployee)
{
    TAppointmentForm dialog;
    EXPECT_EQ(dialog.windowTitle(), "預約");
    EXPECT_EQ(dialog.size(), QSize(602, 477));
    EXPECT_EQ(dialog.employee()->count(), 2);
    EXPECT_EQ(dialog.employee()->currentText(), "May");
    EXPECT_EQ(dialog.member_name()->text(), "非會員");
    EXPECT_FALSE(dialog.deleteButton()->isVisibleTo(&dialog));
    dialog.setSlots(BookSlots(bookSetting()));
    dialog.transDate()->setDate(QDate(2024, 5, 20));
    dialog.transTime()->setCurrentIndex(2);
    dialog.remark()->setPlainText("第一行\n第二行");
    dialog.saveActionExecute();
    EXPECT_EQ(dialog.result(), mrOk);
    Appointment read;
    dialog.readAppointment(read);
    EXPECT_TRUE(read.member.isNull());
    EXPECT_EQ(read.employee, may);
    EXPECT_EQ(read.transDate, makeDbDateTime(2024, 5, 20, 11, 0));
    EXPECT_STREQ(read.remark, "第一行\n第二行");
}

TEST_F(AppointmentDialog, EnterLooksTheMemberNumberUp)
{
    TAppointmentForm dialog;
    ui::showWindow(&dialog);
    ui::typeText(dialog.member_id(), "a001");
    EXPECT_EQ(dialog.member_id()->text(), "A001");
    ui::pressKey(dialog.member_id(), Qt::Key_Return);
    EXPECT_EQ(dialog.member(), chan);
    EXPECT_EQ(dialog.member_name()->text(), "陳大文");
    EXPECT_TRUE(dialog.remark()->hasFocus());

    dialog.member_id()->setText("X999");
    dialogs.info("找不到會員.");
    ui::pressKey(dialog.member_id(), Qt::Key_Return);
    EXPECT_EQ(dialog.member(), chan) << "the member stays";
    EXPECT_EQ(dialog.member_id()->selectedText(), "X999");

    dialog.member_id()->setText("B002");
    ui::pressKey(dialog.member_id(), Qt::Key_Return);
    EXPECT_EQ(dialog.member(), lee);
    EXPECT_EQ(dialog.member_name()->text(), "LEE SIU MING") << "a blank Chinese name shows the English one";

    dialog.member_id()->setText("  ");
    ui::pressKey(dialog.member_id(), Qt::Key_Return);
    EXPECT_TRUE(dialog.member().isNull());
    EXPECT_EQ(dialog.member_name()->text(), "非會員");
    Appointment read;
    dialog.readAppointment(read);
    EXPECT_TRUE(read.member.isNull());
}

TEST_F(AppointmentDialog, EnterInTheDateTimeAndEmployeeMovesOn)
{
    TAppointmentForm dialog;
    ui::showWindow(&dialog);
    for (QWidget* field :
        std::initializer_list<QWidget*> { dialog.transDate(), dialog.employee(), dialog.transTime() }) {
        field->setFocus();
        ui::pressKey(field, Qt::Key_Return);
        EXPECT_FALSE(field->hasFocus()) << field->objectName().toStdString();
    }
}

TEST_F(AppointmentDialog, AStoredAppointmentShowsItsValuesAndReadsBackUnchanged)
{
    Appointment stored = appointmentAt(14, 0, ann);
    stored.member = chan;
    stored.remark = "染髮";
    TAppointmentForm dialog;
    show(dialog, stored);
    EXPECT_EQ(dialog.employee()->currentText(), "Ann");
    EXPECT_EQ(dialog.transTime()->currentText(), "14:00");
    EXPECT_EQ(dialog.transDate()->date(), QDate(2024, 5, 17));
    EXPECT_EQ(dialog.member_id()->text(), "A001");
    EXPECT_EQ(dialog.remark()->toPlainText(), "染髮");
    Appointment read;
    dialog.readAppointment(read);
    EXPECT_EQ(read.transDate, stored.transDate);
    EXPECT_EQ(read.employee, ann);
    EXPECT_EQ(read.member, chan);
}

TEST_F(AppointmentDialog, ATimeOffTheSlotsOpensOnTheFirstSlot)
{
    TAppointmentForm dialog;
    show(dialog, appointmentAt(14, 20, may));
    EXPECT_EQ(dialog.transTime()->currentText(), "09:00");
}

TEST_F(AppointmentDialog, AnEmployeeWithoutTheFlagIsNotChosenAndSaveIsRefused)
{
    const dbReference<Employee> office = addEmployee({ .id = "3", .name = "Office" });
    TAppointmentForm dialog;
    show(dialog, appointmentAt(10, 0, office));
    EXPECT_EQ(dialog.employee()->currentIndex(), -1);
    dialogs.info("請先按 [系統設定 -> 員工] 設定員工.");
    dialog.saveActionExecute();
    EXPECT_NE(dialog.result(), mrOk);
}

TEST_F(AppointmentDialog, ASlotAfterMidnightLiesOnTheDayAfterTheBookDay)
{
    TAppointmentForm dialog;
    dialog.setSlots(BookSlots(night()));
    dialog.transDate()->setDate(QDate(2024, 5, 20));
    dialog.transTime()->setCurrentText("01:00");
    Appointment read;
    dialog.readAppointment(read);
    EXPECT_EQ(read.transDate, makeDbDateTime(2024, 5, 21, 1, 0));

    TAppointmentForm again;
    again.setSlots(BookSlots(night()));
    again.showAppointment(read);
    EXPECT_EQ(again.transDate()->date(), QDate(2024, 5, 20)) << "the book day";
    Appointment reread;
    again.readAppointment(reread);
    EXPECT_EQ(reread.transDate, read.transDate);
}

TEST_F(AppointmentDialog, TheMemberListPicksTheMember)
{
    TAppointmentForm dialog;
    ui::showWindow(&dialog);
    auto picked = onNextModal<TMemberListForm>([](TMemberListForm* list) {
        EXPECT_FALSE(list->actionPanel->isVisible());
        for (int row = 1; row < list->grid->rowCount(); ++row)
            if (list->grid->cells(1, row) == "B002")
                ui::clickCell(*list->grid, 1, row);
    });
    dialog.searchButton()->click();
    ASSERT_TRUE(picked->done);
    EXPECT_EQ(dialog.member(), lee);
    EXPECT_EQ(dialog.member_id()->text(), "B002");

    auto cancelled = onNextModal<TMemberListForm>([](TMemberListForm* list) { list->reject(); });
    dialog.searchButton()->click();
    EXPECT_EQ(dialog.member(), lee) << "a cancelled pick changes nothing";
}

TEST_F(AppointmentDialog, ANewMemberIsEnteredUntilItsNumberIsFreeAndStaysWithACancelledAppointment)
{
    dialogs.info("會員編號已存在");
    dialogs.confirm(false, "會員電郵已存在, 加入嗎?");
    {
        dbCursor<Member> stored(dbCursorForUpdate);
        stored.at(chan);
        stored->email = "chan@example.com";
        stored.update();
        mainDatabase.commit();
    }
    TAppointmentForm dialog;
    ui::showWindow(&dialog);
    int shown = 0;
    std::function<void(TMemberForm*)> fill = [&](TMemberForm* card) {
        ++shown;
        if (shown == 1) {
            card->id()->setText("A001");
            card->findChild<TALEdit*>("chinese")->setText("何美儀");
        } else if (shown == 2) {
            EXPECT_EQ(card->findChild<TALEdit*>("chinese")->text(), "何美儀") << "the entries come back";
            card->id()->setText("C003");
            card->email()->setText("chan@example.com");
        } else {
            card->email()->setText("ho@example.com");
        }
        card->saveActionExecute();
        if (shown < 3)
            onNextModal<TMemberForm>(fill);
    };
    onNextModal<TMemberForm>(fill);
    dialog.insertButton()->click();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(dialog.member_id()->text(), "C003");
    EXPECT_EQ(dialog.member_name()->text(), "何美儀");
    dialog.cancelActionExecute();

    mainDatabase.commit(); // the calling window's next commit
    dbCursor<Member> added;
    dbQuery query;
    query = "id=", "C003";
    ASSERT_EQ(added.select(query), 1);
    EXPECT_EQ(added.currentId(), dialog.member());
    EXPECT_STREQ(added->email, "ho@example.com");

    auto cancelled = onNextModal<TMemberForm>([](TMemberForm* card) { card->cancelActionExecute(); });
    dialog.insertButton()->click();
    EXPECT_EQ(dialog.member_id()->text(), "C003") << "a cancelled card keeps the member";
}

TEST_F(AppointmentDialog, PickedServicesAddTheirCategoriesToTheRemarkOneLineEach)
{
    const auto facial = records::category("面部");
    const auto body = records::category("身體");
    const auto hand = records::category("手部");
    const auto day = records::period("日間");
    records::service(facial, day, "F01");
    records::service(body, day, "B01");
    records::service(hand, day, "H01");
    mainDatabase.commit();
    TAppointmentForm dialog;
    ui::showWindow(&dialog);
    dialog.remark()->setPlainText("剪髮");

    QString picked;
    auto one = onNextModal<TServiceListForm>([&](TServiceListForm* list) {
        EXPECT_FALSE(list->actionPanel->isVisible());
        picked = list->grid->cells(1, 2);
        ui::clickCell(*list->grid, 1, 2);
    });
    ui::pressShortcut(&dialog, QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(one->done);
    EXPECT_EQ(dialog.remark()->toPlainText(), "剪髮\n" + picked);

    QStringList listOrder;
    auto three = onNextModal<TServiceListForm>([&](TServiceListForm* list) {
        // Row 1 is marked as the list opens; Ctrl marks the others, from the bottom up.
        for (int row = 3; row >= 1; --row) {
            listOrder.prepend(list->grid->cells(1, row));
            if (row > 1)
                ui::clickCell(*list->grid, 1, row, Qt::ControlModifier);
        }
        list->selectButtonClick();
    });
    dialog.serviceActionExecute();
    ASSERT_TRUE(three->done);
    EXPECT_EQ(listOrder.size(), 3);
    EXPECT_EQ(dialog.remark()->toPlainText(), "剪髮\n" + picked + "\n" + listOrder.join(u'\n'))
        << "the marked rows from the top down, whatever order they were marked in";
}

} // namespace
