#include "PurchaseOrders.h"

#include "BusyYears.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace PurchaseOrders {

namespace {

    constexpr int64_t tenYears = 3653 * int64_t(86400);

} // namespace

std::string productNumber(int n)
{
    return "P" + std::to_string(n);
}

std::string supplierNumber(int n)
{
    return std::string(1, char('A' + n % categories)) + std::to_string(n / categories + 1);
}

int orderCount()
{
    return orders * BusyYears::size();
}

void addRecords(int orderCount)
{
    ProductUnit unit;
    unit.name = "支";
    const dbReference<ProductUnit> bottle = insert(unit);
    std::vector<dbReference<Product>> productRefs;
    for (int n = 0; n < products; ++n) {
        const std::string id = productNumber(n);
        const std::string name = "護膚用品 " + std::to_string(n);
        Product product;
        product.id = id.c_str();
        product.name = name.c_str();
        product.unit = bottle;
        product.purchasePrice = 10 + n % 90;
        product.averagePrice = product.purchasePrice;
        product.salePrice = 2 * product.purchasePrice;
        product.quantity = 100;
        productRefs.push_back(insert(product));
    }
    std::vector<dbReference<PurchaseOrderCategory>> orderCategories;
    std::vector<dbReference<SupplierCategory>> supplierCategories;
    for (int n = 0; n < categories; ++n) {
        const std::string name = "類別" + std::to_string(n);
        const std::string prefix(1, char('A' + n));
        SupplierCategory category;
        category.name = name.c_str();
        category.initString = prefix.c_str();
        category.count = suppliers / categories + 1;
        supplierCategories.push_back(insert(category));
        PurchaseOrderCategory orderCategory;
        orderCategory.name = name.c_str();
        orderCategory.payMethod = n % 2 ? "支票" : "現金";
        orderCategory.cash = n % 2 == 0;
        orderCategories.push_back(insert(orderCategory));
    }
    std::vector<dbReference<Supplier>> supplierRefs;
    for (int n = 0; n < suppliers; ++n) {
        const std::string id = supplierNumber(n);
        const std::string name = "供應商有限公司 " + std::to_string(n);
        const std::string telephone = std::to_string(21000000 + n);
        const std::string email = "shop" + std::to_string(n) + "@example.hk";
        Supplier supplier;
        supplier.id = id.c_str();
        supplier.name = name.c_str();
        supplier.address1 = "九龍彌敦道";
        supplier.person = "陳先生";
        supplier.telephone = telephone.c_str();
        supplier.email = email.c_str();
        supplier.category = supplierCategories[n % categories];
        supplierRefs.push_back(insert(supplier));
    }
    const int64_t now = dbDateTime::current().stamp;
    const int eras = std::max(1, orderCount / orders);
    // Oldest first: the n-th order of each ten years is the size-1 order n, `era` ten years earlier.
    for (int era = eras - 1; era >= 0; --era)
        for (int n = 0; n < orders; ++n) {
            PurchaseOrder order;
            order.id = era * orders + n + 1;
            order.transDate = dbDateTime(now - (era + 1) * tenYears + tenYears / orders * n);
            order.supplier = supplierRefs[n % suppliers];
            order.category = orderCategories[n % categories];
            order.remark = n % 7 ? "" : "月結";
            order.cancel = n % 50 == 49;
            for (int line = 0; line < linesPerOrder; ++line) {
                PurchaseItem item;
                item.quantity = item.ordered = 1 + line;
                if (n % 20 == 19 && line == linesPerOrder - 1)
                    item.quantity = 0;
                item.price = 10 + line;
                item.product = productRefs[(n * linesPerOrder + line) % products];
                order.purchaseItems.append(insert(item));
            }
            insert(order);
        }
    dbCurrentDatabase().commit();
}

std::string dataFolder(const std::string& cache)
{
    // Named by the orders too: a folder of an older fixture with fewer orders is not taken.
    const std::string folder = cache + "/purchase-orders-" + std::to_string(BusyYears::size()) + "-"
        + std::to_string(orderCount());
    if (QFile::exists(QString::fromStdString(folder + "/Orvalis.kes")))
        return folder;
    // Made beside and renamed into place, so that benchmarks started together never read half of it.
    const std::string making = folder + ".making-" + std::to_string(QCoreApplication::applicationPid());
    QDir(QString::fromStdString(making)).removeRecursively();
    QDir().mkpath(QString::fromStdString(making));
    QFile::copy(QString::fromStdString(BusyYears::dataFolder(cache) + "/Orvalis.kes"),
        QString::fromStdString(making + "/Orvalis.kes"));
    std::fprintf(stderr, "Adding purchase orders in %s ...\n", making.c_str());
    {
        KesraDatabase db;
        db.rootPath = making;
        if (!db.open("Orvalis")) {
            std::fprintf(stderr, "cannot open %s\n", making.c_str());
            std::exit(1);
        }
        addRecords(orderCount());
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        db.close();
    }
    if (!QDir().rename(QString::fromStdString(making), QString::fromStdString(folder)))
        QDir(QString::fromStdString(making)).removeRecursively(); // another run made it meanwhile
    return folder;
}

std::string dataFolder()
{
    return dataFolder(BusyYears::cacheFolder());
}

void copyTo(const std::string& folder)
{
    const QString to = QString::fromStdString(folder + "/Orvalis.kes");
    QFile::remove(to);
    QFile::copy(QString::fromStdString(dataFolder() + "/Orvalis.kes"), to);
}

} // namespace PurchaseOrders
