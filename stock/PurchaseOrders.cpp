#include "stock/PurchaseOrders.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"

namespace {

constexpr int firstOrderNumber = 1000;

// The row of each order with its line sums; the caller appends the condition and the order.
dbQuery orderRows()
{
    return dbQuery(
        "SELECT PurchaseOrder._oid, PurchaseOrder.transDate, PurchaseOrderCategory.name, PurchaseOrder.id,"
        " Supplier.name, coalesce(sum(PurchaseItem.ordered),0), coalesce(sum(PurchaseItem.quantity),0),"
        " coalesce(sum(PurchaseItem.ordered*PurchaseItem.price),0), PurchaseOrder.cancel, "
        "PurchaseOrder.remark"
        " FROM PurchaseOrder"
        " LEFT JOIN PurchaseOrderCategory ON PurchaseOrderCategory._oid=PurchaseOrder.category"
        " LEFT JOIN Supplier ON Supplier._oid=PurchaseOrder.supplier"
        " LEFT JOIN PurchaseOrder_purchaseItems ON PurchaseOrder_purchaseItems._owner=PurchaseOrder._oid"
        " LEFT JOIN PurchaseItem ON PurchaseItem._oid=PurchaseOrder_purchaseItems._ref"
        " WHERE");
}

// Newest first; of one moment the first stored first.
constexpr const char* groupedByOrder
    = "GROUP BY PurchaseOrder._oid ORDER BY PurchaseOrder.transDate DESC, PurchaseOrder._oid";
// The same for a date range, grouped in the order of the date's index, so that the range is read
// from the index and not from every order ever made.
constexpr const char* groupedByDate = "GROUP BY PurchaseOrder.transDate, PurchaseOrder._oid"
                                      " ORDER BY PurchaseOrder.transDate DESC, PurchaseOrder._oid";

bool orderNumbered(int4 number)
{
    dbQuery query;
    query = "id=", number;
    return recordExists<PurchaseOrder>(query);
}

} // namespace

std::optional<int4> typedOrderNumber(const QString& typed)
{
    const std::optional<int64_t> number = typedInteger(typed, 1, int4Highest);
    return number ? std::optional<int4>(int4(*number)) : std::nullopt;
}

int nextPurchaseOrderNumber()
{
    const dbRow highest = mainDatabase.selectRow("SELECT max(id) FROM PurchaseOrder");
    if (highest.size() == 0 || highest.isNull(0))
        return firstOrderNumber;
    if (highest.integer(0) < int4Highest)
        return int(highest.integer(0)) + 1;
    // The highest number is taken: the first free one from the first number up.
    if (!orderNumbered(firstOrderNumber))
        return firstOrderNumber;
    dbQuery firstGap;
    firstGap = "SELECT min(id) + 1 FROM PurchaseOrder p WHERE id >=", firstOrderNumber, "AND id <",
    int4Highest, "AND NOT EXISTS (SELECT 1 FROM PurchaseOrder q WHERE q.id = p.id + 1)";
    return int(mainDatabase.selectRow(firstGap).integer(0));
}

bool purchaseOrderNumberTaken(const QString& typed, std::optional<int4> kept)
{
    const std::optional<int4> number = typedOrderNumber(typed);
    return number && number != kept && orderNumbered(*number);
}

dbQuery purchaseOrderSearch(const PurchaseOrderFilter& filter)
{
    dbQuery query = orderRows();
    if (filter.state == PurchaseOrderState::notReceived) {
        dbQuery shortLine;
        shortLine = "ordered>quantity";
        query.exists("PurchaseOrder", "purchaseItems", shortLine);
        query.append(groupedByOrder);
        return query;
    }
    const QDate day = filter.lastDay;
    query.append("PurchaseOrder.transDate>=");
    query, filter.from,
        "and PurchaseOrder.transDate<=", makeDbDateTime(day.year(), day.month(), day.day(), 23, 59, 59);
    if (!filter.category.isEmpty()) {
        dbQuery named;
        named = "name=", filter.category;
        query.append("and");
        query.through("PurchaseOrder.category", "PurchaseOrderCategory", named);
    }
    if (!filter.number.trimmed().isEmpty()) {
        // A number that is no whole number matches no order.
        const std::optional<int4> number = typedOrderNumber(filter.number);
        query.append("and");
        if (number)
            query.append("PurchaseOrder.id=").bind(int64_t(*number));
        else
            query.append("0");
    }
    if (!filter.remark.trimmed().isEmpty()) {
        query.append("and");
        query.containsUpperCase("PurchaseOrder.remark", filter.remark.toStdString());
    }
    if (filter.state == PurchaseOrderState::notCancelled)
        query.append("and PurchaseOrder.cancel=0");
    else if (filter.state == PurchaseOrderState::cancelled)
        query.append("and PurchaseOrder.cancel<>0");
    query.append(groupedByDate);
    return query;
}

dbQuery purchaseOrderRow(dbReference<PurchaseOrder> order)
{
    dbQuery query = orderRows();
    query.append("PurchaseOrder._oid=").bind(int64_t(order.getOid()));
    query.append(groupedByOrder);
    return query;
}
