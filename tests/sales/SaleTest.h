#pragma once

#include "packages/PackagesTest.h"

#include <string>

// The single-sale tests' database (clock at 15 May 2024 10:30): builders of services with their
// category and period, payment methods, employees and stored sales, each committed.
class SaleTest : public PackagesTest {
protected:
    static dbReference<Service> addService(
        const char* id, int minute, double price, const char* category = "面部", const char* period = "日間")
    {
        ServiceCategory c;
        c.name = category;
        ServicePeriod p;
        p.name = period;
        Service service;
        service.category = insert(c);
        service.period = insert(p);
        service.id = id;
        service.minute = int2(minute);
        service.price = price;
        const dbReference<Service> ref = insert(service);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Payment> addPayment(const char* method, int fixed = 0, double ratio = 0)
    {
        Payment payment;
        payment.method = method;
        payment.fixed = int2(fixed);
        payment.ratio = ratio;
        const dbReference<Payment> ref = insert(payment);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Employee> addEmployee(const char* id, const char* name, bool sale = true)
    {
        Employee employee;
        employee.id = id;
        employee.name = name;
        employee.sale = sale;
        const dbReference<Employee> ref = insert(employee);
        mainDatabase.commit();
        return ref;
    }

    // A discount valid now: its set price when fixedPrice > 0, else fixed off, then ratio per cent.
    static dbReference<Discount> addPriceDiscount(
        const char* name, double fixed, int ratio, double fixedPrice = 0, bool oneOnly = false)
    {
        Discount discount;
        discount.name = name;
        discount.fixed = fixed;
        discount.ratio = int1(ratio);
        discount.fixedPrice = fixedPrice;
        discount.oneOnly = oneOnly;
        const dbReference<Discount> ref = insert(discount);
        mainDatabase.commit();
        return ref;
    }

    struct StoredSale {
        dbReference<Member> member;
        dbDateTime transDate;
        dbReference<Service> service = {};
        double price = 0;
        int markRate = 1;
        std::string description = "面部 日間";
        int minute = 60;
        int invoiceNo = 1;
        dbReference<Payment> payment = {};
        dbReference<Employee> employee = {};
        dbReference<Discount> discount = {};
        double receive = 0;
    };
    // A stored sale, with a discount use of its discount on its date when it has one; nothing
    // earned (the points are the booking's).
    static dbReference<Sale> addSale(const StoredSale& s)
    {
        Sale sale;
        sale.member = s.member;
        sale.transDate = s.transDate;
        sale.service = s.service;
        sale.price = s.price;
        sale.markRate = int1(s.markRate);
        sale.description = s.description.c_str();
        sale.minute = int2(s.minute);
        sale.invoiceNo = s.invoiceNo;
        sale.payment = s.payment;
        sale.employee = s.employee;
        sale.receive = s.receive;
        if (!s.discount.isNull()) {
            DiscountUse use;
            use.member = s.member;
            use.discount = s.discount;
            use.transDate = s.transDate;
            sale.discountUse = insert(use);
        }
        const dbReference<Sale> ref = insert(sale);
        mainDatabase.commit();
        return ref;
    }
};
