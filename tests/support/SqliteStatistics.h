#pragma once

#include "data/Big5.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

// Gives the database file SQLite's statistics as ANALYZE writes them for the benchmarks' ten busy
// years, as a hand-run ANALYZE or a tool's PRAGMA optimize leaves them: each large table's size and
// how many of its rows share a value of each index. The planner reads them whatever the file's own
// rows, and with them would scan where the program searches (a value that most rows hold, such as
// "no package", makes an index look useless for every value).
inline void putBusyYearsStatistics(const std::string& file)
{
    static const char* const statistics[][3] = {
        { "BeautyUse", "idx_BeautyUse_member", "20000 2" },
        { "BeautyUse", "idx_BeautyUse_transDate", "20000 1" },
        { "DiscountUse", "idx_DiscountUse_discount", "20000 3334" },
        { "DiscountUse", "idx_DiscountUse_member", "20000 2" },
        { "DiscountUse", "idx_DiscountUse_transDate", "20000 1" },
        { "Member", "idx_Member_id", "50000 1" },
        { "Member", "idx_Member_id_english_chinese_hkid_mobile_homeTel_officeTel", "50000 1 1 1 1 1 1 1" },
        { "Member", "idx_Member_visitDate", "50000 1" },
        { "PackageBuy", "idx_PackageBuy_discount", "150000 150000" },
        { "PackageBuy", "idx_PackageBuy_discountUse", "150000 150000" },
        { "PackageBuy", "idx_PackageBuy_employee", "150000 7500" },
        { "PackageBuy", "idx_PackageBuy_employee2", "150000 150000" },
        { "PackageBuy", "idx_PackageBuy_expireDate", "150000 1" },
        { "PackageBuy", "idx_PackageBuy_invoiceNo", "150000 1" },
        { "PackageBuy", "idx_PackageBuy_member_expireDate_priceLeft_minuteLeft", "150000 5 1 1 1" },
        { "PackageBuy", "idx_PackageBuy_member_id", "150000 5 1" },
        { "PackageBuy", "idx_PackageBuy_service", "150000 3750" },
        { "PackageBuy", "idx_PackageBuy_service_member", "150000 3750 1" },
        { "PackageBuy", "idx_PackageBuy_shareUser1", "150000 150000" },
        { "PackageBuy", "idx_PackageBuy_shareUser2", "150000 150000" },
        { "PackageBuy", "idx_PackageBuy_transDate", "150000 1" },
        { "PackageUse", "idx_PackageUse_employee", "500000 25000" },
        { "PackageUse", "idx_PackageUse_member", "500000 14" },
        { "PackageUse", "idx_PackageUse_service", "500000 12500" },
        { "PackageUse", "idx_PackageUse_service_member", "500000 12500 2" },
        { "PackageUse", "idx_PackageUse_transDate", "500000 1" },
        { "Product", "idx_Product_category", "200 200" },
        { "Product", "idx_Product_id", "200 1" },
        { "ProductSale", "idx_ProductSale_discount", "200000 200000" },
        { "ProductSale", "idx_ProductSale_discountUse", "200000 200000" },
        { "ProductSale", "idx_ProductSale_employee", "200000 10000" },
        { "ProductSale", "idx_ProductSale_employee2", "200000 200000" },
        { "ProductSale", "idx_ProductSale_invoiceNo", "200000 1" },
        { "ProductSale", "idx_ProductSale_member", "200000 6" },
        { "ProductSale", "idx_ProductSale_packageBuy", "200000 200000" },
        { "ProductSale", "idx_ProductSale_product", "200000 200000" },
        { "ProductSale", "idx_ProductSale_transDate", "200000 1" },
        { "ProductSaleItem", "idx_ProductSaleItem_product", "266501 1333" },
        { "ProductSaleItem", "idx_ProductSaleItem_sale", "266501 2" },
        { "ProductSale_items", "ProductSale_items", "266501 2 1" },
        { "ProductSale_items", "idx_ProductSale_items_ref", "266501 1" },
        { "Sale", "idx_Sale_discount", "300000 300000" },
        { "Sale", "idx_Sale_discountUse", "300000 300000" },
        { "Sale", "idx_Sale_employee", "300000 15000" },
        { "Sale", "idx_Sale_invoiceNo", "300000 1" },
        { "Sale", "idx_Sale_member", "300000 8" },
        { "Sale", "idx_Sale_service", "300000 7500" },
        { "Sale", "idx_Sale_service_member", "300000 7500 2" },
        { "Sale", "idx_Sale_transDate", "300000 1" },
        { "Service", "idx_Service_category", "40 5" },
        { "Service", "idx_Service_id", "40 1" },
        { "ServiceCategory", "idx_ServiceCategory_name", "8 1" },
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    registerBig5Collation(db);
    EXPECT_EQ(sqlite3_exec(db, "ANALYZE; DELETE FROM sqlite_stat1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sqlite_stat1 VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (const auto& row : statistics) {
        for (int column = 0; column < 3; ++column)
            sqlite3_bind_text(insert, column + 1, row[column], -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
