#pragma once

#include "data/Dates.h"
#include "data/Records.h"
#include "support/DatabaseWindowTest.h"
#include "support/StoredRecords.h"

#include <string>

// A fresh database in a temporary folder with the clock at 15 May 2024 10:30, and builders of the
// members, products, cash packages and discounts that product sales need (each committed).
class ProductSaleTest : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // Local dates are built here, once the test program has set its time zone.
        now = makeDbDateTime(2024, 5, 15, 10, 30);
        setCurrentTimeForTesting(now.stamp);
        DatabaseWindowTest::SetUp();
    }
    void TearDown() override
    {
        DatabaseWindowTest::TearDown();
        setCurrentTimeForTesting(-1);
    }

    static dbReference<Member> addMember(
        const std::string& id, const std::string& chinese = {}, bool vip = false, double mark = 0)
    {
        Member member;
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        member.vip = vip;
        member.mark = mark;
        member.halfYearMark = mark;
        const dbReference<Member> ref = insert(member);
        mainDatabase.commit();
        return ref;
    }

    struct NewProduct {
        std::string id = {}, name = {};
        int quantity = 0;
        double averagePrice = 0, purchasePrice = 0;
        double salePrice = 100, memberPrice = 0, packagePrice = 0;
    };
    static dbReference<Product> addProduct(const NewProduct& fields)
    {
        Product product;
        product.id = fields.id.c_str();
        product.name = fields.name.c_str();
        product.quantity = fields.quantity;
        product.averagePrice = fields.averagePrice;
        product.purchasePrice = fields.purchasePrice;
        product.salePrice = fields.salePrice;
        product.memberPrice = fields.memberPrice;
        product.packagePrice = fields.packagePrice;
        const dbReference<Product> ref = insert(product);
        mainDatabase.commit();
        return ref;
    }

    struct NewPackage {
        dbReference<Member> member;
        std::string id = "P1";
        double priceLeft = 500, priceValue = 300;
        int minute = 0;
        bool isShare = false;
        std::string shareUser1 = {}, shareUser2 = {};
        int expireDays = 365;
        int ageDays = 10;
    };
    dbReference<PackageBuy> addPackage(const NewPackage& fields) const
    {
        PackageBuy package;
        package.member = fields.member;
        package.id = fields.id.c_str();
        package.price = fields.priceValue;
        package.priceLeft = fields.priceLeft;
        package.priceValue = fields.priceValue;
        package.minute = int2(fields.minute);
        package.isShare = fields.isShare;
        package.shareUser1 = fields.shareUser1.c_str();
        package.shareUser2 = fields.shareUser2.c_str();
        package.transDate = dbDateTime(now.stamp - fields.ageDays * 86400LL);
        package.expireDate = dbDateTime(now.stamp + fields.expireDays * 86400LL);
        const dbReference<PackageBuy> ref = insert(package);
        mainDatabase.commit();
        return ref;
    }

    struct NewDiscount {
        std::string name = {};
        double fixed = 0;
        int ratio = 0;
        double fixedPrice = 0;
        bool oneOnly = false;
        bool originalPrice = false;
    };
    dbReference<Discount> addDiscount(const NewDiscount& fields) const
    {
        Discount discount;
        discount.name = fields.name.c_str();
        discount.fixed = fields.fixed;
        discount.ratio = int1(fields.ratio);
        discount.fixedPrice = fields.fixedPrice;
        discount.oneOnly = fields.oneOnly;
        discount.originalPrice = fields.originalPrice;
        discount.startDate = dbDateTime(now.stamp - 86400);
        discount.endDate = dbDateTime(now.stamp + 86400);
        const dbReference<Discount> ref = insert(discount);
        mainDatabase.commit();
        return ref;
    }

    dbDateTime now;
};
