#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "data/SettingRecords.h"
#include "data/StaffRecords.h"

#include <cstddef>

// A list of record types, for code that does the same for each of them.
template <class... T> struct RecordTypeList {
    static constexpr std::size_t size = sizeof...(T);
};

// Every record type of the program.
using AllRecordTypes = RecordTypeList<Member, ServiceCategory, ServicePeriod, Service, Package, PackageBuy,
    PackageUse, Discount, DiscountUse, Beauty, BeautyUse, Sale, ProductSale, ProductSaleItem, Payment,
    ProductCategory, ProductUnit, Product, PurchaseOrderCategory, PurchaseOrder, PurchaseItem,
    SupplierCategory, Supplier, Employee, Commission, Appointment, Setting, POSReceiptSetup, POReceiptSetup,
    PrintSetup, PrintPreviewSetup, SystemConfig, BackupRecord, AboutConfig, ColWidth, KesraException>;

// Describes every record type to the database layer, so that each database opened afterwards has
// all of their tables. KesraDatabase::open calls it; calling it again does nothing.
void registerRecordTypes();
