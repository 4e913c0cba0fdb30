#pragma once

#include "data/KesraDatabase.h"
#include "data/Records.h"

#include <initializer_list>
#include <vector>

// Builders of the records tests stand on: each takes the fields it sets by name, inserts the record
// and returns its reference. The commit is the test's, unless a CommitEach lives.
//
//   const auto cash = records::payment("現金");
//   records::sale({ .transDate = at(3, 15), .price = 200, .payment = cash });
namespace records {

// While one lives, every record built here is committed at once: for the fixtures whose windows
// are tried on committed records.
class CommitEach {
public:
    CommitEach() { active() = true; }
    ~CommitEach() { active() = false; }
    CommitEach(const CommitEach&) = delete;
    CommitEach& operator=(const CommitEach&) = delete;

    static bool& active()
    {
        static bool committing = false;
        return committing;
    }
};

template <class T> dbReference<T> stored(T& record)
{
    const dbReference<T> ref = insert(record);
    if (CommitEach::active())
        mainDatabase.commit();
    return ref;
}

// A record of a kind that has only its name (a category, a period, a unit, a beauty product).
template <class T> dbReference<T> named(const char* name)
{
    T record;
    record.name = name;
    return stored(record);
}

inline dbReference<ServiceCategory> category(const char* name)
{
    return named<ServiceCategory>(name);
}

inline dbReference<ServicePeriod> period(const char* name)
{
    return named<ServicePeriod>(name);
}

inline dbReference<Service> service(dbReference<ServiceCategory> category, dbReference<ServicePeriod> period,
    const char* id, int minute = 60, double price = 100)
{
    Service service;
    service.category = category;
    service.period = period;
    service.id = id;
    service.minute = int2(minute);
    service.price = price;
    return stored(service);
}

struct NewMember {
    const char* id = "";
    const char* english = "";
    const char* chinese = "";
};
inline dbReference<Member> member(const NewMember& fields)
{
    Member member;
    member.id = fields.id;
    member.english = fields.english;
    member.chinese = fields.chinese;
    return stored(member);
}

inline dbReference<Package> offer(
    int count, std::initializer_list<dbReference<ServiceCategory>> categories = {})
{
    Package offer;
    offer.count = int2(count);
    offer.services = categories;
    return stored(offer);
}

inline dbReference<Payment> payment(const char* method)
{
    Payment payment;
    payment.method = method;
    return stored(payment);
}

struct NewPackageBuy {
    dbReference<Member> member = {};
    const char* id = "P1";
    dbReference<Service> service = {};
    dbDateTime transDate = {};
    const char* description = "";
    double price = 0, priceFree = 0, priceLeft = 0, priceValue = 0, receive = 0;
    int minute = 0, minuteFree = 0, minuteLeft = 0;
    dbDateTime expireDate = {};
    dbReference<Payment> payment = {};
    double paymentCost = 0;
    dbReference<Employee> employee = {};
    dbReference<Employee> employee2 = {};
    int invoiceNo = 0;
};
inline dbReference<PackageBuy> packageBuy(const NewPackageBuy& fields)
{
    PackageBuy buy;
    buy.member = fields.member;
    buy.id = fields.id;
    buy.service = fields.service;
    buy.transDate = fields.transDate;
    buy.description = fields.description;
    buy.price = fields.price;
    buy.priceFree = fields.priceFree;
    buy.priceLeft = fields.priceLeft;
    buy.priceValue = fields.priceValue;
    buy.receive = fields.receive;
    buy.minute = int2(fields.minute);
    buy.minuteFree = int2(fields.minuteFree);
    buy.minuteLeft = int2(fields.minuteLeft);
    buy.expireDate = fields.expireDate;
    buy.payment = fields.payment;
    buy.paymentCost = fields.paymentCost;
    buy.employee = fields.employee;
    buy.employee2 = fields.employee2;
    buy.invoiceNo = fields.invoiceNo;
    return stored(buy);
}

struct NewPackageUse {
    dbReference<Member> member = {};
    const char* id = "P1";
    dbReference<Service> service = {};
    dbReference<Employee> employee = {};
    dbDateTime transDate = {};
    double price = 0, priceValue = 0;
    int minute = 0;
};
inline dbReference<PackageUse> packageUse(const NewPackageUse& fields)
{
    PackageUse use;
    use.member = fields.member;
    use.id = fields.id;
    use.service = fields.service;
    use.employee = fields.employee;
    use.transDate = fields.transDate;
    use.price = fields.price;
    use.priceValue = fields.priceValue;
    use.minute = int2(fields.minute);
    return stored(use);
}

struct NewSale {
    dbReference<Service> service = {};
    dbReference<Employee> employee = {};
    dbDateTime transDate = {};
    double price = 0;
    int minute = 0;
    dbReference<Payment> payment = {};
    double paymentCost = 0;
};
inline dbReference<Sale> sale(const NewSale& fields)
{
    Sale sale;
    sale.service = fields.service;
    sale.employee = fields.employee;
    sale.transDate = fields.transDate;
    sale.price = fields.price;
    sale.minute = int2(fields.minute);
    sale.payment = fields.payment;
    sale.paymentCost = fields.paymentCost;
    return stored(sale);
}

// An item of a product sale: listed by the sale it is built with, or pointing to `sale`.
struct NewProductSaleItem {
    dbReference<Product> product = {};
    int quantity = 0;
    double price = 0;
    double cost = 0;
    dbReference<ProductSale> sale = {};
};
inline ProductSaleItem itemOf(const NewProductSaleItem& fields)
{
    ProductSaleItem item;
    item.product = fields.product;
    item.quantity = fields.quantity;
    item.price = fields.price;
    item.cost = fields.cost;
    item.sale = fields.sale;
    return item;
}
inline dbReference<ProductSaleItem> productSaleItem(const NewProductSaleItem& fields)
{
    ProductSaleItem item = itemOf(fields);
    return stored(item);
}

struct NewProductSale {
    dbReference<Member> member = {};
    dbReference<Employee> employee = {};
    dbReference<Employee> employee2 = {};
    dbDateTime transDate = {};
    double price = 0, priceValue = 0;
    int quantity = 0;
    std::vector<NewProductSaleItem> items = {};
    int invoiceNo = 0;
    dbReference<PackageBuy> packageBuy = {};
    dbReference<Payment> payment = {};
    double paymentCost = 0;
};
inline dbReference<ProductSale> productSale(const NewProductSale& fields)
{
    ProductSale sale;
    sale.member = fields.member;
    sale.employee = fields.employee;
    sale.employee2 = fields.employee2;
    sale.transDate = fields.transDate;
    sale.price = fields.price;
    sale.priceValue = fields.priceValue;
    sale.quantity = fields.quantity;
    for (const NewProductSaleItem& fieldsOfItem : fields.items) {
        ProductSaleItem item = itemOf(fieldsOfItem);
        sale.items.append(insert(item));
    }
    sale.invoiceNo = fields.invoiceNo;
    sale.packageBuy = fields.packageBuy;
    sale.payment = fields.payment;
    sale.paymentCost = fields.paymentCost;
    return stored(sale);
}

struct NewProduct {
    const char* id = "";
    const char* name = "";
    dbReference<ProductCategory> category = {};
    dbReference<ProductUnit> unit = {};
    int quantity = 0;
    double averagePrice = 0, salePrice = 0, purchasePrice = 0;
};
inline dbReference<Product> product(const NewProduct& fields)
{
    Product product;
    product.id = fields.id;
    product.name = fields.name;
    product.category = fields.category;
    product.unit = fields.unit;
    product.quantity = fields.quantity;
    product.averagePrice = fields.averagePrice;
    product.salePrice = fields.salePrice;
    product.purchasePrice = fields.purchasePrice;
    return stored(product);
}

inline dbReference<PurchaseOrderCategory> orderCategory(
    const char* name, const char* payMethod = "", bool cash = false)
{
    PurchaseOrderCategory category;
    category.name = name;
    category.payMethod = payMethod;
    category.cash = cash;
    return stored(category);
}

// A line of a purchase order: ordered, and received into stock.
struct NewOrderLine {
    dbReference<Product> product;
    int ordered = 0, received = 0;
    double price = 0;
};
struct NewPurchaseOrder {
    int id = 0;
    dbDateTime transDate = {};
    std::vector<NewOrderLine> lines = {};
    dbReference<PurchaseOrderCategory> category = {};
    dbReference<Supplier> supplier = {};
    const char* remark = "";
    bool cancel = false;
};
inline dbReference<PurchaseOrder> purchaseOrder(const NewPurchaseOrder& fields)
{
    PurchaseOrder order;
    order.id = fields.id;
    order.transDate = fields.transDate;
    order.category = fields.category;
    order.supplier = fields.supplier;
    order.remark = fields.remark;
    order.cancel = fields.cancel;
    for (const NewOrderLine& line : fields.lines) {
        PurchaseItem item;
        item.product = line.product;
        item.ordered = line.ordered;
        item.quantity = line.received;
        item.price = line.price;
        order.purchaseItems.append(insert(item));
    }
    return stored(order);
}

} // namespace records
