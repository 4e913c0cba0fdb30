#pragma once

#include "data/MemberRecords.h"
#include "data/dbQuery.h"

#include <QString>

// The discounts a member may be granted at `now`: started (no start date, or a start before now)
// and not ended (no end date, or an end after now). Both comparisons are strict, so a discount is
// not valid at the very second its end date names.
dbQuery validDiscountsAt(dbDateTime now);

// Removes a discount that nothing names. A discount that a discount use, package purchase, single
// sale or product sale names stays, and the refusal to show is returned; an empty text means
// removed. Does not commit.
QString deleteDiscount(dbReference<Discount> discount);

// The price after the discount: its set price fixedPrice when above 0, else (price - fixed) x
// (100 - ratio) x 0.01, which may fall below 0.
double discountedPrice(const Discount& discount, double price);
