#pragma once

#include "data/SalesRecords.h"
#include "data/dbQuery.h"

#include <QDate>
#include <QString>
#include <optional>

// Purchase orders as the purchase-order list finds and numbers them ("注銷" is deletePurchaseOrder
// of stock/PurchaseLines.h). Nothing here commits.

// A typed order number: a whole number from 1 that fits the order's number field ("01000" is 1000).
std::optional<int4> typedOrderNumber(const QString& typed);
// The number proposed for a new order: the highest order number + 1; 1000 while there is none.
// Once the highest number that fits is taken, the first free number from 1000 up.
int nextPurchaseOrderNumber();
// Whether an order has the typed number, other than `kept` (the number of the order being
// changed, which it may keep however it is typed); a text that is no order number matches none.
bool purchaseOrderNumberTaken(const QString& typed, std::optional<int4> kept = std::nullopt);

enum class PurchaseOrderState { all, notCancelled, cancelled, notReceived };

// The list's filters. `category` empty: every category; `number` and `remark` blank: no filter.
struct PurchaseOrderFilter {
    dbDateTime from = {};
    QDate lastDay = {}; // orders up to this day's last second
    QString category = {};
    QString number = {};
    QString remark = {}; // as typed in the upper-case field; the stored remark's case is ignored
    PurchaseOrderState state = PurchaseOrderState::all;
};

// The columns of an order's row, in this order: _oid, transDate, the category's name, id, the
// supplier's name (NULL without a supplier), the sums of the lines' ordered and received
// quantities and of ordered x price, cancel, remark.
enum PurchaseOrderColumn {
    orderOid,
    orderDate,
    orderCategory,
    orderNumber,
    orderSupplier,
    orderOrdered,
    orderReceived,
    orderAmount,
    orderCancelled,
    orderRemark
};
// The one SELECT of the orders the filter finds, newest first (of one moment the first stored
// first), with their line sums. "未存入" finds every order with a line ordered beyond what it
// received, whatever the other filters say.
dbQuery purchaseOrderSearch(const PurchaseOrderFilter& filter);
// The same row of one order.
dbQuery purchaseOrderRow(dbReference<PurchaseOrder> order);
