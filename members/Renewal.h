#pragma once

#include "data/MemberRecords.h"

// A membership runs for a year from its renewal date (Member.renewDate).

// When the membership falls due: 00:00 on the day and month of `renewDate` in the year after it
// (a 29 February gives 1 March). A member without a renewal date has none: no date.
dbDateTime renewalDueDate(dbDateTime renewDate);

// Whether the membership has fallen due: today 00:00 (of `now`) is not earlier than the due date.
// Without a renewal date the member has never renewed and is due.
bool renewalDue(dbDateTime renewDate, dbDateTime now);

// Stores a renewal: the member's vip becomes `vip`, its upgradeDate becomes `now` when it was not
// VIP before and is now, its renewDate becomes `renewDate`; the member is updated (no commit).
// A member that no longer exists changes nothing.
void storeRenewal(dbReference<Member> member, bool vip, dbDateTime renewDate, dbDateTime now);
