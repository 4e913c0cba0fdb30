#pragma once

#include "data/KesraBuffer.h"
#include "staff/AppointmentBook.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class TALEdit;
class TDatePicker;
class TXiButton;
namespace Ui {
class TAppointmentForm;
}

// One appointment: its date, its slot time ("時間:", the book's slot starts), its employee (those
// who take appointments), its member by number (Enter looks the number up; blank makes a
// non-member; "尋找" picks one from the member list, "新增" enters a new one) and a remark, to which
// "服務 F5" adds the categories of the services picked, one line each. The dialog writes no
// appointment (a member entered through "新增" it inserts at once, uncommitted): "儲存 F4" closes with mrOk
// once an employee is chosen, "取消 Esc" with mrCancel and "刪除" (shown for a stored appointment) with
// mrAbort; the caller reads the values back with readAppointment and writes the record before it
// destroys the dialog (the remark lives in the dialog's string arena).
//
// A new appointment: setSlots, then the date, the time and the employee by list position
// (transDate(), transTime(), employee()), exec. A stored one: showDeleteButton, setSlots,
// showAppointment, exec as often as the caller refuses the values. bookAppointment and
// changeAppointment run both protocols for the book's windows.
class TAppointmentForm : public QDialog {
    Q_OBJECT

public:
    explicit TAppointmentForm(QWidget* owner = nullptr);
    ~TAppointmentForm() override;

    TDatePicker* transDate() const;
    QComboBox* transTime() const;
    QComboBox* employee() const;
    TALEdit* member_id() const;
    TALEdit* member_name() const;
    QPlainTextEdit* remark() const;
    TXiButton* deleteButton() const;
    TXiButton* searchButton() const;
    TXiButton* insertButton() const;

    // The slot times offered, in slot order; a slot after midnight puts its appointment on the day
    // after the date chosen.
    void setSlots(const BookSlots& bookSlots);
    void showDeleteButton();
    // The member of the appointment, null for a non-member: its number and its Chinese name (the
    // English one when that is blank), or "非會員". On screen the focus then goes to the remark.
    void setMember(dbReference<Member> member);
    dbReference<Member> member() const { return memberRef; }

    // Shows a stored appointment: its employee (none chosen when it no longer takes
    // appointments), its member, the slot whose start is its time (else the first slot) with the
    // date of that slot's book day, and its remark.
    void showAppointment(const Appointment& appointment);
    // Copies the dialog into the record: the member, the chosen date at the chosen slot's start
    // (the date's own time of day when no slot is chosen), the chosen employee, the remark.
    void readAppointment(Appointment& appointment);

    // A new appointment of `day` in slot `slot` for `employee` (none chosen when it takes no
    // appointments), booked through the dialog and inserted; true when inserted.
    static bool bookAppointment(
        QWidget* owner, const BookSlots& bookSlots, QDate day, int slot, dbReference<Employee> employee);
    // Changes a stored appointment through the dialog until it is cancelled or its new time and
    // employee are free ("員工在這時間已有預約, 不能更改." and the dialog again otherwise); the
    // dialog's delete runs deleteAppointment. True when the appointment was written or removed, and
    // when it was found removed already (appointmentGone), so that the book refills.
    static bool changeAppointment(
        QWidget* owner, const BookSlots& bookSlots, dbReference<Appointment> appointment);
    // Removes the appointment after "刪除這個預約資料嗎?"; true when removed.
    static bool deleteAppointment(QWidget* owner, dbReference<Appointment> appointment);
    // Tells the user that the appointment of a cell no longer exists.
    static void appointmentGone(QWidget* owner);

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void deleteButtonClick();
    // Picks the member from the member list.
    void searchButtonClick();
    // Enters a new member through the member card until it is stored or cancelled; the member is
    // inserted and goes with the caller's next commit, even when the appointment is cancelled.
    void insertButtonClick();
    // Adds the category of each service picked from the service list to the remark, one line
    // each, from the top row down.
    void serviceActionExecute();

private:
    // Chooses `employee` in the list; none when it is not there.
    void chooseEmployee(dbReference<Employee> employee);
    void memberIdKeyPress(QChar& key);
    void focusRemark();

    std::unique_ptr<Ui::TAppointmentForm> ui;
    KesraBuffer buffer;
    std::vector<BookEmployee> employees;
    BookSlots bookSlots;
    dbReference<Member> memberRef;
};
