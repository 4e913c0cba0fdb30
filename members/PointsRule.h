#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"

// Members earn points ("值分") on what they pay: rate x amount, added to Member.mark and
// Member.halfYearMark. The earning records are an unshared package purchase, a single sale and a
// product sale not paid from a package; nothing else earns or costs points (a discount use only
// lowers the points left). Nothing here commits: the caller updates what it opened and commits.

// The points of an amount at a rate: the signed rate times the amount, in double precision.
double pointsOf(int rate, double amount);

// Adds the points of the amount at the rate to the member's mark and halfYearMark (no update).
void earnPoints(Member& member, int rate, double amount);
// Takes the points of the amount at the rate off the member's mark and halfYearMark (no update);
// either may fall below zero.
void reversePoints(Member& member, int rate, double amount);

// Whether the record earns points for a member: it has a member and is not shared (purchase), not
// paid from a package (product sale).
bool earnsPoints(const PackageBuy& purchase);
bool earnsPoints(const Sale& sale);
bool earnsPoints(const ProductSale& sale);

// When the record earns points: its member gets the points of its price at its markRate, and is
// updated. A record that earns nothing, or whose member is gone, changes nothing.
void earnRecordPoints(const PackageBuy& purchase);
void earnRecordPoints(const Sale& sale);
void earnRecordPoints(const ProductSale& sale);
// The reverse: the member loses the points of the record's price at its markRate, and is updated.
void reverseRecordPoints(const PackageBuy& purchase);
void reverseRecordPoints(const Sale& sale);
void reverseRecordPoints(const ProductSale& sale);

// Today 00:00 local time, for the moment `now`.
dbDateTime todayStart(dbDateTime now);
// The first day of the member year that ends today: one year before today, plus one day, 00:00.
// A day past the end of its month rolls into the next month (29 February 2024 gives 2 March 2023).
dbDateTime yearStart(dbDateTime now);
// Six months after the year start, at 00:00, rolled like yearStart (31 February gives 2 March).
dbDateTime halfYearStart(dbDateTime now);

// The points of the member's earning records whose transDate is strictly later than halfYearStart.
double halfYearPoints(dbReference<Member> member, dbDateTime now);
// Stores halfYearPoints into the member's halfYearMark and updates the member (no commit).
void recomputeHalfYearMark(dbReference<Member> member, dbDateTime now);
// The points of the member's earning records from yearStart to todayStart, both included.
double oneYearPoints(dbReference<Member> member, dbDateTime now);
// The member's mark minus what the member's discount uses cost (memberMarkUse); may be negative.
// 0 for a member that does not exist.
double pointsLeft(dbReference<Member> member);
