#pragma once

#include "PackagesTest.h"
#include "controls/ALEdit.h"
#include "packages/TPackageUseForm.h"
#include "support/RecordBuilders.h"

#include <QAction>
#include <string>

// A purchase as the use window lists it.
struct Bought {
    dbReference<Member> member = {};
    std::string id = "1";
    int daysAgo = 0;
    dbReference<Service> service = {};
    int minute = 0;
    double price = 1000;
    int minuteLeft = 0;
    double priceLeft = 1000;
    int expiresInDays = 365;
    std::string shareUser1 = {};
    std::string description = "現金套票";
};

class PackageUseWindow : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        chan = addMember("A001", "陳大文");
        lee = addMember("A002", "李小明");
        const dbReference<ServiceCategory> face = records::category("面部");
        const dbReference<ServicePeriod> day = records::period("一般");
        visit = records::service(face, day, "V1", 1, 100);
        hour = records::service(face, day, "F60", 60, 600);
        Employee employee;
        employee.id = "E1";
        employee.name = "何美美";
        employee.usePackage = true;
        insert(employee);
        mainDatabase.commit();
    }

    dbReference<PackageBuy> buy(const Bought& b)
    {
        PackageBuy purchase;
        purchase.member = b.member;
        purchase.id = b.id.c_str();
        purchase.transDate = dbDateTime(now.stamp - b.daysAgo * 86400);
        purchase.service = b.service;
        purchase.description = b.description.c_str();
        purchase.minute = int2(b.minute);
        purchase.price = b.price;
        purchase.minuteLeft = int2(b.minuteLeft);
        purchase.priceLeft = b.priceLeft;
        purchase.priceValue = b.price;
        purchase.expireDate = dbDateTime(now.stamp + b.expiresInDays * 86400);
        purchase.isShare = !b.shareUser1.empty();
        purchase.shareUser1 = b.shareUser1.c_str();
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    // Ten visits of V1 for 1000, with 3 visits and 300 left.
    dbReference<PackageBuy> tenVisits(dbReference<Member> member)
    {
        return buy({ .member = member,
            .service = visit,
            .minute = 10,
            .minuteLeft = 3,
            .priceLeft = 300,
            .description = "十次" });
    }

    static TALEdit* box(const QWidget& form, const char* name) { return child<TALEdit>(&form, name); }
    static QString text(const QWidget& form, const char* name) { return box(form, name)->text(); }
    static void type(const QWidget& form, const char* name, const QString& value)
    {
        box(form, name)->setText(value);
        ui::pressKey(box(form, name), Qt::Key_Return);
    }
    static void trigger(const QWidget& form, const char* action) { child<QAction>(&form, action)->trigger(); }

    dbReference<Member> chan, lee;
    dbReference<Service> visit, hour;
};
