#include "reports/PurchaseReports.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"

namespace {

// The orders of the range that are not cancelled, joined to their lines in l and i (an order without
// lines comes once, with NULL line columns) and then to `joins`; `columns` selected from them.
dbQuery ordersWithLines(const char* columns, const char* joins, dbDateTime from, dbDateTime to)
{
    const std::string head = std::string("SELECT ") + columns + " FROM PurchaseOrder o LEFT JOIN"
        + " (PurchaseOrder_purchaseItems l JOIN PurchaseItem i ON i._oid = l._ref) ON l._owner = o._oid "
        + joins + " WHERE o.transDate BETWEEN";
    dbQuery q(head.c_str());
    q, from, "AND", to, "AND o.cancel = 0";
    return q;
}

QString textOf(const dbRow& row, int column)
{
    return QString::fromStdString(row.text(column));
}

QString orderDate(const dbRow& row, int column)
{
    return toDateText(dbDateTime(row.integer(column)));
}

double sumOfColumn(const ReportRows& rows, int column)
{
    double sum = 0;
    for (const QStringList& row : rows)
        sum += parseRealText(row[column]);
    return sum;
}

QStringList emptyRow(int columns)
{
    return QStringList(QList<QString>(columns));
}

} // namespace

ReportRows purchasePaymentRows(dbDateTime from, dbDateTime to)
{
    dbQuery q = ordersWithLines(
        "o.category, c.name, c.payMethod, c.cash, total(i.ordered), total(i.ordered * i.price)",
        "LEFT JOIN PurchaseOrderCategory c ON c._oid = o.category", from, to);
    q.append("GROUP BY o.category ORDER BY o.category");

    ReportRows rows;
    for (const dbRow& row : mainDatabase.selectRows(q))
        rows.append({ textOf(row, 0), textOf(row, 1), textOf(row, 2), row.integer(3) ? "是" : "否",
            formatMoney(row.real(4)), formatDecimals(row.real(5)) });
    if (!rows.isEmpty())
        rows.append(
            { "", "", "總數:", QString::number(rows.size()), "", formatDecimals(sumOfColumn(rows, 5)) });
    return rows;
}

ReportRows purchaseDetailRows(dbDateTime from, dbDateTime to, PurchaseDetailOrder order)
{
    dbQuery q = ordersWithLines("o._oid, o.transDate, o.id, s._oid IS NULL, s.name, i._oid IS NULL, p.id, "
                                "p.name, i.price, i.ordered, i.quantity",
        "LEFT JOIN Supplier s ON s._oid = o.supplier LEFT JOIN Product p ON p._oid = i.product", from, to);
    q.append(order == PurchaseDetailOrder::byDate ? "ORDER BY o.transDate, o._oid, l._pos"
                                                  : "ORDER BY o.supplier, o.transDate, o._oid, l._pos");

    constexpr int columns = 10;
    ReportRows rows;
    double amount = 0, ordered = 0, received = 0;
    double orderAmount = 0, orderOrdered = 0, orderReceived = 0;
    QString firstNumber, lastNumber;
    int64_t currentOrder = 0;
    auto closeOrder = [&] {
        QStringList& last = rows.last();
        last[6] = "總數";
        last[7] = formatMoney(orderOrdered);
        last[8] = formatMoney(orderReceived);
        last[9] = formatDecimals(orderAmount);
        rows.append(emptyRow(columns));
    };
    for (const dbRow& row : mainDatabase.selectRows(q)) {
        if (rows.isEmpty() || row.integer(0) != currentOrder) {
            if (!rows.isEmpty())
                closeOrder();
            currentOrder = row.integer(0);
            lastNumber = textOf(row, 2);
            if (firstNumber.isEmpty())
                firstNumber = lastNumber;
            QStringList orderRow = emptyRow(columns);
            orderRow[0] = textOf(row, 0);
            orderRow[1] = orderDate(row, 1);
            orderRow[2] = lastNumber;
            orderRow[3] = row.integer(3) ? "非供應商" : textOf(row, 4);
            rows.append(orderRow);
            orderAmount = orderOrdered = orderReceived = 0;
        }
        if (row.integer(5))
            continue; // an order without lines
        const double price = row.real(8), lineOrdered = row.real(9), lineReceived = row.real(10);
        QStringList& last = rows.last();
        last[4] = textOf(row, 6);
        last[5] = textOf(row, 7);
        last[6] = formatDecimals(price);
        last[7] = formatMoney(lineOrdered);
        last[8] = formatMoney(lineReceived);
        last[9] = formatDecimals(lineOrdered * price);
        rows.append(emptyRow(columns));
        orderAmount += lineOrdered * price;
        orderOrdered += lineOrdered;
        orderReceived += lineReceived;
        amount += lineOrdered * price;
        ordered += lineOrdered;
        received += lineReceived;
    }
    if (rows.isEmpty())
        return rows;
    closeOrder();

    rows.append(emptyRow(columns));
    rows.append(emptyRow(columns));
    QStringList totalAmount = emptyRow(columns);
    totalAmount[8] = "總金額: ";
    totalAmount[9] = formatDecimals(amount);
    QStringList totalOrdered = emptyRow(columns);
    totalOrdered[1] = "採購編號:";
    totalOrdered[8] = "總數量: ";
    totalOrdered[9] = formatDecimals(ordered);
    QStringList totalReceived = emptyRow(columns);
    totalReceived[1] = "由:";
    totalReceived[2] = firstNumber;
    totalReceived[3] = "至";
    totalReceived[4] = lastNumber;
    totalReceived[8] = "總存入: ";
    totalReceived[9] = formatDecimals(received);
    rows << totalAmount << totalOrdered << totalReceived;
    return rows;
}

ReportRows unreceivedPurchaseRows()
{
    const dbQuery q = "SELECT o._oid, o.transDate, o.id, p.id, p.name, i.ordered, i.ordered - i.quantity"
                      " FROM PurchaseOrder o JOIN PurchaseOrder_purchaseItems l ON l._owner = o._oid"
                      " JOIN PurchaseItem i ON i._oid = l._ref LEFT JOIN Product p ON p._oid = i.product"
                      " WHERE i.quantity < i.ordered ORDER BY o._oid, l._pos";
    ReportRows rows;
    int64_t currentOrder = 0;
    for (const dbRow& row : mainDatabase.selectRows(q)) {
        const bool firstOfOrder = rows.isEmpty() || row.integer(0) != currentOrder;
        currentOrder = row.integer(0);
        rows.append(
            { textOf(row, 0), firstOfOrder ? orderDate(row, 1) : "", firstOfOrder ? textOf(row, 2) : "",
                textOf(row, 3), textOf(row, 4), formatMoney(row.real(5)), formatMoney(row.real(6)) });
    }
    if (!rows.isEmpty())
        rows.append({ "", "總數:", QString::number(rows.size()), "", "", formatMoney(sumOfColumn(rows, 5)),
            formatMoney(sumOfColumn(rows, 6)) });
    return rows;
}
