#include "data/Records.h"

namespace {

template <class... T> void describe()
{
    (dbDescriptorOf<T>(), ...);
}

} // namespace

void registerRecordTypes()
{
    describe<Member, ServiceCategory, ServicePeriod, Service, Package, PackageBuy, PackageUse, Discount,
        DiscountUse, Beauty, BeautyUse, Sale, ProductSale, ProductSaleItem, Payment, ProductCategory,
        ProductUnit, Product, PurchaseOrderCategory, PurchaseOrder, PurchaseItem, SupplierCategory, Supplier,
        Employee, Commission, Appointment, Setting, POSReceiptSetup, POReceiptSetup, PrintSetup,
        PrintPreviewSetup, SystemConfig, BackupRecord, AboutConfig, ColWidth, KesraException>();
}
