#pragma once

#include "data/SalesRecords.h"
#include "sales/PaymentMethods.h"

#include <QList>
#include <array>
#include <vector>

// The money taken per day of the month and payment method: package purchases, product sales not
// paid from a package and single sales.
struct DailyTakings {
    QList<PaymentChoice> methods; // one column each, in the table's stored order
    std::array<std::vector<double>, 31> byMethod; // [day of the month - 1][position in methods]
    // Every taking of the day, also those whose payment method is none or no longer stored.
    std::array<double, 31> total {};
};

// The takings with `transDate` from `from` to `to`, both included; days of different months add
// into one row.
DailyTakings dailyTakings(dbDateTime from, dbDateTime to);

// The month of `day` as the reports window opens the book on it: its first day at 00:00:00 to its
// last second (one second before the first of the next month, December running into January).
struct MonthRange {
    dbDateTime from, to;
};
MonthRange monthOf(dbDateTime day);
