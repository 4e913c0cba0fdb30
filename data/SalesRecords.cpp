#include "data/SalesRecords.h"

#include "data/Records.h"

void Sale::dbDescribe(dbTableBuilder<Sale>& t)
{
    t.field("member", &Sale::member, INDEXED)
        .field("transDate", &Sale::transDate, INDEXED)
        .field("description", &Sale::description)
        .field("price", &Sale::price)
        .field("payment", &Sale::payment)
        .field("paymentCost", &Sale::paymentCost)
        .field("service", &Sale::service, INDEXED)
        .field("minute", &Sale::minute)
        .field("refNo", &Sale::refNo)
        .field("discount", &Sale::discount, INDEXED)
        .field("employee", &Sale::employee, INDEXED)
        .field("invoiceNo", &Sale::invoiceNo, INDEXED) // the next invoice number is read at every new sale
        .field("discountUse", &Sale::discountUse, INDEXED)
        .field("markRate", &Sale::markRate)
        .field("receive", &Sale::receive)
        .index({ "service", "member" });
}

void ProductSale::dbDescribe(dbTableBuilder<ProductSale>& t)
{
    t.field("member", &ProductSale::member, INDEXED)
        .field("transDate", &ProductSale::transDate, INDEXED)
        .field("quantity", &ProductSale::quantity)
        .field("price", &ProductSale::price)
        .field("payment", &ProductSale::payment)
        .field("paymentCost", &ProductSale::paymentCost)
        .field("product", &ProductSale::product, INDEXED)
        .field("refNo", &ProductSale::refNo)
        .field("discount", &ProductSale::discount, INDEXED)
        .field("user", &ProductSale::user)
        .field("packageBuy", &ProductSale::packageBuy, INDEXED)
        .field("priceValue", &ProductSale::priceValue)
        .field("discountUse", &ProductSale::discountUse, INDEXED)
        .field("markRate", &ProductSale::markRate)
        .field("invoiceNo", &ProductSale::invoiceNo,
            INDEXED) // the next invoice number is read at every new sale
        .owner("items", &ProductSale::items, "sale")
        .field("receive", &ProductSale::receive)
        .field("employee", &ProductSale::employee, INDEXED)
        .field("employee2", &ProductSale::employee2, INDEXED);
}

void ProductSaleItem::dbDescribe(dbTableBuilder<ProductSaleItem>& t)
{
    t.field("product", &ProductSaleItem::product, INDEXED)
        .field("quantity", &ProductSaleItem::quantity)
        .field("price", &ProductSaleItem::price)
        .relation("sale", &ProductSaleItem::sale, "items", INDEXED)
        .field("cost", &ProductSaleItem::cost);
}

void Payment::dbDescribe(dbTableBuilder<Payment>& t)
{
    t.field("method", &Payment::method).field("fixed", &Payment::fixed).field("ratio", &Payment::ratio);
}

void ProductCategory::dbDescribe(dbTableBuilder<ProductCategory>& t)
{
    t.field("name", &ProductCategory::name);
}

void ProductUnit::dbDescribe(dbTableBuilder<ProductUnit>& t)
{
    t.field("name", &ProductUnit::name);
}

void Product::dbDescribe(dbTableBuilder<Product>& t)
{
    t.field("id", &Product::id, INDEXED)
        .field("category", &Product::category, INDEXED)
        .field("name", &Product::name)
        .field("purchasePrice", &Product::purchasePrice)
        .field("unit", &Product::unit)
        .field("salePrice", &Product::salePrice)
        .field("memberPrice", &Product::memberPrice)
        .field("packagePrice", &Product::packagePrice)
        .field("quantity", &Product::quantity)
        .field("averagePrice", &Product::averagePrice);
}

void PurchaseOrderCategory::dbDescribe(dbTableBuilder<PurchaseOrderCategory>& t)
{
    t.field("name", &PurchaseOrderCategory::name)
        .field("payMethod", &PurchaseOrderCategory::payMethod)
        .field("cash", &PurchaseOrderCategory::cash);
}

void PurchaseOrder::dbDescribe(dbTableBuilder<PurchaseOrder>& t)
{
    t.field("id", &PurchaseOrder::id, HASHED)
        .field("transDate", &PurchaseOrder::transDate, INDEXED)
        .field("supplier", &PurchaseOrder::supplier, INDEXED)
        .field("purchaseItems", &PurchaseOrder::purchaseItems)
        .field("remark", &PurchaseOrder::remark)
        .field("category", &PurchaseOrder::category, INDEXED)
        .field("cancel", &PurchaseOrder::cancel);
}

void PurchaseItem::dbDescribe(dbTableBuilder<PurchaseItem>& t)
{
    t.field("quantity", &PurchaseItem::quantity)
        .field("price", &PurchaseItem::price)
        .field("product", &PurchaseItem::product, INDEXED)
        .field("ordered", &PurchaseItem::ordered);
}

void SupplierCategory::dbDescribe(dbTableBuilder<SupplierCategory>& t)
{
    t.field("name", &SupplierCategory::name)
        .field("initString", &SupplierCategory::initString)
        .field("count", &SupplierCategory::count);
}

void Supplier::dbDescribe(dbTableBuilder<Supplier>& t)
{
    t.field("id", &Supplier::id, HASHED)
        .field("name", &Supplier::name)
        .field("address1", &Supplier::address1)
        .field("address2", &Supplier::address2)
        .field("address3", &Supplier::address3)
        .field("address4", &Supplier::address4)
        .field("person", &Supplier::person)
        .field("telephone", &Supplier::telephone)
        .field("fax", &Supplier::fax)
        .field("email", &Supplier::email)
        .field("website", &Supplier::website)
        .field("remark", &Supplier::remark)
        .field("removed", &Supplier::removed)
        .field("category", &Supplier::category, INDEXED)
        .field("poCategory", &Supplier::poCategory, INDEXED);
}
