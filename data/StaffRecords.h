#pragma once

#include "data/MemberRecords.h"

// Records of employees, their commissions and the appointment book. Defaults as in MemberRecords.h.

struct Employee {
    static constexpr const char* dbTableName = "Employee";

    const char* id = kesEmptyText;
    const char* name = kesEmptyText;
    const char* hkid = kesEmptyText;
    const char* telephone = kesEmptyText;
    const char* address = kesEmptyText;
    const char* remark = kesEmptyText;
    real8 commission = 0; // rate on product sales (0.45 = 45 per cent)
    real8 packageCommission = 0;
    const char* password = kesEmptyText; // "" or a digest from passwordDigest(), never the password
    int4 permission = 0; // one bit per right
    bool buyPackage = false;
    bool usePackage = false;
    bool sale = false;
    bool saleProduct = false;
    bool appointment = false;

    static void dbDescribe(dbTableBuilder<Employee>& t);
};

struct Commission {
    static constexpr const char* dbTableName = "Commission";

    dbReference<Employee> employee;
    dbReference<ServiceCategory> category;
    real8 price = 0; // a fixed amount when 1 or more, otherwise a rate

    static void dbDescribe(dbTableBuilder<Commission>& t);
};

struct Appointment {
    static constexpr const char* dbTableName = "Appointment";

    dbDateTime transDate;
    dbReference<Member> member; // null for a non-member
    dbReference<Employee> employee;
    const char* remark = kesEmptyText;

    static void dbDescribe(dbTableBuilder<Appointment>& t);
};

// The appointment book's one row. Its window gives the times the date they are saved on.
struct Setting {
    static constexpr const char* dbTableName = "Setting";

    // The first slot's start and the end of the book's day, as times of the day the row is made.
    Setting();

    dbDateTime fromTime;
    dbDateTime toTime;
    int4 minute = 60; // slot length

    static void dbDescribe(dbTableBuilder<Setting>& t);
};
