#include "data/MemberRecords.h"

#include "data/Dates.h"
#include "data/Records.h"

Member::Member()
    : pbExpireDate(makeDbDateTime(2001, 1, 1))
{
}

void Member::dbDescribe(dbTableBuilder<Member>& t)
{
    t.field("id", &Member::id, INDEXED)
        .field("english", &Member::english)
        .field("chinese", &Member::chinese)
        .field("sex", &Member::sex)
        .field("birthDay", &Member::birthDay)
        .field("birthMonth", &Member::birthMonth)
        .field("birthYear", &Member::birthYear)
        .field("hkid", &Member::hkid)
        .field("address1", &Member::address1)
        .field("address2", &Member::address2)
        .field("address3", &Member::address3)
        .field("homeTel", &Member::homeTel)
        .field("officeTel", &Member::officeTel)
        .field("mobile", &Member::mobile)
        .field("email", &Member::email)
        .field("applyDate", &Member::applyDate)
        .field("company", &Member::company)
        .field("remark", &Member::remark)
        .field("upgradeDate", &Member::upgradeDate)
        .field("renewDate", &Member::renewDate)
        .field("vip", &Member::vip)
        .field("halfYearMark", &Member::halfYearMark)
        .field("mark", &Member::mark)
        // The report of members without a visit reads them in visit order from this index.
        .field("visitDate", &Member::visitDate, INDEXED)
        .field("pbExpireDate", &Member::pbExpireDate)
        .field("priceLeft", &Member::priceLeft)
        // The main window's search tests these fields of every member: read from this index, in
        // number order, it touches neither the wide records nor a sort.
        .index({ "id", "english", "chinese", "hkid", "mobile", "homeTel", "officeTel" });
}

// The service import looks up every row's service number, category and period by their texts.
void ServiceCategory::dbDescribe(dbTableBuilder<ServiceCategory>& t)
{
    t.field("name", &ServiceCategory::name, INDEXED);
}

void ServicePeriod::dbDescribe(dbTableBuilder<ServicePeriod>& t)
{
    t.field("name", &ServicePeriod::name, INDEXED);
}

void Service::dbDescribe(dbTableBuilder<Service>& t)
{
    t.field("category", &Service::category, INDEXED)
        .field("period", &Service::period)
        .field("minute", &Service::minute)
        .field("price", &Service::price)
        .field("id", &Service::id, INDEXED);
}

void Package::dbDescribe(dbTableBuilder<Package>& t)
{
    t.field("count", &Package::count)
        .field("countFree", &Package::countFree)
        .field("price", &Package::price)
        .field("priceFree", &Package::priceFree)
        .field("description", &Package::description)
        .field("services", &Package::services)
        .field("day", &Package::day);
}

void PackageBuy::dbDescribe(dbTableBuilder<PackageBuy>& t)
{
    // The member's packages are found through the two indexes that begin with the member; the second
    // answers the "has a usable package" check from the index alone.
    t.field("member", &PackageBuy::member)
        .field("transDate", &PackageBuy::transDate, INDEXED)
        .field("id", &PackageBuy::id)
        .field("service", &PackageBuy::service, INDEXED)
        // A service's members (its member report) are read from this index alone.
        .index({ "service", "member" })
        .field("description", &PackageBuy::description)
        .field("isShare", &PackageBuy::isShare)
        // The packages shared with a member are found through these two, not by reading them all.
        .field("shareUser1", &PackageBuy::shareUser1, INDEXED)
        .field("shareUser2", &PackageBuy::shareUser2, INDEXED)
        .field("price", &PackageBuy::price)
        .field("priceFree", &PackageBuy::priceFree)
        .field("minute", &PackageBuy::minute)
        .field("minuteFree", &PackageBuy::minuteFree)
        // The expiry report finds the packages expiring in its range through this index.
        .field("expireDate", &PackageBuy::expireDate, INDEXED)
        .field("payment", &PackageBuy::payment)
        .field("paymentCost", &PackageBuy::paymentCost)
        .field("priceLeft", &PackageBuy::priceLeft)
        .field("minuteLeft", &PackageBuy::minuteLeft)
        .field("priceValue", &PackageBuy::priceValue)
        .field("refNo", &PackageBuy::refNo)
        .field("remark", &PackageBuy::remark)
        .field("discount", &PackageBuy::discount, INDEXED)
        .field("discountUse", &PackageBuy::discountUse, INDEXED)
        .field("markRate", &PackageBuy::markRate)
        // The purchase window proposes the highest invoice number + 1 from this index.
        .field("invoiceNo", &PackageBuy::invoiceNo, INDEXED)
        .field("receive", &PackageBuy::receive)
        .field("employee", &PackageBuy::employee, INDEXED)
        .field("employee2", &PackageBuy::employee2, INDEXED)
        .index({ "member", "id" })
        .index({ "member", "expireDate", "priceLeft", "minuteLeft" });
}

void PackageUse::dbDescribe(dbTableBuilder<PackageUse>& t)
{
    t.field("employee", &PackageUse::employee, INDEXED)
        .field("transDate", &PackageUse::transDate, INDEXED)
        .field("id", &PackageUse::id)
        .field("price", &PackageUse::price)
        .field("minute", &PackageUse::minute)
        .field("member", &PackageUse::member, INDEXED)
        .field("user", &PackageUse::user)
        .field("remark", &PackageUse::remark)
        .field("service", &PackageUse::service, INDEXED)
        .field("priceValue", &PackageUse::priceValue)
        .index({ "service", "member" });
}

void Discount::dbDescribe(dbTableBuilder<Discount>& t)
{
    t.field("name", &Discount::name)
        .field("company", &Discount::company)
        .field("condition", &Discount::condition)
        .field("startDate", &Discount::startDate)
        .field("endDate", &Discount::endDate)
        .field("remark", &Discount::remark)
        .field("fixed", &Discount::fixed)
        .field("ratio", &Discount::ratio)
        .field("markUse", &Discount::markUse)
        .field("oneOnly", &Discount::oneOnly)
        .field("originalPrice", &Discount::originalPrice)
        .field("fixedPrice", &Discount::fixedPrice);
}

void DiscountUse::dbDescribe(dbTableBuilder<DiscountUse>& t)
{
    t.field("member", &DiscountUse::member, INDEXED)
        .field("transDate", &DiscountUse::transDate, INDEXED)
        .field("description", &DiscountUse::description)
        .field("discount", &DiscountUse::discount, INDEXED);
}

void Beauty::dbDescribe(dbTableBuilder<Beauty>& t)
{
    t.field("name", &Beauty::name);
}

void BeautyUse::dbDescribe(dbTableBuilder<BeautyUse>& t)
{
    t.field("member", &BeautyUse::member, INDEXED)
        .field("beauty", &BeautyUse::beauty)
        .field("transDate", &BeautyUse::transDate, INDEXED)
        .field("complete", &BeautyUse::complete);
}
