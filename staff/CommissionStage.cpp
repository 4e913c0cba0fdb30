#include "staff/CommissionStage.h"

#include "data/Records.h"
#include "data/dbCursor.h"

#include <algorithm>

namespace {

std::vector<StagedCommission> storedCommissions(dbReference<Employee> employee)
{
    std::vector<StagedCommission> rows;
    if (employee.isNull())
        return rows;
    dbCursor<Commission> commissions;
    dbQuery query;
    query = "employee=", employee, "order by _oid";
    if (commissions.select(query) == 0)
        return rows;
    dbCursor<ServiceCategory> category;
    do {
        const ServiceCategory* named = category.at(commissions->category);
        rows.push_back({ commissions.currentOid(), commissions->category,
            named ? QString::fromUtf8(named->name) : QString(), commissions->price });
    } while (commissions.gotoNext());
    return rows;
}

} // namespace

void CommissionStage::load(dbReference<Employee> employee)
{
    listed = storedCommissions(employee);
    removed.clear();
}

bool CommissionStage::lists(const QString& categoryName) const
{
    return std::any_of(listed.begin(), listed.end(),
        [&categoryName](const StagedCommission& row) { return row.categoryName == categoryName; });
}

void CommissionStage::add(dbReference<ServiceCategory> category, const QString& categoryName, double price)
{
    listed.push_back({ 0, category, categoryName, price });
}

void CommissionStage::change(int index, double price)
{
    listed.at(index).price = price;
}

void CommissionStage::remove(int index)
{
    if (const oid_t stored = listed.at(index).stored)
        removed.push_back(stored);
    listed.erase(listed.begin() + index);
}

void CommissionStage::clear()
{
    while (!listed.empty())
        remove(int(listed.size()) - 1);
}

void CommissionStage::importFrom(dbReference<Employee> other)
{
    for (StagedCommission row : storedCommissions(other)) {
        row.stored = 0;
        listed.push_back(row);
    }
}

void CommissionStage::store(dbReference<Employee> employee) const
{
    dbCursor<Commission> commission(dbCursorForUpdate);
    for (const oid_t id : removed) {
        if (commission.at(dbReference<Commission>(id)))
            commission.remove();
    }
    for (const StagedCommission& row : listed) {
        if (row.stored == 0) {
            Commission added;
            added.employee = employee;
            added.category = row.category;
            added.price = row.price;
            insert(added);
        } else if (Commission* stored = commission.at(dbReference<Commission>(row.stored))) {
            stored->price = row.price;
            commission.update();
        }
    }
}
