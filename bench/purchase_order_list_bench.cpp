// The purchase-order list through its window over 10,000 orders of 10 lines on ten busy years: the
// default 30 days, "未存入" and all ten years; and "注銷" of a 20-line order with its durable commit
// and the list searched again. Each beside plain SQLite doing the same work on the same connection.
#include "BusyYears.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "PurchaseOrders.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "stock/TPOListForm.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <string>

namespace {

constexpr int runs = 21;
constexpr int cancelledLines = 20;
constexpr int firstCancelled = 900000;

// The list's statement as plain SQL: each order with its line sums, newest first.
const std::string orderRows
    = "SELECT o._oid, o.transDate, c.name, o.id, s.name, coalesce(sum(i.ordered),0), "
      "coalesce(sum(i.quantity),0), coalesce(sum(i.ordered*i.price),0), o.cancel, o.remark "
      "FROM PurchaseOrder o LEFT JOIN PurchaseOrderCategory c ON c._oid=o.category "
      "LEFT JOIN Supplier s ON s._oid=o.supplier "
      "LEFT JOIN PurchaseOrder_purchaseItems l ON l._owner=o._oid LEFT JOIN PurchaseItem i ON i._oid=l._ref ";
const std::string newestFirst = " GROUP BY o._oid ORDER BY o.transDate DESC";

// Fills the grid from the statement as the window fills its own, then resets it keeping its values.
void fill(Plain& rows, StringGrid& grid)
{
    grid.clearRows();
    int row = 1;
    while (rows.row()) {
        grid.setRowCount(row + 1);
        for (int col = 0; col < 10; ++col)
            grid.setCell(col, row, rows.text(col));
        ++row;
    }
    sqlite3_reset(*rows);
}

// Orders of 20 received lines dated now, for the cancels of both sides.
void addOrdersToCancel(int count)
{
    dbCursor<Product> product;
    product.select();
    const dbReference<Product> some = product.currentId();
    for (int n = 0; n < count; ++n) {
        PurchaseOrder order;
        order.id = firstCancelled + n;
        order.transDate = dbDateTime::current();
        for (int l = 0; l < cancelledLines; ++l) {
            PurchaseItem line;
            line.product = some;
            line.ordered = line.quantity = 2;
            line.price = 10;
            order.purchaseItems.append(insert(line));
        }
        insert(order);
    }
    mainDatabase.commit();
}

int rowOfNumber(const StringGrid& grid, int number)
{
    const QString text = QString::number(number);
    for (int row = 1; row < grid.rowCount(); ++row)
        if (grid.cells(3, row) == text)
            return row;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv, PurchaseOrders::copyTo);
    if (!session.open())
        return 1;
    addOrdersToCancel(2 * runs);
    sqlite3* db = mainDatabase.handle();
    setDialogResponder([](const DialogRequest&) { return DialogAnswer { true, {} }; });

    TPOListForm list;
    const dbDateTime now = dbDateTime::current();
    const QDateTime nowTime = toDateTime(now);
    const dbDateTime from = toDbDateTime(QDateTime(nowTime.date().addDays(-30), QTime(0, 0)));
    const dbDateTime to
        = makeDbDateTime(nowTime.date().year(), nowTime.date().month(), nowTime.date().day(), 23, 59, 59);

    Plain ranged(db, orderRows + "WHERE o.transDate>=?1 AND o.transDate<=?2" + newestFirst);
    sqlite3_bind_int64(*ranged, 1, from.stamp);
    sqlite3_bind_int64(*ranged, 2, to.stamp);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, 30 days", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fill(ranged, grid); });

    auto* state = list.findChild<QComboBox*>("cancel");
    state->setCurrentIndex(3);
    Plain waiting(db,
        orderRows
            + "WHERE EXISTS (SELECT 1 FROM PurchaseOrder_purchaseItems w JOIN PurchaseItem wi ON "
              "wi._oid=w._ref "
              "WHERE w._owner=o._oid AND wi.ordered>wi.quantity)"
            + newestFirst);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, 未存入", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fill(waiting, grid); });

    state->setCurrentIndex(0);
    auto* fromDate = list.findChild<QDateTimeEdit*>("fromDate");
    fromDate->setDateTime(QDateTime(nowTime.date().addYears(-11), QTime(0, 0)));
    Plain all(db, orderRows + "WHERE o.transDate>=?1 AND o.transDate<=?2" + newestFirst);
    sqlite3_bind_int64(*all, 1, toDbDateTime(fromDate->dateTime()).stamp);
    sqlite3_bind_int64(*all, 2, to.stamp);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, ten years", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fill(all, grid); });

    // "注銷": the program's window on orders firstCancelled + 2n, plain SQLite on + 2n + 1.
    fromDate->setDateTime(QDateTime(nowTime.date().addDays(-30), QTime(0, 0)));
    list.refreshList();
    mainDatabase.commit();
    Plain order(db, "SELECT _oid FROM PurchaseOrder WHERE id=?1");
    Plain lines(db,
        "SELECT i._oid, i.quantity, i.price, p._oid, p.quantity, p.averagePrice, p.purchasePrice "
        "FROM PurchaseOrder_purchaseItems l JOIN PurchaseItem i ON i._oid=l._ref "
        "LEFT JOIN Product p ON p._oid=i.product WHERE l._owner=?1 ORDER BY l._pos");
    Plain product(db, "UPDATE Product SET quantity=?2, averagePrice=?3 WHERE _oid=?1");
    Plain line(db, "DELETE FROM PurchaseItem WHERE _oid=?1");
    Plain links(db, "DELETE FROM PurchaseOrder_purchaseItems WHERE _owner=?1");
    Plain orderGone(db, "DELETE FROM PurchaseOrder WHERE _oid=?1");
    StringGrid plainGrid;
    plainGrid.setColCount(10);
    auto step = [](Plain& statement) {
        sqlite3_step(*statement);
        sqlite3_reset(*statement);
    };
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int n) {
            list.grid->selectRow(rowOfNumber(*list.grid, firstCancelled + 2 * n));
            list.deleteAction->trigger();
        },
        [&](int n) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int(*order, 1, firstCancelled + 2 * n + 1);
            order.row();
            const sqlite3_int64 oid = sqlite3_column_int64(*order, 0);
            sqlite3_reset(*order);
            sqlite3_bind_int64(*lines, 1, oid);
            // The stock moves as one product's rows are read again after each update.
            while (lines.row()) {
                const double received = sqlite3_column_int(*lines, 1);
                const double price = sqlite3_column_double(*lines, 2);
                const double stock = sqlite3_column_int(*lines, 4);
                const double average = sqlite3_column_double(*lines, 5);
                const double left = stock - received;
                sqlite3_bind_int64(*product, 1, sqlite3_column_int64(*lines, 3));
                sqlite3_bind_int(*product, 2, int(left));
                sqlite3_bind_double(*product, 3,
                    left == 0 ? sqlite3_column_double(*lines, 6)
                              : (stock * average - received * price) / left);
                step(product);
                sqlite3_bind_int64(*line, 1, sqlite3_column_int64(*lines, 0));
                step(line);
            }
            sqlite3_reset(*lines);
            sqlite3_bind_int64(*links, 1, oid);
            step(links);
            sqlite3_bind_int64(*orderGone, 1, oid);
            step(orderGone);
            sqlite3_bind_int64(*ranged, 2, to.stamp);
            fill(ranged, plainGrid);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
    Comparison::print("注銷 of a 20-line order, durable commit, list searched again", programMs, plainMs);
    Comparison::printAlone("  goal", programMs, 50);
    std::printf("  orders listed after the cancels: %d\n", list.grid->rowCount() - 1);
    setDialogResponder({});
    return 0;
}
