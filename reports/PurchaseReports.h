#pragma once

#include "data/SalesRecords.h"

#include <QList>
#include <QStringList>

// The purchase reports as grid rows below the header: every cell a text, numbers formatted, column 0
// the object identifier of the row's record where the row has one. An empty list when no order
// matches. Ranges run from `from` to `to`, both included; cancelled orders are left out of them.

using ReportRows = QList<QStringList>;

// One row per order category of the range's orders, in the order of the categories' identifiers:
// identifier, name, payment method, "是"/"否" for cash, ordered quantity and its amount (ordered
// quantities, not received ones); then the total row "總數:", the number of categories and the sum
// of the amounts as shown.
ReportRows purchasePaymentRows(dbDateTime from, dbDateTime to);

enum class PurchaseDetailOrder { byDate, bySupplierThenDate };

// Every order of the range with its lines: the order's row carries its first line, each further
// line has a row of its own, then the order's "總數" row and an empty row; at the end two empty rows
// and the totals "總金額: ", "總數量: " and "總存入: " with the numbers of the first and last order.
ReportRows purchaseDetailRows(dbDateTime from, dbDateTime to, PurchaseDetailOrder order);

// Every line not fully received, of any date and state, by order in stored order: the order's date
// and number on its first such line only; then the total row "總數:", the number of lines and the
// sums of the ordered and missing quantities.
ReportRows unreceivedPurchaseRows();
