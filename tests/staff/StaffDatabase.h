#pragma once

#include "data/KesraDatabase.h"
#include "data/PasswordDigest.h"
#include "data/Records.h"
#include "staff/EmployeeRights.h"
#include "support/DatabaseWindowTest.h"
#include "support/StoredRecords.h"

#include <ostream>
#include <string>
#include <vector>

// A window test on the program's database, with builders of employees, service categories and
// commissions (each committed).
class StaffDatabase : public DatabaseWindowTest {
protected:
    struct NewEmployee {
        const char* id;
        const char* name = "";
        const char* telephone = "";
        std::string password = {};
        int4 permission = allPermissions;
        bool buyPackage = false;
        bool usePackage = false;
        bool sale = false;
        bool saleProduct = false;
        bool appointment = false;
        double commission = 0;
        double packageCommission = 0;
    };

    static dbReference<Employee> addEmployee(const NewEmployee& e)
    {
        const std::string digest = passwordDigest(e.password);
        Employee employee;
        employee.id = e.id;
        employee.name = e.name;
        employee.telephone = e.telephone;
        employee.password = digest.c_str();
        employee.permission = e.permission;
        employee.buyPackage = e.buyPackage;
        employee.usePackage = e.usePackage;
        employee.sale = e.sale;
        employee.saleProduct = e.saleProduct;
        employee.appointment = e.appointment;
        employee.commission = e.commission;
        employee.packageCommission = e.packageCommission;
        const dbReference<Employee> ref = insert(employee);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<ServiceCategory> addCategory(const char* name)
    {
        ServiceCategory category;
        category.name = name;
        const dbReference<ServiceCategory> ref = insert(category);
        mainDatabase.commit();
        return ref;
    }

    static void addCommission(
        dbReference<Employee> employee, dbReference<ServiceCategory> category, double price)
    {
        Commission commission;
        commission.employee = employee;
        commission.category = category;
        commission.price = price;
        insert(commission);
        mainDatabase.commit();
    }

    struct StoredCommission {
        oid_t employee;
        oid_t category;
        double price;
        bool operator==(const StoredCommission&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const StoredCommission& c)
        {
            return out << "{employee " << c.employee << ", category " << c.category << ", " << c.price << "}";
        }
    };
    // Every Commission row in table order, as committed.
    static std::vector<StoredCommission> committedCommissions()
    {
        mainDatabase.rollback();
        std::vector<StoredCommission> rows;
        for (const Commission& c : allRecords<Commission>())
            rows.push_back({ c.employee.getOid(), c.category.getOid(), c.price });
        return rows;
    }
};
