#pragma once

#include "data/MemberRecords.h"

// Records of sales, payment methods, products, purchasing and suppliers. Defaults as in
// MemberRecords.h. Quantities that a sale adds up are 32-bit: a few lines of 100 overflow a byte.

struct ProductSaleItem;
struct Product;
struct PurchaseItem;
struct PurchaseOrderCategory;
struct Supplier;
struct SupplierCategory;

struct Sale {
    static constexpr const char* dbTableName = "Sale";

    dbReference<Member> member;
    dbDateTime transDate;
    const char* description = kesEmptyText;
    real8 price = 0;
    dbReference<Payment> payment;
    real8 paymentCost = 0;
    dbReference<Service> service;
    int2 minute = 0; // minutes, or visits for a service counted by the visit
    const char* refNo = kesEmptyText;
    dbReference<Discount> discount;
    dbReference<Employee> employee;
    int4 invoiceNo = 0;
    dbReference<DiscountUse> discountUse;
    int1 markRate = 0;
    real8 receive = 0;

    static void dbDescribe(dbTableBuilder<Sale>& t);
};

// A product sale owns its items: removing the sale removes them.
struct ProductSale {
    static constexpr const char* dbTableName = "ProductSale";

    dbReference<Member> member;
    dbDateTime transDate;
    int4 quantity = 0; // total of all items
    real8 price = 0;
    dbReference<Payment> payment;
    real8 paymentCost = 0;
    dbReference<Product> product; // only in sales stored before items existed
    const char* refNo = kesEmptyText;
    dbReference<Discount> discount;
    dbReference<Member> user; // who used the paying package
    dbReference<PackageBuy> packageBuy;
    real8 priceValue = 0;
    dbReference<DiscountUse> discountUse;
    int1 markRate = 0;
    int4 invoiceNo = 0;
    dbArray<dbReference<ProductSaleItem>> items;
    real8 receive = 0;
    dbReference<Employee> employee;
    dbReference<Employee> employee2;

    static void dbDescribe(dbTableBuilder<ProductSale>& t);
};

struct ProductSaleItem {
    static constexpr const char* dbTableName = "ProductSaleItem";

    dbReference<Product> product;
    int4 quantity = 0;
    real8 price = 0;
    dbReference<ProductSale> sale; // kept consistent with the sale's items
    real8 cost = 0;

    static void dbDescribe(dbTableBuilder<ProductSaleItem>& t);
};

struct Payment {
    static constexpr const char* dbTableName = "Payment";

    const char* method = kesEmptyText;
    int2 fixed = 0;
    real8 ratio = 0; // fee = fixed + ratio x amount x 0.01

    static void dbDescribe(dbTableBuilder<Payment>& t);
};

struct ProductCategory {
    static constexpr const char* dbTableName = "ProductCategory";

    const char* name = kesEmptyText;

    static void dbDescribe(dbTableBuilder<ProductCategory>& t);
};

struct ProductUnit {
    static constexpr const char* dbTableName = "ProductUnit";

    const char* name = kesEmptyText;

    static void dbDescribe(dbTableBuilder<ProductUnit>& t);
};

struct Product {
    static constexpr const char* dbTableName = "Product";

    const char* id = kesEmptyText;
    dbReference<ProductCategory> category;
    const char* name = kesEmptyText;
    real8 purchasePrice = 0;
    dbReference<ProductUnit> unit;
    real8 salePrice = 0; // non-member price
    real8 memberPrice = 0;
    real8 packagePrice = 0; // VIP price
    int4 quantity = 0;
    real8 averagePrice = 0;

    static void dbDescribe(dbTableBuilder<Product>& t);
};

struct PurchaseOrderCategory {
    static constexpr const char* dbTableName = "PurchaseOrderCategory";

    const char* name = kesEmptyText;
    const char* payMethod = kesEmptyText;
    bool cash = false;

    static void dbDescribe(dbTableBuilder<PurchaseOrderCategory>& t);
};

// A purchase order refers to its items without owning them: removing it leaves them in place.
struct PurchaseOrder {
    static constexpr const char* dbTableName = "PurchaseOrder";

    int4 id = 0;
    dbDateTime transDate;
    dbReference<Supplier> supplier;
    dbArray<dbReference<PurchaseItem>> purchaseItems;
    const char* remark = kesEmptyText;
    dbReference<PurchaseOrderCategory> category;
    bool cancel = false;

    static void dbDescribe(dbTableBuilder<PurchaseOrder>& t);
};

struct PurchaseItem {
    static constexpr const char* dbTableName = "PurchaseItem";

    int4 quantity = 0; // received into stock
    real8 price = 0;
    dbReference<Product> product;
    int4 ordered = 0;

    static void dbDescribe(dbTableBuilder<PurchaseItem>& t);
};

struct SupplierCategory {
    static constexpr const char* dbTableName = "SupplierCategory";

    const char* name = kesEmptyText;
    const char* initString = kesEmptyText; // id prefix of its suppliers
    int4 count = 0; // running number of the next supplier id

    static void dbDescribe(dbTableBuilder<SupplierCategory>& t);
};

struct Supplier {
    static constexpr const char* dbTableName = "Supplier";

    const char* id = kesEmptyText;
    const char* name = kesEmptyText;
    const char* address1 = kesEmptyText;
    const char* address2 = kesEmptyText;
    const char* address3 = kesEmptyText;
    const char* address4 = kesEmptyText;
    const char* person = kesEmptyText;
    const char* telephone = kesEmptyText;
    const char* fax = kesEmptyText;
    const char* email = kesEmptyText;
    const char* website = kesEmptyText;
    const char* remark = kesEmptyText;
    bool removed = false;
    dbReference<SupplierCategory> category;
    dbReference<PurchaseOrderCategory> poCategory;

    static void dbDescribe(dbTableBuilder<Supplier>& t);
};
