#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "data/StaffRecords.h"
#include "data/dbCursor.h"

#include <QHash>
#include <QString>
#include <optional>

// The names of the records that the rows of a listing refer to, each record read once per listing:
// many rows share a few members, employees, services and discounts.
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
    QHash<oid_t, QString> categories, employees, discounts, payments;
    // Kept across rows: most rows refer to a discount use of their own.
    dbCursor<DiscountUse> useRecords;
};
