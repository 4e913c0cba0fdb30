#pragma once

#include "data/dbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The member reports of the reports window.

// The choices of the member report's filter dialog, as typed and ticked.
struct MemberFilter {
    QString month {}; // birth month, blank for any (checked: 0 to 12)
    QString year {}; // birth year, blank for any (checked: 0 to 2200)
    int sex = -1; // -1 any, 0 male, 1 female
    QString sexText {}; // the chosen item, "男" or "女"
    bool validOnly = false; // renewed after the cut-off
    bool vipOnly = false;
    bool joinedInRange = false;
    dbDateTime joinedFrom {}, joinedTo {};
};

// A typed birth month (0 to 12) and year (0 to 2200) of the filter; nothing for any other text.
std::optional<int64_t> typedBirthMonth(const QString& typed);
std::optional<int64_t> typedBirthYear(const QString& typed);

// One year before the day of `toDate`, at 00:00:00; a 29 February becomes 1 March.
dbDateTime validityCutOff(dbDateTime toDate);
// The filter in words for the title line; `toDateText` ends it when only valid members are listed.
QString memberFilterDescription(const MemberFilter& filter, const QString& toDateText);
// The members the filter selects (valid ones by member number, else in stored order): number,
// names, address, birth parts, points left after discount uses, join date.
QList<QStringList> memberReport(const MemberFilter& filter, dbDateTime toDate);

// Brings every member's latest package expiry (1 January 2001 without a later one) and total package
// balance up to date from its own purchases, writing only the members whose figures change. No
// commit. Returns the number of members written.
int64_t refreshMemberPackageSummary();
// The members whose last visit lies outside the range, the earliest visit first (no visit first of
// all), with phone, points, visit, days since the visit as of `today` (its 00:00:00), package expiry
// and balance. Reads the summary that refreshMemberPackageSummary writes.
QList<QStringList> absenceReport(dbDateTime from, dbDateTime to, dbDateTime today);
