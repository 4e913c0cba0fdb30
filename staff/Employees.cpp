#include "staff/Employees.h"

#include "data/Records.h"
#include "data/dbCursor.h"

#include <algorithm>

namespace {

// Whole-number ids above this many digits are taken as text, so that adding 1 cannot overflow.
constexpr int longestNumber = 18;

template <class T> bool anyNames(const char* field, dbReference<Employee> employee)
{
    dbQuery query;
    query.append((std::string(field) + "=").c_str()).bind(employee.getOid());
    return recordExists<T>(query);
}

} // namespace

QString nextEmployeeNumber()
{
    long long largest = 0;
    bool any = false;
    dbCursor<Employee> employees;
    if (employees.select() > 0) {
        do {
            const QString id = QString::fromUtf8(employees->id);
            const bool whole = !id.isEmpty() && id.size() <= longestNumber
                && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (whole) {
                largest = std::max(largest, id.toLongLong());
                any = true;
            }
        } while (employees.gotoNext());
    }
    return any ? QString::number(largest + 1) : QStringLiteral("1");
}

bool employeeNumberTaken(const std::string& id, dbReference<Employee> except)
{
    dbQuery query;
    query = "id=", id, "and _oid<>", except;
    return recordExists<Employee>(query);
}

dbQuery employeeListQuery(const QString& id, const QString& name, uint8_t roleFilter)
{
    static const char* const roleFields[] = { "buyPackage", "usePackage", "sale", "saleProduct" };
    dbQuery query;
    auto andIf = [&query] {
        if (!query.text().empty())
            query.append("and");
    };
    if (const QString typed = id.trimmed(); !typed.isEmpty()) {
        query.append("id=");
        query.bind(typed.toStdString());
    }
    if (const QString typed = name.trimmed(); !typed.isEmpty()) {
        andIf();
        query.contains("name", typed.toStdString());
    }
    if (roleFilter >= RoleFilter::buyPackage && roleFilter <= RoleFilter::saleProduct) {
        andIf();
        query.append(roleFields[roleFilter - 1]).append("<>0");
    }
    query.append("order by _oid");
    return query;
}

QString employeeDeleteRefusal(dbReference<Employee> employee)
{
    if (anyNames<PackageUse>("employee", employee))
        return QStringLiteral("員工有提供服務記錄, 不能刪除.");
    if (anyNames<Sale>("employee", employee))
        return QStringLiteral("員工有單次消費記錄, 不能刪除.");
    if (anyNames<PackageBuy>("employee", employee))
        return QStringLiteral("員工有購買套票記錄, 不能刪除.");
    if (anyNames<ProductSale>("employee", employee))
        return QStringLiteral("員工有貨品銷售記錄, 不能刪除.");
    if (anyNames<PackageBuy>("employee2", employee))
        return QStringLiteral("員工有購買套票記錄, 不能刪除.");
    if (anyNames<ProductSale>("employee2", employee))
        return QStringLiteral("員工有貨品銷售記錄, 不能刪除.");
    return {};
}

void removeEmployee(dbReference<Employee> employee)
{
    dbQuery query;
    query = "employee=", employee;
    dbCursor<Commission> commissions(dbCursorForUpdate);
    if (commissions.select(query) > 0)
        commissions.removeAllSelected();

    dbCursor<Appointment> appointments(dbCursorForUpdate);
    if (appointments.select(query) > 0) {
        do {
            appointments->employee.setNull();
            appointments.update();
        } while (appointments.gotoNext());
    }

    dbCursor<Employee> record(dbCursorForUpdate);
    if (record.at(employee))
        record.remove();
}
