#pragma once

// Reports group by local calendar day in SQL: localDaySql turns a stamp column into the number of
// local days since 1970-01-01, the same local time the date helpers use, so that one conversion per
// record serves both the day and the time of day.

#include <string>

// SQL of the local time of stamp `column` as seconds since 1970-01-01 00:00 local time.
std::string localSecondsSql(const std::string& column);
// The day of the month of a count of local days since 1970-01-01.
int dayOfMonthOfLocalDay(long long localDay);
