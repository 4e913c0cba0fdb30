#pragma once

#include "data/KesraDatabase.h"
#include "data/Records.h"

#include <QString>
#include <string>

// Builders of the records the service and offer tests stand on; each inserts and returns the
// reference, leaving the commit to the test.
namespace records {

template <class T> dbReference<T> named(const char* name)
{
    T record;
    record.name = name;
    return insert(record);
}

inline dbReference<ServiceCategory> category(const char* name)
{
    return named<ServiceCategory>(name);
}

inline dbReference<ServicePeriod> period(const char* name)
{
    return named<ServicePeriod>(name);
}

inline dbReference<Service> service(dbReference<ServiceCategory> category, dbReference<ServicePeriod> period,
    const char* id, int minute = 60, double price = 100)
{
    Service service;
    service.category = category;
    service.period = period;
    service.id = id;
    service.minute = int2(minute);
    service.price = price;
    return insert(service);
}

inline dbReference<Member> member(const char* id, const char* english = "")
{
    Member member;
    member.id = id;
    member.english = english;
    return insert(member);
}

inline dbReference<Package> offer(
    int count, std::initializer_list<dbReference<ServiceCategory>> categories = {})
{
    Package offer;
    offer.count = int2(count);
    offer.services = categories;
    return insert(offer);
}

} // namespace records
