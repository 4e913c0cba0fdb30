#pragma once

#include "data/MemberRecords.h"

#include <array>

// How busy the salon was by hour: the hours of service given in each opening hour (10-11 to 21-22)
// of each day of the month, from package uses and single sales.

constexpr int openingHourCount = 12;
constexpr int firstOpeningHour = 10;
using OpeningHourShares = std::array<double, openingHourCount>;
// [day of the month - 1][opening hour - 10]: days of different months add into one row.
using ServiceHourTable = std::array<OpeningHourShares, 31>;

// The hours that a service starting at local minute `startMinute` of its day (hour × 60 + minute)
// and lasting `minutes` gives to each opening hour: a start before 10:00 counts from 10:00, and
// everything from 21:00 on, past midnight included, falls into the last hour 21-22.
OpeningHourShares hoursPerOpeningHour(int startMinute, int minutes);

// The hours of every package use and single sale with a positive `minute` (read as minutes, also
// the small counts of services counted by the visit) and `transDate` from `from` to `to`, both
// included; with a category, only those whose service is of that category.
ServiceHourTable serviceHoursByDay(
    dbDateTime from, dbDateTime to, dbReference<ServiceCategory> category = dbReference<ServiceCategory>());
