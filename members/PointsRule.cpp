#include "members/PointsRule.h"

#include "data/Dates.h"
#include "data/dbCursor.h"
#include "packages/DiscountUses.h"

#include <QDateTime>

namespace {

constexpr int64_t secondsPerDay = 86400;

// The points of the member's earning records whose transDate satisfies `dateCondition`, summed by
// the engine in double precision. Each sum reads the member's records through the member's index:
// the test for "not paid from a package" (+packageBuy=0) is kept out of the index search, since
// nearly every product sale holds 0 there and its index would read them all.
double earningPoints(dbReference<Member> member, const dbQuery& dateCondition)
{
    auto sum = [&](const char* select, const char* earning) {
        dbQuery query;
        query = select, member, earning;
        query.append(dateCondition);
        return dbCurrentDatabase().selectRow(query).real(0);
    };
    return sum("SELECT total(markRate*price) FROM PackageBuy WHERE member=", "and isShare=0 and")
        + sum("SELECT total(markRate*price) FROM Sale WHERE member=", "and")
        + sum("SELECT total(markRate*price) FROM ProductSale WHERE member=", "and +packageBuy=0 and");
}

template <class R> void applyPoints(const R& record, int sign)
{
    if (!earnsPoints(record))
        return;
    dbCursor<Member> members(dbCursorForUpdate);
    Member* member = members.at(record.member);
    if (!member)
        return;
    if (sign > 0)
        earnPoints(*member, record.markRate, record.price);
    else
        reversePoints(*member, record.markRate, record.price);
    members.update();
}

} // namespace

double pointsOf(int rate, double amount)
{
    return double(int1(rate)) * amount;
}

void earnPoints(Member& member, int rate, double amount)
{
    const double points = pointsOf(rate, amount);
    member.mark += points;
    member.halfYearMark += points;
}

void reversePoints(Member& member, int rate, double amount)
{
    const double points = pointsOf(rate, amount);
    member.mark -= points;
    member.halfYearMark -= points;
}

bool earnsPoints(const PackageBuy& purchase)
{
    return !purchase.member.isNull() && !purchase.isShare;
}

bool earnsPoints(const Sale& sale)
{
    return !sale.member.isNull();
}

bool earnsPoints(const ProductSale& sale)
{
    return !sale.member.isNull() && sale.packageBuy.isNull();
}

void earnRecordPoints(const PackageBuy& purchase)
{
    applyPoints(purchase, 1);
}

void earnRecordPoints(const Sale& sale)
{
    applyPoints(sale, 1);
}

void earnRecordPoints(const ProductSale& sale)
{
    applyPoints(sale, 1);
}

void reverseRecordPoints(const PackageBuy& purchase)
{
    applyPoints(purchase, -1);
}

void reverseRecordPoints(const Sale& sale)
{
    applyPoints(sale, -1);
}

void reverseRecordPoints(const ProductSale& sale)
{
    applyPoints(sale, -1);
}

dbDateTime todayStart(dbDateTime now)
{
    const QDate today = toDateTime(now).date();
    return makeDbDateTime(today.year(), today.month(), today.day());
}

dbDateTime yearStart(dbDateTime now)
{
    const QDate today = toDateTime(now).date();
    dbDateTime start = makeDbDateTime(today.year() - 1, today.month(), today.day());
    start.stamp += secondsPerDay;
    return start;
}

dbDateTime halfYearStart(dbDateTime now)
{
    const QDate start = toDateTime(yearStart(now)).date();
    if (start.month() <= 6)
        return makeDbDateTime(start.year(), start.month() + 6, start.day());
    return makeDbDateTime(start.year() + 1, start.month() - 6, start.day());
}

double halfYearPoints(dbReference<Member> member, dbDateTime now)
{
    dbQuery after;
    after = "transDate>", halfYearStart(now);
    return earningPoints(member, after);
}

void recomputeHalfYearMark(dbReference<Member> member, dbDateTime now)
{
    const double points = halfYearPoints(member, now);
    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* record = members.at(member)) {
        record->halfYearMark = points;
        members.update();
    }
}

double oneYearPoints(dbReference<Member> member, dbDateTime now)
{
    dbQuery within;
    within = "transDate>=", yearStart(now), "and transDate<=", todayStart(now);
    return earningPoints(member, within);
}

double pointsLeft(dbReference<Member> member)
{
    dbCursor<Member> members;
    const Member* record = members.at(member);
    return record ? record->mark - memberMarkUse(member) : 0;
}
