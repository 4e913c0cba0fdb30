#include "data/Dates.h"

#include "data/TypedNumbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

int64_t fixedNow = -1;

constexpr int firstYear = 1970;
constexpr int lastYear = 9999;

dbDateTime fromCalendar(struct tm parts)
{
    parts.tm_isdst = -1;
    time_t stamp = mktime(&parts);
    // mktime folds months and days past their end into the year it checks here.
    int year = parts.tm_year + 1900;
    if (stamp < 0 || year < firstYear || year > lastYear)
        return dbDateTime();
    return dbDateTime(int64_t(stamp));
}

struct tm localParts(int64_t stamp)
{
    time_t t = time_t(stamp);
    struct tm parts { };
    localtime_r(&t, &parts);
    return parts;
}

} // namespace

dbDateTime dbDateTime::current()
{
    return dbDateTime(fixedNow >= 0 ? fixedNow : int64_t(time(nullptr)));
}

void setCurrentTimeForTesting(int64_t stamp)
{
    fixedNow = stamp;
}

dbDateTime makeDbDateTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm parts { };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return fromCalendar(parts);
}

QDateTime toDateTime(dbDateTime date)
{
    struct tm p = localParts(date.stamp);
    return QDateTime(QDate(p.tm_year + 1900, p.tm_mon + 1, p.tm_mday), QTime(p.tm_hour, p.tm_min, p.tm_sec));
}

const char* toDateText(dbDateTime date)
{
    static char buffer[64];
    QByteArray text = QLocale::system().toString(toDateTime(date).date(), QLocale::ShortFormat).toUtf8();
    std::strncpy(buffer, text.constData(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

QString ymdText(dbDateTime date)
{
    if (date.stamp == -1)
        return {};
    const struct tm p = localParts(date.stamp);
    // Reports show a date in every row: formatted in one step, not argument by argument.
    char text[32];
    const int length
        = std::snprintf(text, sizeof text, "%d/%02d/%02d", p.tm_year + 1900, p.tm_mon + 1, p.tm_mday);
    return QString::fromLatin1(text, length);
}

QString dateTimeText(const QDateTime& moment)
{
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return date;
    // The long format names the time zone ("t", often in brackets), which a desktop clock leaves out.
    static const QRegularExpression zone(QStringLiteral("\\s*\\[?\\bt+\\b\\]?"));
    const QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return date + QLatin1Char(' ') + locale.toString(moment.time(), format);
}

dbDateTime toDbDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return dbDateTime();
    QDate d = dateTime.date();
    QTime t = dateTime.time();
    return makeDbDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

bool setTimeOfDay(dbDateTime& date, const QString& text)
{
    if (text.size() < 3 || text[2] != ':')
        return false;
    bool hoursOk = false, minutesOk = false;
    int hours = text.left(2).toInt(&hoursOk);
    int minutes = text.mid(3, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return false;
    dbDateTime base = date.stamp == -1 ? dbDateTime::current() : date;
    struct tm parts = localParts(base.stamp);
    parts.tm_hour = hours;
    parts.tm_min = minutes;
    parts.tm_sec = minutes % 10 == 9 ? 59 : 0;
    dbDateTime result = fromCalendar(parts);
    if (!result.isValid())
        return false;
    date = result;
    return true;
}

QString timeOfDayText(dbDateTime date)
{
    if (date.stamp < 0)
        return QStringLiteral("00:00");
    struct tm parts = localParts(date.stamp);
    return QString::asprintf("%02d:%02d", parts.tm_hour, parts.tm_min);
}

std::optional<dbDateTime> momentAt(const QDateTime& day, const QString& startTime)
{
    const std::optional<int> minutes = typedTimeOfDay(startTime);
    if (!minutes)
        return std::nullopt;
    dbDateTime moment = toDbDateTime(day);
    if (!setTimeOfDay(moment, QString::asprintf("%02d:%02d", *minutes / 60, *minutes % 60)))
        return std::nullopt;
    return moment;
}

void ServiceStart::opened(QDate day)
{
    windowDay = day;
    keptDay.reset();
}

void ServiceStart::showStored(QDate day)
{
    windowDay = day;
    keptDay = day;
}

QDateTime ServiceStart::startOf(int minutes, QDate shownDay)
{
    const dbDateTime now = dbDateTime::current();
    const QDateTime begun = toDateTime(dbDateTime(now.stamp - int64_t(minutes) * 60));
    if (shownDay != windowDay)
        keptDay = shownDay;
    QDateTime start = begun;
    if (keptDay) {
        const QDateTime onKeptDay(*keptDay, begun.time());
        if (toDbDateTime(onKeptDay).stamp <= now.stamp)
            start = onKeptDay;
    }
    windowDay = start.date();
    return start;
}
