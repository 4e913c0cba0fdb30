#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <QObject>
#include <string>

// A fresh database in a temporary folder with the clock at 15 May 2024 10:30, and builders of the
// records the discount and beauty tests need (each committed).
class PackagesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Local dates are built here, once the test program has set its time zone.
        now = makeDbDateTime(2024, 5, 15, 10, 30);
        setCurrentTimeForTesting(now.stamp);
        mainDatabase.rootPath = folder.str();
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
    void TearDown() override
    {
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        setCurrentTimeForTesting(-1);
        WindowTest::TearDown();
    }

    static dbReference<Member> addMember(const std::string& id, const std::string& chinese, double mark = 0)
    {
        Member member;
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        member.mark = mark;
        const dbReference<Member> ref = insert(member);
        mainDatabase.commit();
        return ref;
    }

    struct DiscountFields {
        std::string name;
        double markUse = 0;
        bool oneOnly = false;
        dbDateTime startDate { 0 };
        dbDateTime endDate { 0 };
        double fixed = 0;
        int ratio = 0;
        double fixedPrice = 0;
    };
    static dbReference<Discount> addDiscount(const DiscountFields& fields)
    {
        Discount discount;
        discount.name = fields.name.c_str();
        discount.markUse = fields.markUse;
        discount.oneOnly = fields.oneOnly;
        discount.startDate = fields.startDate;
        discount.endDate = fields.endDate;
        discount.fixed = fields.fixed;
        discount.ratio = int1(fields.ratio);
        discount.fixedPrice = fields.fixedPrice;
        const dbReference<Discount> ref = insert(discount);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<DiscountUse> addUse(dbReference<Member> member, dbReference<Discount> discount,
        dbDateTime when, const std::string& description = {})
    {
        DiscountUse use;
        use.member = member;
        use.discount = discount;
        use.transDate = when;
        use.description = description.c_str();
        const dbReference<DiscountUse> ref = insert(use);
        mainDatabase.commit();
        return ref;
    }

    dbDateTime now;
    TempFolder folder;
};
