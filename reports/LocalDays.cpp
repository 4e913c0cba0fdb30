#include "reports/LocalDays.h"

#include <QDate>

std::string localSecondsSql(const std::string& column)
{
    return "unixepoch(" + column + ", 'unixepoch', 'localtime')";
}

int dayOfMonthOfLocalDay(long long localDay)
{
    constexpr qint64 julianDayOf1970 = 2440588;
    return QDate::fromJulianDay(julianDayOf1970 + localDay).day();
}
