// The purchase-order list through its window over 10,000 orders of 10 lines for each ten busy
// years (40,000 at size 4, PurchaseOrders.h): the default 30 days, "未存入" and ten years (from eleven
// years back: every order at size 1); and "注銷" of a 20-line order with its durable commit and the
// list searched again. Each beside plain SQLite doing the same work on the same connection: for a
// date range, reading the range's orders and their lines from the date's index, summing the lines
// and ordering ties as the list does in C++.
#include "BusyYears.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "PurchaseOrders.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "stock/TPOListForm.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int runs = 21;
constexpr int cancelledLines = 20;
constexpr int firstCancelled = 900000;

// The cells of an order's row as the list shows them, column 0 first.
struct OrderRow {
    int64_t oid = 0;
    int64_t date = 0;
    QString category;
    int64_t number = 0;
    std::optional<QString> supplier;
    double ordered = 0;
    double received = 0;
    double amount = 0;
    bool cancelled = false;
    QString remark;

    QStringList cells() const
    {
        return { QString::number(oid), QString::fromUtf8(toDateText(dbDateTime(date))), category,
            QString::number(number), supplier.value_or(QStringLiteral("非供應商")), formatMoney(ordered),
            formatMoney(received), formatDecimals(amount),
            cancelled ? QStringLiteral("是") : QStringLiteral("否"), remark };
    }
};

// The orders of a date range and each one's lines, read from the date's index newest first, without
// grouping or sorting: an order's lines follow it.
const std::string rangeLines
    = "SELECT o._oid, o.transDate, c.name, o.id, s.name, o.cancel, o.remark, i.ordered, i.quantity, i.price "
      "FROM PurchaseOrder o LEFT JOIN PurchaseOrderCategory c ON c._oid=o.category "
      "LEFT JOIN Supplier s ON s._oid=o.supplier "
      "LEFT JOIN PurchaseOrder_purchaseItems l ON l._owner=o._oid LEFT JOIN PurchaseItem i ON i._oid=l._ref "
      "WHERE o.transDate BETWEEN ?1 AND ?2 ORDER BY o.transDate DESC";

// Fills the grid with the orders of `lines` (rangeLines, its dates bound), each with its line sums;
// the orders of one moment, which the index gives last stored first, are listed first stored first.
// Resets the statement keeping its values.
void fillRange(Plain& lines, StringGrid& grid)
{
    std::vector<OrderRow> orders;
    sqlite3_stmt* s = *lines;
    while (lines.row()) {
        const int64_t oid = sqlite3_column_int64(s, 0);
        if (orders.empty() || orders.back().oid != oid) {
            OrderRow& order = orders.emplace_back();
            order.oid = oid;
            order.date = sqlite3_column_int64(s, 1);
            order.category = lines.text(2);
            order.number = sqlite3_column_int64(s, 3);
            if (sqlite3_column_type(s, 4) != SQLITE_NULL)
                order.supplier = lines.text(4);
            order.cancelled = sqlite3_column_int(s, 5) != 0;
            order.remark = lines.text(6);
        }
        if (sqlite3_column_type(s, 7) != SQLITE_NULL) {
            OrderRow& order = orders.back();
            const double ordered = sqlite3_column_double(s, 7);
            order.ordered += ordered;
            order.received += sqlite3_column_double(s, 8);
            order.amount += ordered * sqlite3_column_double(s, 9);
        }
    }
    sqlite3_reset(s);
    for (auto first = orders.begin(); first != orders.end();) {
        const auto last = std::find_if(
            first, orders.end(), [&first](const OrderRow& order) { return order.date != first->date; });
        std::reverse(first, last);
        first = last;
    }
    QList<QStringList> rows;
    rows.reserve(qsizetype(orders.size()));
    for (const OrderRow& order : orders)
        rows.append(order.cells());
    grid.setDataRows(rows);
}

// "未存入" as plain SQL: each order with a line ordered beyond what it received, with its line sums,
// newest first.
const std::string waitingRows
    = "SELECT o._oid, o.transDate, c.name, o.id, s.name, coalesce(sum(i.ordered),0), "
      "coalesce(sum(i.quantity),0), coalesce(sum(i.ordered*i.price),0), o.cancel, o.remark "
      "FROM PurchaseOrder o LEFT JOIN PurchaseOrderCategory c ON c._oid=o.category "
      "LEFT JOIN Supplier s ON s._oid=o.supplier "
      "LEFT JOIN PurchaseOrder_purchaseItems l ON l._owner=o._oid LEFT JOIN PurchaseItem i ON i._oid=l._ref "
      "WHERE EXISTS (SELECT 1 FROM PurchaseOrder_purchaseItems w JOIN PurchaseItem wi ON wi._oid=w._ref "
      "WHERE w._owner=o._oid AND wi.ordered>wi.quantity) GROUP BY o._oid ORDER BY o.transDate DESC, o._oid";

// Fills the grid from waitingRows as the window shows them, then resets it.
void fillWaiting(Plain& rows, StringGrid& grid)
{
    QList<QStringList> cells;
    sqlite3_stmt* s = *rows;
    while (rows.row()) {
        OrderRow order { .oid = sqlite3_column_int64(s, 0),
            .date = sqlite3_column_int64(s, 1),
            .category = rows.text(2),
            .number = sqlite3_column_int64(s, 3),
            .supplier = std::nullopt,
            .ordered = sqlite3_column_double(s, 5),
            .received = sqlite3_column_double(s, 6),
            .amount = sqlite3_column_double(s, 7),
            .cancelled = sqlite3_column_int(s, 8) != 0,
            .remark = rows.text(9) };
        if (sqlite3_column_type(s, 4) != SQLITE_NULL)
            order.supplier = rows.text(4);
        cells.append(order.cells());
    }
    sqlite3_reset(s);
    grid.setDataRows(cells);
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

    Plain ranged(db, rangeLines);
    sqlite3_bind_int64(*ranged, 1, from.stamp);
    sqlite3_bind_int64(*ranged, 2, to.stamp);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, 30 days", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fillRange(ranged, grid); });

    auto* state = list.findChild<QComboBox*>("cancel");
    state->setCurrentIndex(3);
    Plain waiting(db, waitingRows);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, 未存入", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fillWaiting(waiting, grid); });

    state->setCurrentIndex(0);
    auto* fromDate = list.findChild<QDateTimeEdit*>("fromDate");
    fromDate->setDateTime(QDateTime(nowTime.date().addYears(-11), QTime(0, 0)));
    Plain all(db, rangeLines);
    sqlite3_bind_int64(*all, 1, toDbDateTime(fromDate->dateTime()).stamp);
    sqlite3_bind_int64(*all, 2, to.stamp);
    compareListRefresh(
        mainDatabase, runs, "purchase-order list, ten years", *list.grid, 10, [&] { list.refreshList(); },
        [&](StringGrid& grid) { fillRange(all, grid); });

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
            fillRange(ranged, plainGrid);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
    Comparison::print("注銷 of a 20-line order, durable commit, list searched again", programMs, plainMs);
    Comparison::printAlone("  goal", programMs, 50);
    std::printf("  orders listed after the cancels: %d\n", list.grid->rowCount() - 1);
    setDialogResponder({});
    return 0;
}
