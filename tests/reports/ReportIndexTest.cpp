#include "ReportsTest.h"

#include <gtest/gtest.h>

namespace {

using ReportIndexes = ReportsTest;

std::string planOf(const std::string& sql)
{
    std::string plan;
    for (const dbRow& row : mainDatabase.selectRows(dbQuery(("EXPLAIN QUERY PLAN " + sql).c_str())))
        plan += row.text(3) + "\n";
    return plan;
}

// The reports that pick a few records out of large tables reach them through an index.
TEST_F(ReportIndexes, ReportsReadThroughTheirIndexes)
{
    struct Case {
        std::string sql;
        std::string plan; // part of the plan's detail
    };
    const Case cases[] = {
        { "SELECT _oid FROM PackageBuy WHERE expireDate>=?1 AND expireDate<=?2 AND (priceLeft>0 OR "
          "minuteLeft>0)",
            "USING INDEX idx_PackageBuy_expireDate (expireDate>? AND expireDate<?)" },
        { "SELECT _oid FROM Member WHERE visitDate<?1 OR visitDate>?2 ORDER BY visitDate",
            "INDEX idx_Member_visitDate" },
        { "SELECT i.product, total(i.quantity) FROM ProductSale s JOIN ProductSaleItem i ON i.sale=s._oid "
          "WHERE "
          "s.transDate>=?1 AND s.transDate<=?2 GROUP BY i.product",
            "USING INDEX idx_ProductSaleItem_sale (sale=?)" },
        // The balance report's later uses and sales: by date, whatever the grouping would prefer.
        { "SELECT member, id, total(minute) FROM PackageUse INDEXED BY idx_PackageUse_transDate WHERE "
          "transDate>?1 GROUP BY member, id",
            "USING INDEX idx_PackageUse_transDate (transDate>?)" },
    };
    for (const Case& c : cases) {
        const std::string plan = planOf(c.sql);
        EXPECT_NE(plan.find(c.plan), std::string::npos) << c.sql << "\n" << plan;
    }
    EXPECT_EQ(planOf(cases[1].sql).find("TEMP B-TREE"), std::string::npos) << "no sort of the members";
}

} // namespace
