#pragma once

#include "data/Records.h"

#include <QString>
#include <QStringList>
#include <optional>

// The members' bookkeeping: deleting, numbering and importing members, and their ages.
// Nothing here commits.

// Deletes the member together with the member's appointments. Refused, with nothing changed, when
// other records point to the member: returns the message of the first of discount uses, sales,
// product sales, package uses, package purchases and beauty-good uses that the member has;
// empty when deleted.
QString deleteMember(dbReference<Member> member);

// The next member number of a series: `prefix` (one character) + running number + "/" + the
// year's last two digits. It is the greatest running number of the year's numbers of the series
// plus one, at least three digits ("A042/17"); running numbers that are not decimal are passed
// over; "A001/17" when there is none.
QString proposeMemberNumber(const QString& prefix, int year);

// 00:00 on the first day of the month after the one of `date`: a new member's renewal date.
dbDateTime firstOfNextMonth(dbDateTime date);

// The record every row of a member import starts from: the record's defaults, with the apply and
// upgrade dates `start` and the renewal date the first of the next month.
Member importedMemberDefaults(dbDateTime start);
// Inserts a member from the cells of one sheet row on `member` (importedMemberDefaults): number,
// English name, Chinese name, HKID, sex ("男" male, else female), e-mail, address lines 1-3, home,
// office and mobile telephone. A number already taken inserts nothing and returns the refusal.
QString importMemberRow(const QStringList& cells, Member member);

// Whether the parts of a typed birth date form a date; a missing day or month counts as 1 and a
// missing year as a leap year, so 29 February is a birth date without a year.
bool isValidBirthDate(std::optional<int> day, std::optional<int> month, std::optional<int> year);
// The age in whole years at `now` of someone born on that day (a day or month 0 counts as 1):
// the days since the birth divided by 365.25. Nothing for a date that does not exist.
std::optional<int> ageAt(int year, int month, int day, dbDateTime now);

// Whether a member has exactly this number, or this e-mail address.
bool memberNumberExists(const QString& id);
bool memberEmailExists(const QString& email);

// The refusal of a member number typed into a window that no member has: "找不到會員編號 '" +
// number + "'"; empty for an empty number or one that a member has.
QString unknownMemberRefusal(const QString& number);
