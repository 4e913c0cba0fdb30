#include "staff/AppointmentBook.h"

#include "data/ColumnWidths.h"
#include "data/Dates.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

constexpr int minutesPerDay = 24 * 60;

dbDateTime midnight(QDate day)
{
    return toDbDateTime(QDateTime(day, QTime(0, 0)));
}

// `day` with the time of day of an "HH:MM" text, set as appointment times are set.
dbDateTime atTimeOfDay(QDate day, const QString& time)
{
    dbDateTime moment = midnight(day);
    setTimeOfDay(moment, time);
    return moment;
}

QString minutesText(int minutes)
{
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

// The minutes after midnight of an "HH:MM" text whose hours lie below hourLimit.
std::optional<int> typedMinutes(const QString& text, int hourLimit)
{
    static const QRegularExpression form(QStringLiteral("^(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    if (hours >= hourLimit || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

} // namespace

BookSlots::BookSlots(const Setting& setting, bool markNextDay)
    : minutes(setting.minute)
{
    if (minutes < 1 || !setting.fromTime.isValid())
        return;
    const QDate firstDay = toDateTime(setting.fromTime).date();
    const int64_t step = int64_t(minutes) * 60;
    for (dbDateTime at = setting.fromTime; at < setting.toTime; at.stamp += step) {
        const qint64 offset = firstDay.daysTo(toDateTime(at).date());
        if (offset > 1)
            break;
        const QString start = timeOfDayText(at);
        const QString separator = offset > 0 && markNextDay ? QStringLiteral("*") : QStringLiteral("-");
        entries.push_back(
            { start, int(offset), start + separator + timeOfDayText(dbDateTime(at.stamp + step - 60)) });
    }
}

dbDateTime BookSlots::start(QDate day, int index) const
{
    const BookSlot& slot = entries[index];
    return atTimeOfDay(day.addDays(slot.dayOffset), slot.start);
}

int BookSlots::slotOf(QDate day, dbDateTime when) const
{
    int found = 0;
    for (int index = 1; index < size() && start(day, index) <= when; ++index)
        found = index;
    return found;
}

dbDateTime BookSlots::firstMoment(QDate day) const
{
    return midnight(day);
}

dbDateTime BookSlots::lastMoment(QDate day) const
{
    const dbDateTime dayEnd = atTimeOfDay(day, QStringLiteral("23:59"));
    if (entries.empty())
        return dayEnd;
    const dbDateTime lastSlotEnd(start(day, size() - 1).stamp + int64_t(minutes) * 60 - 1);
    return std::max(dayEnd, lastSlotEnd);
}

QDate BookSlots::bookDayOf(dbDateTime when) const
{
    const QDate day = toDateTime(when).date();
    if (entries.empty() || entries.back().dayOffset == 0)
        return day;
    const QDate dayBefore = day.addDays(-1);
    return when <= lastMoment(dayBefore) ? dayBefore : day;
}

Setting bookSetting()
{
    dbCursor<Setting> row;
    return *selectSingleRow(row);
}

SettingTexts settingTexts(const Setting& setting)
{
    const QDateTime from = toDateTime(setting.fromTime);
    const QDateTime to = toDateTime(setting.toTime);
    const int toMinutes
        = int(from.date().daysTo(to.date())) * minutesPerDay + to.time().hour() * 60 + to.time().minute();
    return { timeOfDayText(setting.fromTime), minutesText(toMinutes), QString::number(setting.minute) };
}

bool readSettingTexts(const SettingTexts& texts, Setting& setting, SettingText* wrong)
{
    const std::optional<int> from = typedMinutes(texts.fromTime, 24);
    const std::optional<int> to = typedMinutes(texts.toTime, 48);
    const std::optional<int64_t> minute = typedInteger(texts.minute, 1, int4Highest);
    auto refuse = [wrong](SettingText text) {
        if (wrong)
            *wrong = text;
        return false;
    };
    if (!from)
        return refuse(SettingText::fromTime);
    if (!to || *to <= *from)
        return refuse(SettingText::toTime);
    if (!minute)
        return refuse(SettingText::minute);
    const QDate today = toDateTime(dbDateTime::current()).date();
    setting.fromTime = atTimeOfDay(today, minutesText(*from));
    setting.toTime = atTimeOfDay(today.addDays(*to / minutesPerDay), minutesText(*to % minutesPerDay));
    setting.minute = int4(*minute);
    return true;
}

std::vector<BookEmployee> bookEmployees()
{
    std::vector<BookEmployee> employees;
    dbCursor<Employee> cursor;
    if (cursor.select("appointment<>0 order by id") > 0) {
        do
            employees.push_back({ cursor.currentId(), QString::fromUtf8(cursor->name) });
        while (cursor.gotoNext());
    }
    return employees;
}

QString cellKey(oid_t appointment, const Member* member)
{
    return QString::number(appointment) + u'@'
        + (member ? QString::fromUtf8(member->chinese) : QStringLiteral("非會員"));
}

oid_t cellKeyAppointment(const QString& key)
{
    return key.section(u'@', 0, 0).toLongLong();
}

QString cellKeyName(const QString& key)
{
    const qsizetype at = key.indexOf(u'@');
    return at < 0 ? key : key.mid(at + 1);
}

dbQuery bookQuery(dbDateTime from, dbDateTime to, dbReference<Employee> employee)
{
    dbQuery query;
    query = "transDate>=", from, "and transDate<=", to;
    if (!employee.isNull())
        query.append("and employee=").bind(employee.getOid());
    query.append("order by transDate, _oid");
    return query;
}

dbQuery appointmentSearchQuery(
    QDate from, QDate to, dbReference<Employee> employee, const QString& memberNumber)
{
    dbQuery query;
    if (const QString number = memberNumber.trimmed(); !number.isEmpty()) {
        dbQuery numbered;
        numbered = "id=", number;
        query.through("member", "Member", numbered).append("order by transDate desc, _oid desc");
        return query;
    }
    return bookQuery(midnight(from), atTimeOfDay(to, QStringLiteral("23:59")), employee);
}

bool appointmentTaken(dbDateTime when, dbReference<Employee> employee, dbReference<Appointment> except)
{
    dbQuery query;
    query = "transDate=", when, "and employee=", employee, "and _oid<>", except;
    return recordExists<Appointment>(query);
}

bool moveAppointment(dbReference<Appointment> appointment, dbReference<Employee> employee, dbDateTime when)
{
    dbCursor<Appointment> record(dbCursorForUpdate);
    if (!record.at(appointment))
        return false;
    record->employee = employee;
    record->transDate = when;
    record.update();
    return true;
}

std::map<int, int> storedBookWidths()
{
    std::map<int, int> widths = storedColumnWidths(bookWidthType);
    for (auto& [column, width] : widths)
        if (width < 5)
            width = 0;
    return widths;
}

void storeBookWidths(const QList<int>& widths)
{
    dbCursor<ColWidth> stored(dbCursorForUpdate);
    dbQuery query;
    query = "type=", bookWidthType;
    if (stored.select(query) > 0)
        stored.removeAllSelected();
    // The column number is a one-byte field.
    const int columns = std::min(int(widths.size()), 127);
    for (int column = 1; column <= columns; ++column) {
        ColWidth row;
        row.type = int1(bookWidthType);
        row.col = int1(column);
        row.width = int2(widths[column - 1]);
        insert(row);
    }
}
