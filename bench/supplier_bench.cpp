// The supplier list through its window over 300 suppliers with 2,000 products and 10,000 purchase
// orders of 10 lines: unfiltered, searched by number, and a delete refused because an order names
// the supplier; each beside plain SQLite doing the same work on the same connection.
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "stock/TSupplierListForm.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <string>

namespace {

constexpr int productCount = 2000;
constexpr int supplierCount = 300;
constexpr int categoryCount = 10;
constexpr int orderCount = 10000;
constexpr int linesPerOrder = 10;
constexpr int runs = 21;

void addFixture()
{
    std::vector<dbReference<Product>> products;
    for (int n = 0; n < productCount; ++n) {
        const std::string id = "P" + std::to_string(n);
        Product product;
        product.id = id.c_str();
        products.push_back(insert(product));
    }
    std::vector<dbReference<PurchaseOrderCategory>> orderCategories;
    std::vector<dbReference<SupplierCategory>> categories;
    for (int n = 0; n < categoryCount; ++n) {
        const std::string name = "類別" + std::to_string(n);
        const std::string prefix(1, char('A' + n));
        SupplierCategory category;
        category.name = name.c_str();
        category.initString = prefix.c_str();
        category.count = supplierCount / categoryCount + 1;
        categories.push_back(insert(category));
        PurchaseOrderCategory orderCategory;
        orderCategory.name = name.c_str();
        orderCategories.push_back(insert(orderCategory));
    }
    std::vector<dbReference<Supplier>> suppliers;
    for (int n = 0; n < supplierCount; ++n) {
        const std::string id
            = std::string(1, char('A' + n % categoryCount)) + std::to_string(n / categoryCount + 1);
        const std::string name = "供應商有限公司 " + std::to_string(n);
        const std::string telephone = std::to_string(21000000 + n);
        const std::string email = "shop" + std::to_string(n) + "@example.hk";
        Supplier supplier;
        supplier.id = id.c_str();
        supplier.name = name.c_str();
        supplier.person = "陳先生";
        supplier.telephone = telephone.c_str();
        supplier.email = email.c_str();
        supplier.category = categories[n % categoryCount];
        suppliers.push_back(insert(supplier));
    }
    for (int n = 0; n < orderCount; ++n) {
        PurchaseOrder order;
        order.id = n + 1;
        order.supplier = suppliers[n % supplierCount];
        order.category = orderCategories[n % categoryCount];
        for (int line = 0; line < linesPerOrder; ++line) {
            PurchaseItem item;
            item.quantity = item.ordered = 1 + line;
            item.price = 10 + line;
            item.product = products[(n * linesPerOrder + line) % productCount];
            order.purchaseItems.append(insert(item));
        }
        insert(order);
    }
    mainDatabase.commit();
}

const std::string supplierRows
    = "SELECT s._oid, c.name, s.id, s.name, s.person, s.telephone, s.email FROM Supplier s "
      "LEFT JOIN SupplierCategory c ON c._oid=s.category ";

void listing(TSupplierListForm& list, const QString& number, Plain& plain, const std::string& what)
{
    list.findChild<QLineEdit*>("id")->setText(number);
    int shown = 0, read = 0;
    const auto [program, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int) {
            list.refreshList();
            shown = list.grid->rowCount() - 1;
        },
        [&](int) { read = plain.readAll(); });
    Comparison::print(
        what + " (" + std::to_string(shown) + " / " + std::to_string(read) + " rows)", program, plainMs);
    Comparison::printAlone("  goal for " + what, program, 50);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    mainDatabase.rootPath = folder.path().toStdString();
    mainDatabase.open("Orvalis");
    addFixture();
    sqlite3* db = mainDatabase.handle();
    // The delete's question is answered Yes; its refusal is taken as read.
    int refusals = 0;
    setDialogResponder([&refusals](const DialogRequest& request) {
        refusals += request.text.contains(QStringLiteral("不能刪除"));
        return DialogAnswer { true, {} };
    });

    TSupplierListForm list;
    Plain all(db, supplierRows);
    listing(list, QString(), all, "supplier list, unfiltered");
    Plain numbered(db, supplierRows + "WHERE instr(s.id, ?1)>0");
    sqlite3_bind_text(*numbered, 1, "A1", -1, SQLITE_STATIC);
    listing(list, QStringLiteral("A1"), numbered, "supplier list, number contains \"A1\"");

    // The last supplier: its orders are the newest rows.
    list.findChild<QLineEdit*>("id")->clear();
    list.refreshList();
    const int row = list.grid->rowCount() - 1;
    const oid_t supplier = list.objectId(row);
    Plain orders(db, "SELECT 1 FROM PurchaseOrder WHERE supplier=?1 LIMIT 1");
    sqlite3_bind_int64(*orders, 1, supplier);
    const auto [program, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int) {
            list.grid->selectRow(row);
            list.deleteAction->trigger();
        },
        [&](int) { orders.readAll(); });
    Comparison::print("delete refused by an order (" + std::to_string(refusals) + " refusals, "
            + std::to_string(list.grid->rowCount() - 1) + " left)",
        program, plainMs);
    Comparison::printAlone("  goal for the refused delete", program, 50);
    setDialogResponder({});
    mainDatabase.close();
    return 0;
}
