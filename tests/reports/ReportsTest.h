#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/DatabaseWindowTest.h"

#include <QStringList>

// A database of its own with the clock at 10 March 2017 15:20 and builders of the records the
// reports read (not committed: the reports read the open transaction).
class ReportsTest : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        setCurrentTimeForTesting(makeDbDateTime(2017, 3, 10, 15, 20).stamp);
    }
    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        DatabaseWindowTest::TearDown();
    }

    static dbDateTime day(
        int month, int dayOfMonth, int hour = 12, int minute = 0, int second = 0, int year = 2017)
    {
        return makeDbDateTime(year, month, dayOfMonth, hour, minute, second);
    }

    static dbReference<Member> addMember(const char* id, const char* chinese = "")
    {
        Member member;
        member.id = id;
        member.chinese = chinese;
        return insert(member);
    }

    static dbReference<Payment> addPayment(const char* method)
    {
        Payment payment;
        payment.method = method;
        return insert(payment);
    }

    template <class Named> static dbReference<Named> addNamed(const char* name)
    {
        Named record;
        record.name = name;
        return insert(record);
    }

    static dbReference<Service> addService(
        dbReference<ServiceCategory> category, dbReference<ServicePeriod> period, const char* id, int minute)
    {
        Service service;
        service.category = category;
        service.period = period;
        service.id = id;
        service.minute = int2(minute);
        return insert(service);
    }

    struct BuyFields {
        dbReference<Member> member {};
        const char* id = "P1";
        dbReference<Service> service {};
        dbDateTime transDate {};
        double price = 0, priceFree = 0, priceLeft = 0;
        int minute = 0, minuteFree = 0, minuteLeft = 0;
        dbDateTime expireDate {};
        dbReference<Payment> payment {};
        double paymentCost = 0;
    };
    static dbReference<PackageBuy> addBuy(const BuyFields& f)
    {
        PackageBuy buy;
        buy.member = f.member;
        buy.id = f.id;
        buy.service = f.service;
        buy.transDate = f.transDate;
        buy.price = f.price;
        buy.priceFree = f.priceFree;
        buy.priceLeft = f.priceLeft;
        buy.minute = int2(f.minute);
        buy.minuteFree = int2(f.minuteFree);
        buy.minuteLeft = int2(f.minuteLeft);
        buy.expireDate = f.expireDate;
        buy.payment = f.payment;
        buy.paymentCost = f.paymentCost;
        return insert(buy);
    }

    struct UseFields {
        dbReference<Member> member {};
        const char* id = "P1";
        dbReference<Service> service {};
        dbDateTime transDate {};
        double price = 0, priceValue = 0;
        int minute = 0;
    };
    static void addUse(const UseFields& f)
    {
        PackageUse use;
        use.member = f.member;
        use.id = f.id;
        use.service = f.service;
        use.transDate = f.transDate;
        use.price = f.price;
        use.priceValue = f.priceValue;
        use.minute = int2(f.minute);
        insert(use);
    }

    struct SaleFields {
        dbReference<Service> service {};
        dbDateTime transDate {};
        double price = 0;
        int minute = 0;
        dbReference<Payment> payment {};
        double paymentCost = 0;
    };
    static void addSale(const SaleFields& f)
    {
        Sale sale;
        sale.service = f.service;
        sale.transDate = f.transDate;
        sale.price = f.price;
        sale.minute = int2(f.minute);
        sale.payment = f.payment;
        sale.paymentCost = f.paymentCost;
        insert(sale);
    }

    struct ProductSaleFields {
        dbDateTime transDate {};
        double price = 0, priceValue = 0;
        dbReference<PackageBuy> packageBuy {};
        dbReference<Member> member {};
        dbReference<Payment> payment {};
        double paymentCost = 0;
    };
    static dbReference<ProductSale> addProductSale(const ProductSaleFields& f)
    {
        ProductSale sale;
        sale.transDate = f.transDate;
        sale.price = f.price;
        sale.priceValue = f.priceValue;
        sale.packageBuy = f.packageBuy;
        sale.member = f.member;
        sale.payment = f.payment;
        sale.paymentCost = f.paymentCost;
        return insert(sale);
    }

    static void addItem(
        dbReference<ProductSale> sale, dbReference<Product> product, int quantity, double price, double cost)
    {
        ProductSaleItem item;
        item.sale = sale;
        item.product = product;
        item.quantity = quantity;
        item.price = price;
        item.cost = cost;
        insert(item);
    }
};
