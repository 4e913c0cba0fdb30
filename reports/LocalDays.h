#pragma once

// Reports group by local calendar day in SQL: a stamp column turned into local seconds (the same
// local time the date helpers use) gives the local day (/ 86400) and the time of day (% 86400) from
// one conversion per record.

#include <string>

// SQL of the local time of stamp `column` as seconds since 1970-01-01 00:00 local time.
std::string localSecondsSql(const std::string& column);
// The day of the month of a count of local days since 1970-01-01.
int dayOfMonthOfLocalDay(long long localDay);
