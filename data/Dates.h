#pragma once

#include "data/dbTypes.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Dates convert through local calendar time. A calendar time converts to a stamp when its year lies
// from 1970 to 9999; outside that range it converts to -1, the same value as "no date".

// The local date and time of a stamp (milliseconds 0). The stamp must designate a date.
QDateTime toDateTime(dbDateTime date);
// The date of the stamp in the short date format of the user's locale. The text lies in one
// shared buffer, overwritten by the next call.
const char* toDateText(dbDateTime date);
// The stamp's local date as year/month/day, month and day in two digits (2017/03/01), as report
// cells show dates; empty for no date.
QString ymdText(dbDateTime date);
// A moment as receipts show it: the locale's short date, a space and its long time format without
// the time zone; the date alone when the time is exactly midnight.
QString dateTimeText(const QDateTime& moment);
// The stamp of a local date and time (milliseconds dropped).
dbDateTime toDbDateTime(const QDateTime& dateTime);
// The stamp of local calendar parts (month 1-12); -1 outside the accepted years.
dbDateTime makeDbDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Sets the time of day of `date` from an "HH:MM" text (hours 0-23, minutes 0-59); a minute ending
// in 9 gets second 59. False, with the date unchanged, when the text is malformed.
bool setTimeOfDay(dbDateTime& date, const QString& text);
// "HH:MM" of the stamp's local time; "00:00" for no date.
QString timeOfDayText(dbDateTime date);

// The moment a window's date box and start time box show: the day of `day` at the time typed in
// `startTime` ("H:MM" or "HH:MM", seconds as setTimeOfDay gives them); nothing when the text is no
// time of day.
std::optional<dbDateTime> momentAt(const QDateTime& day, const QString& startTime);

// The start of a service that ends now and lasted a number of minutes, as a window shows it in its
// date picker and start time. A start never lies after now: a new record starts the minutes before
// now on the calendar, the day before for a service begun before midnight. A stored record keeps its
// day, and so does a day the user picked in the date box: only the time of day follows the minutes,
// unless that time on the kept day is still to come (today picked, or a record of the same night
// edited, just after midnight), when the start too is now less the minutes on the calendar.
class ServiceStart {
public:
    // The window opened with `day` in its date box.
    void opened(QDate day);
    // The window shows a stored record begun on `day`.
    void showStored(QDate day);
    // The start moment of a service of `minutes` ending now; `shownDay` is the day the window's date
    // box shows.
    QDateTime startOf(int minutes, QDate shownDay);

private:
    // The day the window itself last put in its date box: any other day there was picked by the user.
    QDate windowDay;
    // The stored record's day or the day the user picked last; none for a new record while no day
    // was picked.
    std::optional<QDate> keptDay;
};

// The program's clock for dbDateTime::current(): a fixed stamp in tests, -1 for the real clock.
void setCurrentTimeForTesting(int64_t stamp);
