#include "ReportsTest.h"

#include "reports/MemberReports.h"
#include "reports/PackageReports.h"
#include "reports/TimeUsage.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using ReportIndexes = ReportsTest;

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

// The reports read large tables through their indexes: the plan of the statement each report runs
// searches its range (or its keys) through the index named, or reads the table in the index's
// order, and never scans a large table in stored order.
TEST_F(ReportIndexes, ReportsReadThroughTheirIndexes)
{
    const dbReference<ServiceCategory> category = addNamed<ServiceCategory>("面部");
    struct Case {
        const char* report;
        std::function<void()> run;
        const char* statement; // a part of the report's statement that tells it from others
        std::vector<std::string> searches; // parts of the plan
        std::vector<std::string> never;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::string sql;
        for (const std::string& statement : statementsOf(c.run))
            if (statement.find(c.statement) != std::string::npos)
                sql = statement;
        ASSERT_FALSE(sql.empty()) << "the report runs no statement with " << c.statement;
        const std::string plan = planOf(sql);
        for (const std::string& search : c.searches)
            EXPECT_NE(plan.find(search), std::string::npos) << search << "\n" << sql << "\n" << plan;
        for (const std::string& never : c.never)
            EXPECT_EQ(plan.find(never), std::string::npos) << never << "\n" << sql << "\n" << plan;
    }
}

} // namespace
