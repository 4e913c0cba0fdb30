#include "reports/TimeUsage.h"

#include "data/KesraDatabase.h"
#include "reports/LocalDays.h"

#include <algorithm>

namespace {

constexpr int openingMinute = firstOpeningHour * 60;
constexpr int lastHourMinute = (firstOpeningHour + openingHourCount - 1) * 60;

// The local time and minutes of the package uses or single sales of the range.
void appendServices(
    dbQuery& q, const char* table, dbDateTime from, dbDateTime to, dbReference<ServiceCategory> category)
{
    const std::string head = "SELECT " + localSecondsSql("transDate") + " AS local, minute FROM " + table
        + " WHERE transDate BETWEEN";
    q.append(head.c_str());
    q, from, "AND", to, "AND minute > 0";
    // The range is read through the date index: a month of the range is far fewer rows than a
    // category's services over the years, which the service index would read ("+" keeps it unused).
    if (!category.isNull())
        q.through("AND +service", "Service", dbQuery("category=").bind(category.getOid()));
}

} // namespace

OpeningHourShares hoursPerOpeningHour(int startMinute, int minutes)
{
    OpeningHourShares hours {};
    const int start = std::clamp(startMinute, openingMinute, lastHourMinute);
    const int end = start + std::max(minutes, 0);
    for (int c = 0; c < openingHourCount; ++c) {
        const int hourStart = openingMinute + 60 * c;
        const int hourEnd = c == openingHourCount - 1 ? std::max(end, hourStart) : hourStart + 60;
        hours[c] = std::max(0, std::min(end, hourEnd) - std::max(start, hourStart)) / 60.0;
    }
    return hours;
}

ServiceHourTable serviceHoursByDay(dbDateTime from, dbDateTime to, dbReference<ServiceCategory> category)
{
    // Grouped by local day, start (clamped to 10:00 and to the last hour, where every later start
    // counts alike) and minutes, each local time computed once.
    const std::string head = "SELECT local / 86400 AS day, max(" + std::to_string(openingMinute) + ", min("
        + std::to_string(lastHourMinute) + ", local % 86400 / 60)) AS start, minute, count(*) FROM (";
    dbQuery q(head.c_str());
    appendServices(q, "PackageUse", from, to, category);
    q.append("UNION ALL");
    appendServices(q, "Sale", from, to, category);
    q.append(") GROUP BY day, start, minute");

    ServiceHourTable table {};
    for (const dbRow& row : mainDatabase.selectRows(q)) {
        OpeningHourShares& day = table[dayOfMonthOfLocalDay(row.integer(0)) - 1];
        const OpeningHourShares hours = hoursPerOpeningHour(int(row.integer(1)), int(row.integer(2)));
        const double count = double(row.integer(3));
        for (int c = 0; c < openingHourCount; ++c)
            day[c] += hours[c] * count;
    }
    return table;
}
