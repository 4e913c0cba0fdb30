/*
 * Ties the staff structs to their database tables: each dbDescribe pairs a column name with the
 * member that holds its value and names the columns to index. The Setting constructor supplies the
 * values that a newly made settings row starts with.
 */
#include "data/StaffRecords.h"

#include "data/Dates.h"
#include "data/Records.h"

void Employee::dbDescribe(dbTableBuilder<Employee>& t)
{
    t.field("id", &Employee::id)
        .field("name", &Employee::name)
        .field("hkid", &Employee::hkid)
        .field("telephone", &Employee::telephone)
        .field("address", &Employee::address)
        .field("remark", &Employee::remark)
        .field("commission", &Employee::commission)
        .field("packageCommission", &Employee::packageCommission)
        .field("password", &Employee::password)
        .field("permission", &Employee::permission)
        .field("buyPackage", &Employee::buyPackage)
        .field("usePackage", &Employee::usePackage)
        .field("sale", &Employee::sale)
        .field("saleProduct", &Employee::saleProduct)
        .field("appointment", &Employee::appointment);
}

void Commission::dbDescribe(dbTableBuilder<Commission>& t)
{
    t.field("employee", &Commission::employee, INDEXED)
        .field("category", &Commission::category, INDEXED)
        .field("price", &Commission::price);
}

void Appointment::dbDescribe(dbTableBuilder<Appointment>& t)
{
    // The index on employee and then transDate serves a search for one employee within a span of
    // dates, which neither single-column index narrows as far.
    t.field("transDate", &Appointment::transDate, INDEXED)
        .field("member", &Appointment::member, INDEXED)
        .field("employee", &Appointment::employee, INDEXED)
        .field("remark", &Appointment::remark)
        .index({ "employee", "transDate" });
}

Setting::Setting()
{
    // A default-made Setting, such as the one selectSingleRow inserts into an empty table, thus
    // already holds a usable window: eleven hours, or eleven slots at the default 60 minutes.
    setTimeOfDay(fromTime, QStringLiteral("09:00"));
    setTimeOfDay(toTime, QStringLiteral("20:00"));
}

void Setting::dbDescribe(dbTableBuilder<Setting>& t)
{
    t.field("fromTime", &Setting::fromTime)
        .field("toTime", &Setting::toTime)
        .field("minute", &Setting::minute);
}
