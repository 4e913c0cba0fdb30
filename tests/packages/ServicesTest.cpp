#include "packages/Services.h"
#include "packages/PackageOffers.h"
#include "support/DatabaseWindowTest.h"
#include "support/QtPrinters.h"
#include "support/RecordBuilders.h"
#include "support/StoredRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

using ServiceBookkeeping = DatabaseWindowTest;

TEST_F(ServiceBookkeeping, IdProposalsFollowTheGreatestWholeNumber)
{
    struct Case {
        const char* what;
        std::vector<const char*> idsOfCategory;
        std::vector<const char*> idsOfOthers;
        std::optional<QString> forCategory;
        std::optional<QString> afterNewCategory;
    };
    const Case cases[] = {
        { "no service at all", {}, {}, std::nullopt, "1001" },
        { "numeric, not text, maximum", { "999", "1000" }, {}, "1001", "2000" },
        { "greatest of all services + 1000", { "2005" }, { "100" }, "2006", "3005" },
        { "a category without services", {}, { "2005" }, std::nullopt, "3005" },
        { "only ids that are not numbers", { "A01" }, {}, std::nullopt, std::nullopt },
        { "ids that are not numbers are passed over", { "A01", "1000" }, { "B7" }, "1001", "2000" },
        { "blanks and signs make no number", { " 12", "+5", "-3" }, {}, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = records::category("chosen");
        const auto other = records::category("other");
        const auto period = records::period("day");
        for (const char* id : c.idsOfCategory)
            records::service(chosen, period, id);
        for (const char* id : c.idsOfOthers)
            records::service(other, period, id);
        EXPECT_EQ(proposedServiceId(chosen), c.forCategory);
        EXPECT_EQ(proposedIdAfterNewCategory(), c.afterNewCategory);
        mainDatabase.rollback();
    }
}

TEST_F(ServiceBookkeeping, ACategoryInUseIsRefusedForTheFirstUseFound)
{
    const QString byService = "還有服務使用這類別, 不能刪除.";
    const QString byCommission = "還有服務佣金設定, 不能刪除.";
    const QString byOffer = "還有套票贈送設定, 不能刪除.";
    struct Case {
        const char* what;
        bool service, commission, offer;
        QString refusal;
    };
    const Case cases[] = {
        { "unused", false, false, false, "" },
        { "a service", true, false, false, byService },
        { "a commission", false, true, false, byCommission },
        { "only an offer", false, false, true, byOffer },
        { "all three: the service first", true, true, true, byService },
        { "commission before offer", false, true, true, byCommission },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto used = records::category("used");
        const auto other = records::category("other");
        records::service(other, records::period("day"), "1");
        records::offer(1, { other });
        if (c.service)
            records::service(used, records::period("night"), "2");
        if (c.commission) {
            Commission commission;
            commission.category = used;
            insert(commission);
        }
        if (c.offer)
            records::offer(3, { other, used });
        EXPECT_EQ(categoryDeleteRefusal(used), c.refusal);
        mainDatabase.rollback();
    }
}

TEST_F(ServiceBookkeeping, PeriodsAndServicesInUseAreRefused)
{
    const auto category = records::category("facial");
    const auto used = records::period("day");
    const auto free = records::period("night");
    const auto service = records::service(category, used, "1001");
    EXPECT_EQ(periodDeleteRefusal(used), "還有服務使用這時段, 不能刪除.");
    EXPECT_EQ(periodDeleteRefusal(free), "");

    const auto member = records::member({ .id = "A1" });
    const QString refusal = "這服務有使用記錄, 不能刪除.";
    struct Case {
        const char* what;
        std::function<void(dbReference<Service>)> use;
        QString refusal;
    };
    const Case cases[] = {
        { "unused", [](dbReference<Service>) {}, "" },
        { "a single sale",
            [&](dbReference<Service> s) {
                Sale sale;
                sale.member = member;
                sale.service = s;
                insert(sale);
            },
            refusal },
        { "a package bought for it",
            [&](dbReference<Service> s) {
                PackageBuy buy;
                buy.member = member;
                buy.service = s;
                insert(buy);
            },
            refusal },
        { "only a package use",
            [&](dbReference<Service> s) {
                PackageUse use;
                use.member = member;
                use.service = s;
                insert(use);
            },
            refusal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto other = records::service(category, free, "2002");
        c.use(other);
        EXPECT_EQ(serviceDeleteRefusal(other), c.refusal);
        EXPECT_EQ(serviceDeleteRefusal(service), "") << "another service's use does not count";
    }
}

TEST_F(ServiceBookkeeping, ImportRowsMakeMissingCategoriesAndPeriodsOnce)
{
    EXPECT_EQ(importServiceRow({ 2, "面部", "日間", "F01", "60", "380.5" }), "");
    EXPECT_EQ(importServiceRow({ 3, "面部", "夜間", "F02", "32767", "1,200" }), "");
    EXPECT_EQ(countOf<ServiceCategory>(), 1);
    EXPECT_EQ(countOf<ServicePeriod>(), 2);
    const std::vector<Service> services = allRecords<Service>();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].minute, 60);
    EXPECT_DOUBLE_EQ(services[0].price, 380.5);
    EXPECT_EQ(services[1].minute, 32767);
    EXPECT_DOUBLE_EQ(services[1].price, 1200);
    EXPECT_EQ(services[0].category, services[1].category);
    EXPECT_EQ(services[0].period, recordNamed<ServicePeriod>("日間"));
}

TEST_F(ServiceBookkeeping, ImportRowsThatCannotBeTakenSayWhy)
{
    ASSERT_EQ(importServiceRow({ 2, "面部", "日間", "F01", "60", "380" }), "");
    struct Case {
        ServiceSheetRow row;
        QString refusal;
    };
    const Case cases[] = {
        { { 3, "面部", "日間", "F01", "60", "380" }, "服務編號 'F01' 己存在, 不能輸入." },
        { { 4, "面部", "日間", "F02", "abc", "380" }, "第4行的時間 'abc' 錯誤, 不能輸入." },
        { { 5, "面部", "日間", "F02", "1.5", "380" }, "第5行的時間 '1.5' 錯誤, 不能輸入." },
        { { 6, "面部", "日間", "F02", "32768", "380" }, "第6行的時間 '32768' 錯誤, 不能輸入." },
        { { 7, "面部", "日間", "F02", "", "380" }, "第7行的時間 '' 錯誤, 不能輸入." },
        { { 8, "面部", "日間", "F02", "60", "x" }, "第8行的價錢 'x' 錯誤, 不能輸入." },
        { { 9, "面部", "日間", "F02", "60", "" }, "第9行的價錢 '' 錯誤, 不能輸入." },
        { { 10, "面部", "日間", "F02", "60", "inf" }, "第10行的價錢 'inf' 錯誤, 不能輸入." },
        { { 11, "面部", "日間", "F02", "-1", "380" }, "第11行的時間 '-1' 錯誤, 不能輸入." },
        { { 12, "面部", "日間", "F02", "60", "-380" }, "第12行的價錢 '-380' 錯誤, 不能輸入." },
        { { 13, "面部", "日間", "F02", "60", "1e307" }, "第13行的價錢 '1e307' 錯誤, 不能輸入." },
        { { 14, "面部", "日間", "F02", "60", "1,0,0,0" }, "第14行的價錢 '1,0,0,0' 錯誤, 不能輸入." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(importServiceRow(c.row), c.refusal);
    EXPECT_EQ(countOf<Service>(), 1);
    EXPECT_EQ(countOf<ServiceCategory>(), 1);
}

TEST_F(ServiceBookkeeping, OffersForACategoryAndACount)
{
    const auto a = records::category("A");
    const auto b = records::category("B");
    const auto c = records::category("C");
    const auto d = records::category("D");
    const auto anyFive = records::offer(5);
    const auto abFive = records::offer(5, { a, b });
    const auto cTen = records::offer(10, { c });
    const auto anyTen = records::offer(10);
    struct Case {
        const char* what;
        dbReference<ServiceCategory> category;
        int count;
        std::vector<dbReference<Package>> listed;
    };
    const Case cases[] = {
        { "no category: every offer, whatever the count", {}, 5, { anyFive, abFive, cTen, anyTen } },
        { "A lists A,B and those for every category", a, 0, { anyFive, abFive, anyTen } },
        { "A,B is left out for C", c, 0, { anyFive, cTen, anyTen } },
        { "the count must equal", c, 10, { cTen, anyTen } },
        { "A bought ten times", a, 10, { anyTen } },
        { "a category no offer lists", d, 0, { anyFive, anyTen } },
    };
    for (const Case& k : cases) {
        dbCursor<Package> offers;
        std::vector<dbReference<Package>> listed;
        if (offers.select(packageOfferQuery(k.category, k.count)) > 0) {
            do
                listed.push_back(offers.currentId());
            while (offers.gotoNext());
        }
        EXPECT_EQ(listed, k.listed) << k.what;
    }
}

} // namespace
