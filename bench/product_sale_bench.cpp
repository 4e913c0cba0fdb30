// Product sales on ten busy years: a booking of five lines from the sale window's read to its
// durable commit, an edit of that sale booked again, and the product-sale list for a day, a month
// and a member number (and the question before many sales answered No); each beside plain SQLite
// doing the same work on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleForm.h"
#include "sales/TProductSaleListForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <array>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using Comparison::median;
using Comparison::print;

namespace {

constexpr int lineCount = 5;

void pressEnter(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
}

// A member who comes often: one of the first thousand.
dbReference<Member> someMember(std::mt19937& random)
{
    return dbReference<Member>(BusyYears::newestOid(BusyYears::members, int(random() % 1000)));
}

std::string productNumber(int n)
{
    return "P" + std::to_string(10000 + n);
}

// The plain side's statements and its booking and reversal of a sale of five lines.
class PlainSales {
public:
    explicit PlainSales(sqlite3* db)
        : h(db)
        , addSale(db,
              "INSERT INTO ProductSale (member,transDate,quantity,price,payment,paymentCost,product,refNo,"
              "discount,user,packageBuy,priceValue,discountUse,markRate,invoiceNo,receive,employee,employee2)"
              " "
              "VALUES (?,?,?,?,1,0,0,'',0,0,0,0,0,1,?,?,0,0)")
        , readProduct(db, "SELECT quantity, averagePrice, purchasePrice FROM Product WHERE _oid=?")
        , changeProduct(db, "UPDATE Product SET quantity=?, averagePrice=? WHERE _oid=?")
        , addItem(db, "INSERT INTO ProductSaleItem (product,quantity,price,sale,cost) VALUES (?,?,?,?,?)")
        , link(db, "INSERT INTO ProductSale_items (_owner,_pos,_ref) VALUES (?,?,?)")
        , readMember(db, "SELECT mark, halfYearMark FROM Member WHERE _oid=?")
        , changeMember(db, "UPDATE Member SET mark=?, halfYearMark=?, visitDate=? WHERE _oid=?")
        , items(db,
              "SELECT i._oid, i.product, i.quantity, i.cost FROM ProductSale_items l JOIN ProductSaleItem i "
              "ON i._oid=l._ref WHERE l._owner=? ORDER BY l._pos")
        , dropItem(db, "DELETE FROM ProductSaleItem WHERE _oid=?")
        , dropLinks(db, "DELETE FROM ProductSale_items WHERE _owner=?")
        , changeSale(db, "UPDATE ProductSale SET quantity=?, price=?, receive=? WHERE _oid=?")
    {
    }

    int64_t book(int64_t member, const std::vector<int64_t>& products, int invoiceNo)
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        const double total = 100.0 * products.size();
        sqlite3_bind_int64(*addSale, 1, member);
        sqlite3_bind_int64(*addSale, 2, dbDateTime::current().stamp);
        sqlite3_bind_int(*addSale, 3, int(products.size()));
        sqlite3_bind_double(*addSale, 4, total);
        sqlite3_bind_int(*addSale, 5, invoiceNo);
        sqlite3_bind_double(*addSale, 6, total);
        addSale.row();
        addSale.done();
        const int64_t sale = sqlite3_last_insert_rowid(h);
        bookLines(sale, products);
        points(member, total, true);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        return sale;
    }

    void change(int64_t sale, int64_t member, const std::vector<int64_t>& products)
    {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        const double total = 100.0 * products.size();
        points(member, total, false);
        sqlite3_bind_int64(*items, 1, sale);
        while (items.row()) {
            const int64_t product = sqlite3_column_int64(*items, 1);
            const int quantity = sqlite3_column_int(*items, 2);
            const double cost = sqlite3_column_double(*items, 3);
            sqlite3_bind_int64(*readProduct, 1, product);
            readProduct.row();
            const int stock = sqlite3_column_int(*readProduct, 0);
            const double average = sqlite3_column_double(*readProduct, 1);
            const double purchase = sqlite3_column_double(*readProduct, 2);
            readProduct.done();
            const int n = stock + quantity;
            sqlite3_bind_int(*changeProduct, 1, n);
            sqlite3_bind_double(
                *changeProduct, 2, n == 0 ? purchase : (quantity * cost + stock * average) / n);
            sqlite3_bind_int64(*changeProduct, 3, product);
            changeProduct.row();
            changeProduct.done();
            sqlite3_bind_int64(*dropItem, 1, sqlite3_column_int64(*items, 0));
            dropItem.row();
            dropItem.done();
        }
        items.done();
        sqlite3_bind_int64(*dropLinks, 1, sale);
        dropLinks.row();
        dropLinks.done();
        sqlite3_bind_int(*changeSale, 1, int(products.size()));
        sqlite3_bind_double(*changeSale, 2, total);
        sqlite3_bind_double(*changeSale, 3, total);
        sqlite3_bind_int64(*changeSale, 4, sale);
        changeSale.row();
        changeSale.done();
        bookLines(sale, products);
        points(member, total, true);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void bookLines(int64_t sale, const std::vector<int64_t>& products)
    {
        for (size_t i = 0; i < products.size(); ++i) {
            sqlite3_bind_int64(*readProduct, 1, products[i]);
            readProduct.row();
            const int stock = sqlite3_column_int(*readProduct, 0);
            const double average = sqlite3_column_double(*readProduct, 1);
            readProduct.done();
            sqlite3_bind_int(*changeProduct, 1, stock - 1);
            sqlite3_bind_double(*changeProduct, 2, average);
            sqlite3_bind_int64(*changeProduct, 3, products[i]);
            changeProduct.row();
            changeProduct.done();
            sqlite3_bind_int64(*addItem, 1, products[i]);
            sqlite3_bind_int(*addItem, 2, 1);
            sqlite3_bind_double(*addItem, 3, 100);
            sqlite3_bind_int64(*addItem, 4, sale);
            sqlite3_bind_double(*addItem, 5, average);
            addItem.row();
            addItem.done();
            sqlite3_bind_int64(*link, 1, sale);
            sqlite3_bind_int64(*link, 2, int64_t(i));
            sqlite3_bind_int64(*link, 3, sqlite3_last_insert_rowid(h));
            link.row();
            link.done();
        }
    }

    void points(int64_t member, double total, bool earn)
    {
        sqlite3_bind_int64(*readMember, 1, member);
        readMember.row();
        const double mark = sqlite3_column_double(*readMember, 0);
        const double halfYear = sqlite3_column_double(*readMember, 1);
        readMember.done();
        const double points = earn ? total : -total;
        sqlite3_bind_double(*changeMember, 1, mark + points);
        sqlite3_bind_double(*changeMember, 2, halfYear + points);
        sqlite3_bind_int64(*changeMember, 3, dbDateTime::current().stamp);
        sqlite3_bind_int64(*changeMember, 4, member);
        changeMember.row();
        changeMember.done();
    }

    sqlite3* h;
    Plain addSale, readProduct, changeProduct, addItem, link, readMember, changeMember, items, dropItem,
        dropLinks, changeSale;
};

void bookingAndEdit(KesraDatabase& db, int runs)
{
    std::mt19937 random(11);
    QApplication::processEvents();
    PlainSales plain(db.handle());
    std::vector<double> bookTimes, plainBookTimes, editTimes, plainEditTimes, prepareTimes;
    for (int run = 0; run < runs; ++run) {
        const dbReference<Member> member = someMember(random);
        std::vector<int64_t> productOids;
        // The window, opened for the member with five lines, outside the timing of the booking.
        TProductSaleForm form(TakingsMode::newRecord);
        prepareTimes.push_back(Comparison::medianMs(1, [&](int) {
            form.isMember = true;
            form.prepareProductSale(member);
            db.commit();
        }));
        auto* id = form.findChild<TALEdit*>("id");
        for (int line = 0; line < lineCount; ++line) {
            const int n = int(random() % 200);
            productOids.push_back(n + 1);
            id->setText(QString::fromStdString(productNumber(n)));
            pressEnter(id);
        }
        pressEnter(form.findChild<TALEdit*>("receive"));
        db.commit();
        dbReference<ProductSale> sale;
        auto programBook = [&] {
            bookTimes.push_back(Comparison::medianMs(1, [&](int) {
                sale
                    = bookProductSale([&form](ProductSale& s) { form.readProductSale(s); }, form.saleLines());
                db.commit();
            }));
        };
        int64_t plainSale = 0;
        auto plainBook = [&] {
            plainBookTimes.push_back(Comparison::medianMs(1, [&](int) {
                plainSale = plain.book(someMember(random).getOid(), productOids, 900000 + run);
            }));
        };
        auto programEdit = [&] {
            editTimes.push_back(Comparison::medianMs(1, [&](int) {
                changeProductSale(
                    sale, [&form](ProductSale& s) { form.readProductSale(s); }, form.saleLines());
                db.commit();
            }));
        };
        auto plainEdit = [&] {
            plainEditTimes.push_back(
                Comparison::medianMs(1, [&](int) { plain.change(plainSale, member.getOid(), productOids); }));
        };
        // In turn, each first in every other round: a commit soon after the other's is the faster.
        if (run % 2 == 0) {
            programBook();
            plainBook();
            programEdit();
            plainEdit();
        } else {
            plainBook();
            programBook();
            plainEdit();
            programEdit();
        }
    }
    print("booking of 5 lines: window read, sale, items, stock, points, durable commit", median(bookTimes),
        median(plainBookTimes));
    Comparison::printAlone("  goal", median(bookTimes), 50);
    print("edit of 5 lines: reversal, stock returned and re-averaged, booked again, durable commit",
        median(editTimes), median(plainEditTimes));
    Comparison::printAlone("  goal", median(editTimes), 50);
    Comparison::printAlone(
        "opening the window for a member (cash packages, invoice number)", median(prepareTimes), 50);
}

// The list's rows as plain SQLite reads them, put into a grid as the list puts them.
const char* const listRows = "SELECT s._oid, s.transDate, m.id, m.chinese, s.invoiceNo, s.quantity, s.price "
                             "FROM ProductSale s LEFT JOIN Member m ON m._oid=s.member ";

// A sale row: its cells as the list shows them.
std::array<QString, 7> saleCells(Plain& rows)
{
    const bool member = sqlite3_column_type(*rows, 2) != SQLITE_NULL;
    return { rows.text(0), QString::fromUtf8(toDateText(dbDateTime(sqlite3_column_int64(*rows, 1)))),
        rows.text(2), member ? rows.text(3) : QStringLiteral("非會員"), rows.text(4), rows.text(5),
        formatDecimals(sqlite3_column_double(*rows, 6)) };
}

void saleList(KesraDatabase& db, int runs)
{
    compareDatedList<TProductSaleListForm>(db, runs, "list",
        { listRows, "s", " ORDER BY s._oid", 7,
            [](StringGrid& grid, Plain& rows) { return fillFromPlain(grid, rows, saleCells); } },
        dayMonthAndYear(), busyMemberNumbers());
    compareDeclinedList<TProductSaleListForm>(db, runs, "list", "ProductSale", manyMembersNumbers());
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    setCurrentTimeForTesting(BusyYears::newestOf(mainDatabase, "ProductSale").stamp);
    // Both sides run on a warm cache: the sales are read once.
    BusyYears::readOnce(mainDatabase, { "SELECT count(*), sum(price), sum(quantity) FROM ProductSale" });
    saleList(mainDatabase, 21);
    bookingAndEdit(mainDatabase, 41);
    return 0;
}
