#pragma once

#include "data/MemberRecords.h"

#include <QString>
#include <functional>

// The points a member's discount uses have cost: the sum of Discount.markUse over the member's
// DiscountUse records that name a discount (a use without one costs nothing). The member's points
// left are Member.mark minus this sum; every window and report that shows the points left or the
// points used takes the sum from here.
double memberMarkUse(dbReference<Member> member);

// Whether the member already has a use of the discount; a discount that may be used once only is
// refused then. Every use counts, also the one being edited.
bool memberHasUsedDiscount(dbReference<Member> member, dbReference<Discount> discount);

// Answers one question of deleteDiscountUse: true to go on.
using DeleteQuestion = std::function<bool(const QString& question)>;

// Deletes a discount use after unlinking the records made with it. For the first package purchase,
// single sale and product sale that points to the use, in that order, it asks `ask`
// "這記錄是 '購買套票' 的優惠, 刪除嗎?" ('單次消費', '銷售貨品'). Every question is asked before
// anything is written: a No leaves the use and every link as they were and returns false. Else
// the links are cleared (each record keeps its price and its discount; balances, points and stock
// stay as they are), the use is removed and the result is true. Does not commit.
bool deleteDiscountUse(dbReference<DiscountUse> use, const DeleteQuestion& ask);

// The discount that the discount use grants; null for none.
dbReference<Discount> discountOfUse(dbReference<DiscountUse> use);

// The discount use of a record that is filled again: the use `old` it named is removed; with a
// discount a new use {member, transDate, "", discount} is inserted and returned, without one the
// result is none. Does not commit.
dbReference<DiscountUse> replacedDiscountUse(dbReference<DiscountUse> old, dbReference<Member> member,
    dbReference<Discount> discount, dbDateTime transDate);
