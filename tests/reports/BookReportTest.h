#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/SalesRecords.h"
#include "data/dbCursor.h"
#include "support/DatabaseWindowTest.h"

#include <string>
#include <vector>

// The database of the time-usage, takings-book and purchase-report tests: builders of the records
// they read, each committed. Dates are local, in March 2025 unless a month is given.
class BookReportTest : public DatabaseWindowTest {
protected:
    static dbDateTime at(int day, int hour = 12, int minute = 0, int month = 3)
    {
        return makeDbDateTime(2025, month, day, hour, minute);
    }

    template <class T> static dbReference<T> stored(T record)
    {
        const dbReference<T> ref = insert(record);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<ServiceCategory> addServiceCategory(const char* name)
    {
        ServiceCategory category;
        category.name = name;
        return stored(category);
    }

    static dbReference<Service> addService(dbReference<ServiceCategory> category)
    {
        Service service;
        service.category = category;
        return stored(service);
    }

    static dbReference<PackageUse> addUse(
        dbDateTime when, int minutes, dbReference<Service> service = dbReference<Service>())
    {
        PackageUse use;
        use.transDate = when;
        use.minute = int2(minutes);
        use.service = service;
        return stored(use);
    }

    struct NewSale {
        dbDateTime when;
        int minutes = 0;
        double price = 0;
        dbReference<Payment> payment = {};
        dbReference<Service> service = {};
    };
    static dbReference<Sale> addSale(const NewSale& fields)
    {
        Sale sale;
        sale.transDate = fields.when;
        sale.minute = int2(fields.minutes);
        sale.price = fields.price;
        sale.payment = fields.payment;
        sale.service = fields.service;
        return stored(sale);
    }

    static dbReference<Payment> addPayment(const char* method)
    {
        Payment payment;
        payment.method = method;
        return stored(payment);
    }

    static dbReference<PackageBuy> addPackageBuy(dbDateTime when, double price, dbReference<Payment> payment)
    {
        PackageBuy buy;
        buy.transDate = when;
        buy.price = price;
        buy.payment = payment;
        return stored(buy);
    }

    static dbReference<ProductSale> addProductSale(dbDateTime when, double price,
        dbReference<Payment> payment, dbReference<PackageBuy> paidFrom = dbReference<PackageBuy>())
    {
        ProductSale sale;
        sale.transDate = when;
        sale.price = price;
        sale.payment = payment;
        sale.packageBuy = paidFrom;
        return stored(sale);
    }

    static dbReference<PurchaseOrderCategory> addOrderCategory(
        const char* name, const char* payMethod, bool cash)
    {
        PurchaseOrderCategory category;
        category.name = name;
        category.payMethod = payMethod;
        category.cash = cash;
        return stored(category);
    }

    static dbReference<Supplier> addSupplier(const char* name)
    {
        Supplier supplier;
        supplier.name = name;
        return stored(supplier);
    }

    static dbReference<Product> addProduct(const char* id, const char* name)
    {
        Product product;
        product.id = id;
        product.name = name;
        return stored(product);
    }

    struct Line {
        dbReference<Product> product = {};
        double price = 0;
        int ordered = 0;
        int received = 0;
    };
    struct NewOrder {
        int id = 0;
        dbDateTime when;
        std::vector<Line> lines = {};
        dbReference<Supplier> supplier = {};
        dbReference<PurchaseOrderCategory> category = {};
        bool cancel = false;
    };
    static dbReference<PurchaseOrder> addOrder(const NewOrder& fields)
    {
        PurchaseOrder order;
        order.id = fields.id;
        order.transDate = fields.when;
        order.supplier = fields.supplier;
        order.category = fields.category;
        order.cancel = fields.cancel;
        for (const Line& line : fields.lines) {
            PurchaseItem item;
            item.product = line.product;
            item.price = line.price;
            item.ordered = line.ordered;
            item.quantity = line.received;
            order.purchaseItems.append(insert(item));
        }
        return stored(order);
    }

    template <class T> static void removeRecord(dbReference<T> ref)
    {
        dbCursor<T> cursor(dbCursorForUpdate);
        ASSERT_TRUE(cursor.at(ref));
        cursor.remove();
        mainDatabase.commit();
    }
};
