#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "data/StaffRecords.h"
#include "data/dbDatabase.h"

#include <QHash>
#include <QString>
#include <optional>

// What a row shows for a service's category: "任何服務" without a service, else the category's name
// (`name`; empty when the service or its category is gone).
QString serviceCategoryText(dbReference<Service> service, const std::optional<QString>& name);

// The names of the records that the rows of a listing refer to, each record read once per listing:
// many rows share a few members, employees, services and payment methods.
class ReferredNames {
public:
    struct MemberNames {
        QString number;
        QString chinese;
    };

    // The member's number and Chinese name; none without a member or once it is gone.
    std::optional<MemberNames> member(dbReference<Member> member);
    // The member's number; empty without one.
    QString memberNumber(dbReference<Member> member);
    // The name of the service's category; "任何服務" without a service.
    QString serviceCategory(dbReference<Service> service);
    // The employee's name; empty without one.
    QString employee(dbReference<Employee> employee);
    // The name of the discount of a discount use; empty without a use or a discount.
    QString discountOfUse(dbReference<DiscountUse> use);
    // The payment method; empty without one.
    QString paymentMethod(dbReference<Payment> payment);

private:
    QHash<oid_t, std::optional<MemberNames>> members;
    QHash<oid_t, QString> categories, employees, payments;
};
