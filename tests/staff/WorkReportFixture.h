#pragma once

#include "StaffDatabase.h"

#include "data/Dates.h"
#include "staff/WorkReports.h"

#include <QStringList>
#include <vector>

// Employees' records for the work reports: services, package uses, single sales, product sales and
// package purchases in March 2026 (each committed), and the reports' texts.
class WorkReportFixture : public StaffDatabase {
protected:
    static dbDateTime march(int day, int hour = 12, int minute = 0, int second = 0)
    {
        return makeDbDateTime(2026, 3, day, hour, minute, second);
    }
    const dbDateTime from = march(1, 0, 0);
    const dbDateTime to = march(31, 23, 59);

    static dbReference<Employee> addNamed(
        const char* id, const char* name, double commission = 0, double packageCommission = 0)
    {
        Employee e;
        e.id = id;
        e.name = name;
        e.commission = commission;
        e.packageCommission = packageCommission;
        const dbReference<Employee> ref = insert(e);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Service> addService(dbReference<ServiceCategory> category, int minute = 60,
        double price = 0, const char* id = "S1", dbReference<ServicePeriod> period = {})
    {
        Service service;
        service.category = category;
        service.minute = int2(minute);
        service.price = price;
        service.id = id;
        service.period = period;
        const dbReference<Service> ref = insert(service);
        mainDatabase.commit();
        return ref;
    }

    static void addUse(dbReference<Employee> employee, dbReference<Service> service, int minute,
        double price = 0, dbDateTime when = march(10))
    {
        PackageUse use;
        use.employee = employee;
        use.service = service;
        use.minute = int2(minute);
        use.price = price;
        use.transDate = when;
        insert(use);
        mainDatabase.commit();
    }

    static void addSale(dbReference<Employee> employee, dbReference<Service> service, int minute,
        double price = 0, dbDateTime when = march(10))
    {
        Sale sale;
        sale.employee = employee;
        sale.service = service;
        sale.minute = int2(minute);
        sale.price = price;
        sale.transDate = when;
        insert(sale);
        mainDatabase.commit();
    }

    struct Item {
        dbReference<Product> product;
        int quantity;
        double price;
    };
    struct NewProductSale {
        dbReference<Employee> employee;
        dbReference<Employee> employee2 = {};
        double price = 0;
        int quantity = 0;
        std::vector<Item> items = {};
        int invoiceNo = 1;
        dbDateTime when = march(10);
    };
    static void addProductSale(const NewProductSale& s)
    {
        ProductSale sale;
        sale.employee = s.employee;
        sale.employee2 = s.employee2;
        sale.price = s.price;
        sale.quantity = s.quantity;
        sale.invoiceNo = s.invoiceNo;
        sale.transDate = s.when;
        for (const Item& i : s.items) {
            ProductSaleItem item;
            item.product = i.product;
            item.quantity = i.quantity;
            item.price = i.price;
            sale.items.append(insert(item));
        }
        insert(sale);
        mainDatabase.commit();
    }

    struct NewPackageBuy {
        dbReference<Employee> employee;
        dbReference<Employee> employee2 = {};
        double price = 0;
        dbReference<Service> service = {};
        int invoiceNo = 1;
        dbDateTime when = march(10);
    };
    static void addPackageBuy(const NewPackageBuy& b)
    {
        PackageBuy buy;
        buy.employee = b.employee;
        buy.employee2 = b.employee2;
        buy.price = b.price;
        buy.service = b.service;
        buy.invoiceNo = b.invoiceNo;
        buy.transDate = b.when;
        insert(buy);
        mainDatabase.commit();
    }

    template <class Record> static dbReference<Record> addNamedRecord(const char* name)
    {
        Record record;
        record.name = name;
        const dbReference<Record> ref = insert(record);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Product> addProduct(
        const char* id, const char* name, dbReference<ProductCategory> category)
    {
        Product product;
        product.id = id;
        product.name = name;
        product.category = category;
        const dbReference<Product> ref = insert(product);
        mainDatabase.commit();
        return ref;
    }

    static QStringList titles(const WorkReport& report)
    {
        QStringList texts;
        for (const WorkReport::Column& c : report.columns)
            texts << c.title;
        return texts;
    }
};
