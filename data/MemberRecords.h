#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTable.h"

// Records of the front desk's customer side: members, services, package offers, package purchases
// and uses, discounts and their uses, beauty goods and their purchases. Texts point at
// kesEmptyText until set, numbers are 0, dates are -1 (no date) and references null unless noted.

struct Discount;
struct DiscountUse;
struct Employee;
struct Payment;

struct Member {
    static constexpr const char* dbTableName = "Member";

    const char* id = kesEmptyText;
    const char* english = kesEmptyText;
    const char* chinese = kesEmptyText;
    int1 sex = 0; // 0 male, 1 female
    int1 birthDay = 0;
    int1 birthMonth = 0;
    int2 birthYear = 0;
    const char* hkid = kesEmptyText;
    const char* address1 = kesEmptyText;
    const char* address2 = kesEmptyText;
    const char* address3 = kesEmptyText;
    const char* homeTel = kesEmptyText;
    const char* officeTel = kesEmptyText;
    const char* mobile = kesEmptyText;
    const char* email = kesEmptyText;
    dbDateTime applyDate;
    const char* company = kesEmptyText;
    const char* remark = kesEmptyText;
    dbDateTime upgradeDate;
    dbDateTime renewDate;
    bool vip = false;
    real8 halfYearMark = 0;
    real8 mark = 0;
    dbDateTime visitDate;
    dbDateTime pbExpireDate; // 1 January 2001 00:00 local time until a package sets it
    real8 priceLeft = 0;

    Member();
    static void dbDescribe(dbTableBuilder<Member>& t);
};

struct ServiceCategory {
    static constexpr const char* dbTableName = "ServiceCategory";

    const char* name = kesEmptyText;

    static void dbDescribe(dbTableBuilder<ServiceCategory>& t);
};

struct ServicePeriod {
    static constexpr const char* dbTableName = "ServicePeriod";

    const char* name = kesEmptyText;

    static void dbDescribe(dbTableBuilder<ServicePeriod>& t);
};

struct Service {
    static constexpr const char* dbTableName = "Service";

    dbReference<ServiceCategory> category;
    dbReference<ServicePeriod> period;
    int2 minute = 0;
    real8 price = 0;
    const char* id = kesEmptyText;

    static void dbDescribe(dbTableBuilder<Service>& t);
};

struct Package {
    static constexpr const char* dbTableName = "Package";

    int2 count = 0;
    int2 countFree = 0;
    real8 price = 0;
    real8 priceFree = 0;
    const char* description = kesEmptyText;
    dbArray<dbReference<ServiceCategory>> services; // empty: every category
    int2 day = 0;

    static void dbDescribe(dbTableBuilder<Package>& t);
};

struct PackageBuy {
    static constexpr const char* dbTableName = "PackageBuy";

    dbReference<Member> member;
    dbDateTime transDate;
    const char* id = kesEmptyText; // unique among one member's packages
    dbReference<Service> service;
    const char* description = kesEmptyText;
    bool isShare = false;
    const char* shareUser1 = kesEmptyText;
    const char* shareUser2 = kesEmptyText;
    real8 price = 0;
    real8 priceFree = 0;
    int2 minute = 0; // 0 for a cash package
    int2 minuteFree = 0;
    dbDateTime expireDate;
    dbReference<Payment> payment;
    real8 paymentCost = 0;
    real8 priceLeft = 0;
    int2 minuteLeft = 0;
    real8 priceValue = 0;
    const char* refNo = kesEmptyText;
    const char* remark = kesEmptyText;
    dbReference<Discount> discount;
    dbReference<DiscountUse> discountUse;
    int1 markRate = 0;
    int4 invoiceNo = 0;
    real8 receive = 0;
    dbReference<Employee> employee;
    dbReference<Employee> employee2;

    static void dbDescribe(dbTableBuilder<PackageBuy>& t);
};

struct PackageUse {
    static constexpr const char* dbTableName = "PackageUse";

    dbReference<Employee> employee;
    dbDateTime transDate;
    const char* id = kesEmptyText; // the package number of the owner's PackageBuy
    real8 price = 0;
    int2 minute = 0;
    dbReference<Member> member;
    const char* user = kesEmptyText; // member number of who used it
    const char* remark = kesEmptyText;
    dbReference<Service> service;
    real8 priceValue = 0;

    static void dbDescribe(dbTableBuilder<PackageUse>& t);
};

struct Discount {
    static constexpr const char* dbTableName = "Discount";

    const char* name = kesEmptyText;
    const char* company = kesEmptyText;
    const char* condition = kesEmptyText;
    dbDateTime startDate { 0 }; // 0: no limit
    dbDateTime endDate { 0 }; // 0: no limit
    const char* remark = kesEmptyText;
    real8 fixed = 0;
    int1 ratio = 0;
    real8 markUse = 0;
    bool oneOnly = false;
    bool originalPrice = false;
    real8 fixedPrice = 0;

    static void dbDescribe(dbTableBuilder<Discount>& t);
};

struct DiscountUse {
    static constexpr const char* dbTableName = "DiscountUse";

    dbReference<Member> member;
    dbDateTime transDate;
    const char* description = kesEmptyText;
    dbReference<Discount> discount;

    static void dbDescribe(dbTableBuilder<DiscountUse>& t);
};

struct Beauty {
    static constexpr const char* dbTableName = "Beauty";

    const char* name = kesEmptyText;

    static void dbDescribe(dbTableBuilder<Beauty>& t);
};

struct BeautyUse {
    static constexpr const char* dbTableName = "BeautyUse";

    dbReference<Member> member;
    dbReference<Beauty> beauty;
    dbDateTime transDate;
    bool complete = false;

    static void dbDescribe(dbTableBuilder<BeautyUse>& t);
};
