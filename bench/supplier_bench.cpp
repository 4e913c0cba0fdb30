// The supplier list through its window over 300 suppliers with 2,000 products and 10,000 purchase
// orders of 10 lines: unfiltered, searched by number, and a delete refused because an order names
// the supplier; each beside plain SQLite doing the same work on the same connection.
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "PurchaseOrders.h"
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

constexpr int runs = 21;

const std::string supplierRows
    = "SELECT s._oid, c.name, s.id, s.name, s.person, s.telephone, s.email FROM Supplier s "
      "LEFT JOIN SupplierCategory c ON c._oid=s.category ";

void listing(TSupplierListForm& list, const QString& number, Plain& plain, const std::string& what)
{
    list.findChild<QLineEdit*>("id")->setText(number);
    compareListReading(
        runs, what,
        [&list] {
            list.refreshList();
            return list.grid->rowCount() - 1;
        },
        plain);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    mainDatabase.rootPath = folder.path().toStdString();
    mainDatabase.open("Orvalis");
    PurchaseOrders::addRecords();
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
