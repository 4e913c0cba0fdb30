#include "ReportsTest.h"

#include "data/ReferredNames.h"
#include "members/MemberActivity.h"
#include "members/PointsRule.h"
#include "members/TMemberActivityForm.h"
#include "members/TRenewForm.h"
#include "packages/DiscountUses.h"
#include "packages/TPackageUseForm.h"
#include "reports/DailyTakings.h"
#include "reports/MemberReports.h"
#include "reports/PackageReports.h"
#include "reports/TakingsReports.h"
#include "reports/TimeUsage.h"
#include "support/SqliteStatistics.h"

#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The plans of the statements, on a database file as the program makes it and on one that holds
// SQLite's statistics of the ten busy years (a hand-run ANALYZE): the same either way.
class ReportIndexes : public ReportsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (!GetParam())
            return;
        mainDatabase.close();
        putBusyYearsStatistics(mainDatabase.databaseFile());
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
};

std::string planOf(const std::string& sql)
{
    std::string plan;
    for (const dbRow& row : mainDatabase.selectRows(dbQuery(("EXPLAIN QUERY PLAN " + sql).c_str())))
        plan += row.text(3) + "\n";
    return plan;
}

// The SQL of every statement that `report` runs, in the order SQLite starts them.
std::vector<std::string> statementsOf(const std::function<void()>& report)
{
    std::vector<std::string> run;
    sqlite3_trace_v2(
        mainDatabase.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            return 0;
        },
        &run);
    report();
    sqlite3_trace_v2(mainDatabase.handle(), 0, nullptr, nullptr);
    return run;
}

// The search keys of a plan: the columns it looks up by "=" in an index, as in "(member=?" or
// "AND packageBuy=?".
std::vector<std::string> equalityKeys(const std::string& plan)
{
    static const std::regex key(R"(USING (?:COVERING )?INDEX \w+ \((?:[^)]*AND )?(\w+)=\?)");
    std::vector<std::string> keys;
    for (auto found = std::sregex_iterator(plan.begin(), plan.end(), key); found != std::sregex_iterator();
         ++found)
        keys.push_back((*found)[1]);
    return keys;
}

// Whether the statement tests `column` for no reference, "column=0", as an index could search it
// (not written "+column=0").
bool testsForNone(const std::string& sql, const std::string& column)
{
    return std::regex_search(sql, std::regex("(^|[^+\\w.])(\\w+\\.)?" + column + " ?= ?0\\b"));
}

struct PlanCase {
    std::string what;
    std::function<void()> run;
    std::string statement; // a part of the statements checked, which tells them from others
    std::vector<std::string> searches; // parts of the plan of each of them
    std::vector<std::string> never;
};

// Runs each case and checks the plan of every statement it runs with the case's part: it holds
// every search and none of the parts never seen. And no statement of any case finds its rows by a
// search for no reference ("column=0"), which would read most of a large table.
void checkPlans(const std::vector<PlanCase>& cases)
{
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        int checked = 0;
        for (const std::string& sql : statementsOf(c.run)) {
            const std::string plan = planOf(sql);
            for (const std::string& column : equalityKeys(plan))
                EXPECT_FALSE(testsForNone(sql, column)) << column << "\n" << sql << "\n" << plan;
            if (sql.find(c.statement) == std::string::npos)
                continue;
            ++checked;
            for (const std::string& search : c.searches)
                EXPECT_NE(plan.find(search), std::string::npos) << search << "\n" << sql << "\n" << plan;
            for (const std::string& never : c.never)
                EXPECT_EQ(plan.find(never), std::string::npos) << never << "\n" << sql << "\n" << plan;
        }
        EXPECT_GT(checked, 0) << "no statement with " << c.statement;
    }
}

// The reports read large tables through their indexes: the plan of each statement a report runs on
// the table searches its range (or its keys) through the index named, or reads the table in the
// index's order, and never scans a large table in stored order.
TEST_P(ReportIndexes, ReportsReadThroughTheirIndexes)
{
    const dbReference<ServiceCategory> category = records::named<ServiceCategory>("面部");
    std::vector<PlanCase> cases {
        { "package expiry", [] { packageExpiryReport(day(3, 1), day(3, 31)); }, "FROM PackageBuy b",
            { "SEARCH b USING INDEX idx_PackageBuy_expireDate (expireDate>? AND expireDate<?)" },
            { "SCAN b" } },
        // Most members stay away in a given month: they are read in the order of their visits,
        // which the index gives without a sort.
        { "absence", [] { absenceReport(day(3, 1), day(3, 31), day(3, 31)); }, "FROM Member",
            { "SCAN Member USING INDEX idx_Member_visitDate" }, { "SCAN Member\n", "TEMP B-TREE" } },
        { "product sales", [] { productSaleReport(day(3, 1), day(3, 31)); }, "FROM ProductSale s",
            { "SEARCH s USING INDEX idx_ProductSale_transDate (transDate>? AND transDate<?)",
                "SEARCH i USING INDEX idx_ProductSaleItem_sale (sale=?)" },
            { "SCAN s", "SCAN i" } },
        // The uses and sales after a recent moment are few: read by date, whatever the grouping
        // would prefer.
        { "package balances", [] { packageBalanceReport(day(3, 1)); }, "FROM PackageBuy b",
            { "SEARCH PackageUse USING INDEX idx_PackageUse_transDate (transDate>?)",
                "SEARCH ProductSale USING INDEX idx_ProductSale_transDate (transDate>?)" },
            { "SCAN PackageUse", "SCAN ProductSale" } },
        // A month of one category: the month's uses and sales, not the category's services' years.
        { "time usage of a category", [category] { serviceHoursByDay(day(3, 1), day(3, 31), category); },
            "FROM PackageUse",
            { "SEARCH PackageUse USING INDEX idx_PackageUse_transDate (transDate>? AND transDate<?)",
                "SEARCH Sale USING INDEX idx_Sale_transDate (transDate>? AND transDate<?)" },
            { "idx_PackageUse_service", "idx_Sale_service", "SCAN PackageUse", "SCAN Sale" } },
    };
    // The takings of a range: the range's records, not every sale that no package paid for, nor
    // every use, purchase or sale that no service names.
    struct ByDate {
        const char* what;
        std::function<void()> run;
        std::string table;
        std::string notBy; // the column whose index would read far more than the range
    };
    const ByDate byDate[] = {
        { "income", [] { incomeReport(day(3, 1), day(3, 1, 23, 59)); }, "ProductSale", "packageBuy" },
        { "daily takings", [] { dailyTakings(day(3, 1), day(3, 31)); }, "ProductSale", "packageBuy" },
        { "package uses", [] { packageUseReport(day(3, 1), day(3, 31)); }, "PackageUse", "service" },
        { "package purchases", [] { packageBuyReport(day(3, 1), day(3, 31)); }, "PackageBuy", "service" },
        { "single sales", [] { saleReport(day(3, 1), day(3, 31)); }, "Sale", "service" },
    };
    for (const ByDate& report : byDate)
        cases.push_back({ report.what, report.run, "FROM " + report.table,
            { "SEARCH " + report.table + " USING INDEX idx_" + report.table
                + "_transDate (transDate>? AND transDate<?)" },
            { "idx_" + report.table + "_" + report.notBy } });
    checkPlans(cases);
}

// The points of the member activity and renewal windows and the one-only discount check read the
// member's records, not every sale that no package paid for, nor every use of the discount. The
// sales paid from a purchase and the packages shared with a member are searched by their own
// indexes, though most sales and purchases hold the same "none" there.
TEST_P(ReportIndexes, MemberWindowsReadTheMembersRecords)
{
    const dbReference<Member> chan = records::member({ .id = "A001", .chinese = "陳大文" });
    const dbReference<Discount> once = records::named<Discount>("一次優惠");
    const dbReference<PackageBuy> purchase = records::packageBuy({ .member = chan });
    const std::vector<std::string> byMember
        = { "SEARCH ProductSale USING INDEX idx_ProductSale_member (member=?)" };
    checkPlans({
        { "activity window", [chan] { TMemberActivityForm().loadMemberActivity(chan); },
            "FROM ProductSale WHERE member", byMember, {} },
        { "renewal window",
            [chan] {
                TRenewForm form;
                form.prepareRenewal(chan);
            },
            "FROM ProductSale WHERE member", byMember, {} },
        { "half-year points", [chan] { halfYearPoints(chan, dbDateTime::current()); },
            "FROM ProductSale WHERE member", byMember, {} },
        { "one-only discount", [chan, once] { memberHasUsedDiscount(chan, once); }, "FROM \"DiscountUse\"",
            { "SEARCH DiscountUse USING INDEX idx_DiscountUse_member (member=?)" },
            { "idx_DiscountUse_discount" } },
        { "sales paid from a purchase",
            [purchase] {
                ReferredNames names;
                purchaseUseRows(purchase, names);
            },
            "FROM \"ProductSale\" WHERE packageBuy",
            { "SEARCH ProductSale USING INDEX idx_ProductSale_packageBuy (packageBuy=?)" },
            { "SCAN ProductSale" } },
        { "packages shared with the member",
            [chan] {
                TPackageUseForm form;
                form.preparePackageUse(chan);
            },
            "(shareUser1=",
            { "idx_PackageBuy_shareUser1 (shareUser1=?)", "idx_PackageBuy_shareUser2 (shareUser2=?)" },
            { "SCAN PackageBuy" } },
    });
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReportIndexes, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& file) {
        return file.param ? "WithSqlitesStatistics" : "AsMade";
    });

} // namespace
