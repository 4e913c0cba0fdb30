#pragma once

#include "StaffDatabase.h"

#include "data/Dates.h"
#include "staff/WorkReports.h"
#include "support/RecordBuilders.h"

#include <QStringList>

// Employees' records for the work reports in March 2026 (support/RecordBuilders.h, each committed),
// and the reports' texts.
class WorkReportFixture : public StaffDatabase {
protected:
    static dbDateTime march(int day, int hour = 12, int minute = 0, int second = 0)
    {
        return makeDbDateTime(2026, 3, day, hour, minute, second);
    }
    const dbDateTime from = march(1, 0, 0);
    const dbDateTime to = march(31, 23, 59);
    const records::CommitEach commitEach;

    static dbReference<Employee> addNamed(
        const char* id, const char* name, double commission = 0, double packageCommission = 0)
    {
        return addEmployee(
            { .id = id, .name = name, .commission = commission, .packageCommission = packageCommission });
    }

    static dbReference<Service> addService(dbReference<ServiceCategory> category, int minute = 60,
        double price = 0, const char* id = "S1", dbReference<ServicePeriod> period = {})
    {
        return records::service(category, period, id, minute, price);
    }

    // An employee's use of a package, or single sale, of a service.
    static void addUse(dbReference<Employee> employee, dbReference<Service> service, int minute,
        double price = 0, dbDateTime when = march(10))
    {
        records::packageUse({ .service = service,
            .employee = employee,
            .transDate = when,
            .price = price,
            .minute = minute });
    }
    static void addSale(dbReference<Employee> employee, dbReference<Service> service, int minute,
        double price = 0, dbDateTime when = march(10))
    {
        records::sale({ .service = service,
            .employee = employee,
            .transDate = when,
            .price = price,
            .minute = minute });
    }

    static QStringList titles(const WorkReport& report)
    {
        QStringList texts;
        for (const WorkReport::Column& c : report.columns)
            texts << c.title;
        return texts;
    }
};
