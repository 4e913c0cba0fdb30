#pragma once

#include "data/StaffRecords.h"
#include "data/dbQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <map>
#include <vector>

// The appointment book's bookkeeping: its entries and where an appointment stands in them, the
// employees it has columns for, and the changes its windows make. Nothing here commits.

// The ColWidth type of the day book's employee columns.
inline constexpr int bookWidthType = 15;

// One time slot of a book day.
struct BookSlot {
    QString start; // "HH:MM"
    int dayOffset = 0; // 1 for a slot after midnight: it lies on the day after the book's day
    QString label; // "09:00-09:59"; "00:00*00:59" for a slot after midnight when marked
};

// The entries of the Setting row and their moments on a given book day. A slot starts at its
// "HH:MM" on the book day (the next day after midnight), set as every appointment time is set
// (setTimeOfDay), so that an appointment booked into a slot compares equal to the slot's start.
class BookSlots {
public:
    BookSlots() = default;
    // From fromTime while earlier than toTime, `minute` minutes apart; each label runs from the
    // start to the start plus minute - 1 minutes. With markNextDay the separator of a slot after
    // midnight is "*", else always "-". A length below 1 gives no entries; entries stop at the end of
    // the day after fromTime's day.
    explicit BookSlots(const Setting& setting, bool markNextDay = true);

    int size() const { return int(entries.size()); }
    bool empty() const { return entries.empty(); }
    const BookSlot& operator[](int index) const { return entries[index]; }
    const std::vector<BookSlot>& all() const { return entries; }

    // When slot `index` starts on the book of `day`.
    dbDateTime start(QDate day, int index) const;
    // The slot an appointment at `when` stands in on the book of `day`: the last one whose start
    // is not later than `when`, the first when every slot starts later. There must be entries.
    int slotOf(QDate day, dbDateTime when) const;
    // The moments the book of `day` selects: from its 00:00 to the later of its 23:59:59 and the
    // end of its last slot (on the next day when the entries run past midnight).
    dbDateTime firstMoment(QDate day) const;
    dbDateTime lastMoment(QDate day) const;
    // The book day on which `when` is shown: its own date, or the day before when it falls within
    // that day's entries after midnight.
    QDate bookDayOf(dbDateTime when) const;

private:
    std::vector<BookSlot> entries;
    int minutes = 0;
};

// The Setting row; one with the defaults (09:00 to 20:00, 60 minutes) is inserted when there is
// none.
Setting bookSetting();

// The settings window's texts of a Setting row: the first slot's start, the end ("HH:MM", the hours
// counted on past 24 for an end on the next day, "26:00") and the slot length.
struct SettingTexts {
    QString fromTime;
    QString toTime;
    QString minute;
};
SettingTexts settingTexts(const Setting& setting);
enum class SettingText { fromTime, toTime, minute };
// Reads typed texts into `setting`, both times on today's date (an end past 24:00 on the next
// day). False, the setting unchanged and `wrong` (when given) naming the text, when a time is not
// "HH:MM" (the start below 24:00, the end below 48:00), the end is not after the start, or the
// length is no whole number from 1 that fits its field.
bool readSettingTexts(const SettingTexts& texts, Setting& setting, SettingText* wrong = nullptr);

// An employee with a column in the book.
struct BookEmployee {
    dbReference<Employee> ref;
    QString name;
};
// The employees who take appointments, by number.
std::vector<BookEmployee> bookEmployees();

// What a book cell holds for an appointment: its object identifier, "@" and the member's Chinese
// name, or "非會員" for none. The screen and the printout show the part after the first "@".
QString cellKey(oid_t appointment, const Member* member);
oid_t cellKeyAppointment(const QString& key);
QString cellKeyName(const QString& key);

// The appointments from `from` to `to` (both included), of one employee unless `employee` is
// null, oldest first.
dbQuery bookQuery(dbDateTime from, dbDateTime to, dbReference<Employee> employee = {});

// The search list's condition: with a member number (trimmed) typed, that member's appointments
// of every date, newest first; otherwise those from `from` 00:00 to `to` 23:59:59, of one employee
// unless `employee` is null, oldest first.
dbQuery appointmentSearchQuery(
    QDate from, QDate to, dbReference<Employee> employee, const QString& memberNumber);

// Whether an appointment other than `except` has exactly this time and employee.
bool appointmentTaken(dbDateTime when, dbReference<Employee> employee, dbReference<Appointment> except);

// Gives the appointment another employee and time; false when it is gone.
bool moveAppointment(dbReference<Appointment> appointment, dbReference<Employee> employee, dbDateTime when);

// The stored widths of the book's employee columns by column (1 on); a width below 5 comes back 0
// (hidden).
std::map<int, int> storedBookWidths();
// Replaces the stored widths with those of the employee columns, widths[0] being column 1.
void storeBookWidths(const QList<int>& widths);
