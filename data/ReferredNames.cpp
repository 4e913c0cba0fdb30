#include "data/ReferredNames.h"

namespace {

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
        const Member* record = memberRecords.at(member);
        if (!record)
            return std::nullopt;
        return MemberNames { QString::fromUtf8(record->id), QString::fromUtf8(record->chinese) };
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
