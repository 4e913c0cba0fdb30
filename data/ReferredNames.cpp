#include "data/ReferredNames.h"

#include "data/dbTableStatements.h"

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

// Runs `sql`, which reads the texts of one row for the object identifier `oid` (its one parameter),
// and hands the statement at that row to `read`; `none` when there is no such row. Only the texts
// shown are read, not whole records: most rows of a listing refer to records of their own.
template <class Value, class Read> Value readRow(const char* sql, oid_t oid, Value none, Read read)
{
    dbDatabase& db = dbCurrentDatabase();
    sqlite3_stmt* stmt = db.statement(sql);
    const dbStatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, oid);
    return db.step(stmt) ? read(stmt) : none;
}

// The text of the one column `sql` reads for the record `oid`; empty when it reads no row.
QString textOf(const char* sql, oid_t oid)
{
    return readRow(sql, oid, QString(), [](sqlite3_stmt* stmt) { return columnText(stmt, 0); });
}

// What `read` gives for `oid`, read on the first call only.
template <class Value, class Read> Value cached(QHash<oid_t, Value>& cache, oid_t oid, Read read)
{
    auto found = cache.find(oid);
    if (found == cache.end())
        found = cache.insert(oid, read());
    return *found;
}

// The text `sql` reads for the record `ref` refers to, read once; empty without one.
template <class T> QString cachedText(QHash<oid_t, QString>& cache, dbReference<T> ref, const char* sql)
{
    if (ref.isNull())
        return {};
    return cached(cache, ref.getOid(), [&] { return textOf(sql, ref.getOid()); });
}

} // namespace

std::optional<ReferredNames::MemberNames> ReferredNames::member(dbReference<Member> member)
{
    if (member.isNull())
        return std::nullopt;
    return cached(members, member.getOid(), [&] {
        return readRow("SELECT id, chinese FROM Member WHERE _oid=?", member.getOid(),
            std::optional<MemberNames>(), [](sqlite3_stmt* stmt) {
                return std::optional<MemberNames>({ columnText(stmt, 0), columnText(stmt, 1) });
            });
    });
}

QString ReferredNames::memberNumber(dbReference<Member> member)
{
    const std::optional<MemberNames> names = this->member(member);
    return names ? names->number : QString();
}

QString serviceCategoryText(dbReference<Service> service, const std::optional<QString>& name)
{
    return service.isNull() ? QStringLiteral("任何服務") : name.value_or(QString());
}

QString ReferredNames::serviceCategory(dbReference<Service> service)
{
    if (service.isNull())
        return serviceCategoryText(service, std::nullopt);
    return cachedText(categories, service,
        "SELECT c.name FROM Service s LEFT JOIN ServiceCategory c ON c._oid=s.category WHERE s._oid=?");
}

QString ReferredNames::employee(dbReference<Employee> employee)
{
    return cachedText(employees, employee, "SELECT name FROM Employee WHERE _oid=?");
}

QString ReferredNames::discountOfUse(dbReference<DiscountUse> use)
{
    if (use.isNull())
        return {};
    return textOf(
        "SELECT d.name FROM DiscountUse u JOIN Discount d ON d._oid=u.discount WHERE u._oid=?", use.getOid());
}

QString ReferredNames::paymentMethod(dbReference<Payment> payment)
{
    return cachedText(payments, payment, "SELECT method FROM Payment WHERE _oid=?");
}
