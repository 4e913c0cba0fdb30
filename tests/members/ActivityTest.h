#pragma once

#include "data/PasswordDigest.h"
#include "members/TMemberActivityForm.h"
#include "sales/SaleTest.h"

#include <memory>
#include <string>

// A member's history (clock at 15 May 2024 10:30) and the activity window opened on it.
class ActivityTest : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        member = addMember("A001", "陳大文");
    }
    void TearDown() override
    {
        form.reset();
        SaleTest::TearDown();
    }

    dbDateTime daysAgo(int days, int minutes = 0) const { return dbDateTime(now.stamp - days * 86400LL + minutes * 60); }

    struct NewPurchase {
        std::string id;
        dbDateTime transDate;
        dbReference<Service> service = {};
        std::string description = "現金套票";
        bool isShare = false;
        int minute = 0, minuteLeft = 0;
        double price = 500, priceLeft = 500;
        int markRate = 1;
    };
    dbReference<PackageBuy> addPurchase(const NewPurchase& f) const
    {
        PackageBuy p;
        p.member = member;
        p.id = f.id.c_str();
        p.transDate = f.transDate;
        p.service = f.service;
        p.description = f.description.c_str();
        p.isShare = f.isShare;
        p.minute = int2(f.minute);
        p.minuteLeft = int2(f.minuteLeft);
        p.price = f.price;
        p.priceLeft = f.priceLeft;
        p.priceValue = f.priceLeft;
        p.markRate = int1(f.markRate);
        p.expireDate = dbDateTime(now.stamp + 365 * 86400LL);
        const dbReference<PackageBuy> ref = insert(p);
        mainDatabase.commit();
        return ref;
    }
    struct NewUse {
        dbReference<PackageBuy> purchase;
        dbDateTime transDate;
        double price = 100;
        int minute = 0;
        dbReference<Employee> employee = {};
    };
    dbReference<PackageUse> addPackageUse(const NewUse& f) const
    {
        const PackageBuy bought = storedRecord(f.purchase);
        dbCursor<PackageBuy> purchases;
        purchases.at(f.purchase);
        const std::string number = purchases->id;
        PackageUse use;
        use.member = bought.member;
        use.id = number.c_str();
        use.transDate = f.transDate;
        use.price = f.price;
        use.minute = int2(f.minute);
        use.service = bought.service;
        use.employee = f.employee;
        use.user = "A001";
        const dbReference<PackageUse> ref = insert(use);
        mainDatabase.commit();
        return ref;
    }
    struct NewProductSale {
        dbDateTime transDate;
        double price = 100;
        dbReference<PackageBuy> paidFrom = {};
        int invoiceNo = 1;
        int markRate = 1;
    };
    dbReference<ProductSale> addProductSale(const NewProductSale& f) const
    {
        ProductSale sale;
        sale.member = member;
        sale.transDate = f.transDate;
        sale.price = f.price;
        sale.quantity = 1;
        sale.packageBuy = f.paidFrom;
        sale.user = f.paidFrom.isNull() ? dbReference<Member>() : member;
        sale.invoiceNo = f.invoiceNo;
        sale.markRate = int1(f.markRate);
        const dbReference<ProductSale> ref = insert(sale);
        mainDatabase.commit();
        return ref;
    }
    dbReference<BeautyUse> addBeautyUse(const char* name, bool complete = false) const
    {
        Beauty good;
        good.name = name;
        BeautyUse use;
        use.member = member;
        use.beauty = insert(good);
        use.transDate = daysAgo(1);
        use.complete = complete;
        const dbReference<BeautyUse> ref = insert(use);
        mainDatabase.commit();
        return ref;
    }
    static void addPassword(const char* id, int4 permission)
    {
        const std::string digest = passwordDigest("pw");
        Employee e;
        e.id = id;
        e.name = id;
        e.password = digest.c_str();
        e.permission = permission;
        insert(e);
        mainDatabase.commit();
    }

    void open()
    {
        form = std::make_unique<TMemberActivityForm>();
        form->loadMemberActivity(member);
        ui::showWindow(form.get());
    }

    dbReference<Member> member;
    std::unique_ptr<TMemberActivityForm> form;
};
