#include "members/Renewal.h"

#include "data/Dates.h"
#include "data/dbCursor.h"
#include "members/PointsRule.h"

dbDateTime renewalDueDate(dbDateTime renewDate)
{
    if (!renewDate.isValid())
        return dbDateTime();
    const QDate last = toDateTime(renewDate).date();
    return makeDbDateTime(last.year() + 1, last.month(), last.day());
}

bool renewalDue(dbDateTime renewDate, dbDateTime now)
{
    const dbDateTime due = renewalDueDate(renewDate);
    return !due.isValid() || todayStart(now).stamp >= due.stamp;
}

void storeRenewal(dbReference<Member> member, bool vip, dbDateTime renewDate, dbDateTime now)
{
    dbCursor<Member> members(dbCursorForUpdate);
    Member* record = members.at(member);
    if (!record)
        return;
    if (!record->vip && vip)
        record->upgradeDate = now;
    record->vip = vip;
    record->renewDate = renewDate;
    members.update();
}
