// Purchasing on ten busy years with 2,000 products, 300 suppliers and 10,000 orders of 10 lines: 20
// lines entered by product number through the purchase-order window and the order stored with a
// durable commit, and a stored 20-line order shown in the window; each beside plain SQLite doing
// the same work (for the order shown: filling a grid with the same texts) on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "PurchaseOrders.h"
#include "controls/ALEdit.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"
#include "stock/TPOForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int runs = 21;
constexpr int lineCount = 20;

void pressEnter(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
}

// The product of line `line` of run `run` of a side; every line names another product.
std::string productOf(int side, int run, int line)
{
    return PurchaseOrders::productNumber(
        (side * runs * lineCount + run * lineCount + line) * 7 % PurchaseOrders::products);
}

// The plain side's entry of an order: each number looked up, its line inserted, the product's stock,
// average and purchase price written, then the order with its line references, committed.
class PlainEntry {
public:
    explicit PlainEntry(sqlite3* db)
        : h(db)
        , product(db, "SELECT _oid, purchasePrice, quantity, averagePrice FROM Product WHERE id=?")
        , addLine(db, "INSERT INTO PurchaseItem (quantity, price, product, ordered) VALUES (?, ?, ?, ?)")
        , stock(db, "UPDATE Product SET quantity=?, averagePrice=?, purchasePrice=? WHERE _oid=?")
        , addOrder(db,
              "INSERT INTO PurchaseOrder (id, transDate, supplier, remark, category, cancel) "
              "VALUES (?, ?, 0, '', ?, 0)")
        , link(db, "INSERT INTO PurchaseOrder_purchaseItems (_owner, _pos, _ref) VALUES (?, ?, ?)")
    {
    }

    void enter(int run)
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<int64_t> lines;
        for (int i = 0; i < lineCount; ++i) {
            const std::string number = productOf(1, run, i);
            sqlite3_bind_text(*product, 1, number.c_str(), -1, SQLITE_TRANSIENT);
            product.row();
            const int64_t ref = sqlite3_column_int64(*product, 0);
            const double price = sqlite3_column_double(*product, 1);
            const int quantity = sqlite3_column_int(*product, 2);
            const double average = sqlite3_column_double(*product, 3);
            product.done();
            sqlite3_bind_int(*addLine, 1, 1);
            sqlite3_bind_double(*addLine, 2, price);
            sqlite3_bind_int64(*addLine, 3, ref);
            sqlite3_bind_int(*addLine, 4, 1);
            addLine.row();
            addLine.done();
            lines.push_back(sqlite3_last_insert_rowid(h));
            sqlite3_bind_int(*stock, 1, quantity + 1);
            sqlite3_bind_double(
                *stock, 2, quantity + 1 == 0 ? price : (average * quantity + price) / (quantity + 1));
            sqlite3_bind_double(*stock, 3, price);
            sqlite3_bind_int64(*stock, 4, ref);
            stock.row();
            stock.done();
        }
        sqlite3_bind_int(*addOrder, 1, 20000 + run);
        sqlite3_bind_int64(*addOrder, 2, dbDateTime::current().stamp);
        sqlite3_bind_int64(*addOrder, 3, 1);
        addOrder.row();
        addOrder.done();
        const int64_t order = sqlite3_last_insert_rowid(h);
        for (int i = 0; i < lineCount; ++i) {
            sqlite3_bind_int64(*link, 1, order);
            sqlite3_bind_int(*link, 2, i);
            sqlite3_bind_int64(*link, 3, lines[size_t(i)]);
            link.row();
            link.done();
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* h;
    Plain product, addLine, stock, addOrder, link;
};

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv, PurchaseOrders::copyTo);
    if (!session.open())
        return 1;
    sqlite3* db = mainDatabase.handle();

    // Fresh windows, made before the timing as the list makes one before the user types.
    std::vector<std::unique_ptr<TPOForm>> windows;
    for (int run = 0; run < runs; ++run)
        windows.push_back(std::make_unique<TPOForm>());
    mainDatabase.commit();

    std::vector<dbReference<PurchaseOrder>> entered;
    PlainEntry plainEntry(db);
    const auto [enterMs, plainEnterMs] = Comparison::medianMsInTurn(
        runs,
        [&](int run) {
            TPOForm& form = *windows[size_t(run)];
            auto* barcode = form.findChild<TALEdit*>("barcode");
            for (int i = 0; i < lineCount; ++i) {
                barcode->setText(QString::fromStdString(productOf(0, run, i)));
                pressEnter(barcode);
            }
            form.setOrderNumber(QString::number(PurchaseOrders::orderCount() + 1 + run));
            form.saveActionExecute();
            PurchaseOrder order;
            if (!form.saved || !form.readPurchaseOrder(order)
                || order.purchaseItems.length() != size_t(lineCount)) {
                std::fprintf(stderr, "the order was not entered\n");
                std::exit(1);
            }
            entered.push_back(insert(order));
            mainDatabase.commit();
        },
        [&](int run) { plainEntry.enter(run); });
    Comparison::print("20 lines entered by number, order stored and committed", enterMs, plainEnterMs);
    Comparison::printAlone("  goal for entering an order", enterMs, 50);

    TPOForm shown;
    Plain order(db,
        "SELECT o.id, o.transDate, o.remark, c.name, c.payMethod, s.id, s.name, s.address1, "
        "s.address2, s.address3, s.address4, s.person, s.telephone FROM PurchaseOrder o "
        "LEFT JOIN PurchaseOrderCategory c ON c._oid=o.category "
        "LEFT JOIN Supplier s ON s._oid=o.supplier WHERE o._oid=?");
    Plain lines(db,
        "SELECT i._oid, p.id, p.name, u.name, i.price, i.ordered, i.quantity, i.ordered * i.price "
        "FROM PurchaseOrder_purchaseItems l JOIN PurchaseItem i ON i._oid=l._ref "
        "LEFT JOIN Product p ON p._oid=i.product LEFT JOIN ProductUnit u ON u._oid=p.unit "
        "WHERE l._owner=? ORDER BY l._pos");
    StringGrid grid;
    grid.setColCount(8);
    QString totals;
    int shownRows = 0, readRows = 0;
    const auto [showMs, plainShowMs] = Comparison::medianMsInTurn(
        runs,
        [&](int run) {
            dbCursor<PurchaseOrder> stored;
            stored.at(entered[size_t(run)]);
            shown.showPurchaseOrder(*stored.get());
            shownRows = shown.orderLines().size();
        },
        [&](int run) {
            sqlite3_bind_int64(*order, 1, entered[size_t(run)].getOid());
            order.readAll();
            // The lines into a grid of the same columns and texts.
            sqlite3_bind_int64(*lines, 1, entered[size_t(run)].getOid());
            grid.setRowCount(1);
            double count = 0, amount = 0;
            while (lines.row()) {
                const int row = grid.rowCount();
                grid.setRowCount(row + 1);
                for (int col = 0; col < 4; ++col)
                    grid.setCell(col, row, lines.text(col));
                const double price = sqlite3_column_double(*lines, 4);
                const int ordered = sqlite3_column_int(*lines, 5);
                grid.setCell(4, row, formatDecimals(price));
                grid.setCell(5, row, formatMoney(ordered));
                grid.setCell(6, row, formatMoney(sqlite3_column_int(*lines, 6)));
                grid.setCell(7, row, formatNumberGrouped(ordered * price, false));
                count += ordered;
                amount += ordered * price;
            }
            lines.done();
            totals = formatMoney(count) + formatNumberGrouped(amount, false);
            readRows = grid.rowCount() - 1;
        });
    Comparison::print(
        "a stored order shown (" + std::to_string(shownRows) + " / " + std::to_string(readRows) + " lines)",
        showMs, plainShowMs);
    Comparison::printAlone("  goal for showing an order", showMs, 50);
    return 0;
}
