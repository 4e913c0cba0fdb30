#include "data/ReferredNames.h"

#include "data/dbTableStatements.h"

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

// What `read` gives for `oid`, read on the first call only.
template <class Value, class Read> Value cached(QHash<oid_t, Value>& cache, oid_t oid, Read read)
{
    auto found = cache.find(oid);
    if (found == cache.end())
        found = cache.insert(oid, read());
    return *found;
}

// The name `name` gives for the record `ref` refers to, read once; empty without one.
template <class T, class Name> QString cachedName(QHash<oid_t, QString>& cache, dbReference<T> ref, Name name)
{
    if (ref.isNull())
        return {};
    return cached(cache, ref.getOid(), [ref, name] {
        dbCursor<T> cursor;
        const T* record = cursor.at(ref);
        return record ? name(*record) : QString();
    });
}

} // namespace

std::optional<ReferredNames::MemberNames> ReferredNames::member(dbReference<Member> member)
{
    if (member.isNull())
        return std::nullopt;
    return cached(members, member.getOid(), [&]() -> std::optional<MemberNames> {
        // The two texts shown, not the whole member: most rows of a listing have a member of their own.
        dbDatabase& db = dbCurrentDatabase();
        sqlite3_stmt* names = db.statement("SELECT id, chinese FROM Member WHERE _oid=?");
        const dbStatementUse use(names);
        sqlite3_bind_int64(names, 1, member.getOid());
        if (!db.step(names))
            return std::nullopt;
        return MemberNames { columnText(names, 0), columnText(names, 1) };
    });
}

QString ReferredNames::memberNumber(dbReference<Member> member)
{
    const std::optional<MemberNames> names = this->member(member);
    return names ? names->number : QString();
}

QString ReferredNames::serviceCategory(dbReference<Service> service)
{
    if (service.isNull())
        return QStringLiteral("任何服務");
    return cachedName(categories, service, [](const Service& s) {
        dbCursor<ServiceCategory> category;
        const ServiceCategory* named = category.at(s.category);
        return named ? QString::fromUtf8(named->name) : QString();
    });
}

QString ReferredNames::employee(dbReference<Employee> employee)
{
    return cachedName(employees, employee, [](const Employee& e) { return QString::fromUtf8(e.name); });
}

QString ReferredNames::discountOfUse(dbReference<DiscountUse> use)
{
    const DiscountUse* record = use.isNull() ? nullptr : useRecords.at(use);
    if (!record)
        return {};
    return cachedName(
        discounts, record->discount, [](const Discount& d) { return QString::fromUtf8(d.name); });
}

QString ReferredNames::paymentMethod(dbReference<Payment> payment)
{
    return cachedName(payments, payment, [](const Payment& p) { return QString::fromUtf8(p.method); });
}
