#pragma once

#include "data/SalesRecords.h"
#include "data/dbQuery.h"

#include <QDate>
#include <QString>

// Purchase orders as the purchase-order list finds and numbers them ("注銷" is deletePurchaseOrder
// of stock/PurchaseLines.h). Nothing here commits.

// The number proposed for a new order: the highest order number + 1; 1000 while there is none.
int nextPurchaseOrderNumber();
// Whether an order has the typed number; a text that is no whole number matches none.
bool purchaseOrderNumberTaken(const QString& typed);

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
// The one SELECT of the orders the filter finds, newest first, with their line sums. "未存入" finds
// every order with a line ordered beyond what it received, whatever the other filters say.
dbQuery purchaseOrderSearch(const PurchaseOrderFilter& filter);
// The same row of one order.
dbQuery purchaseOrderRow(dbReference<PurchaseOrder> order);
