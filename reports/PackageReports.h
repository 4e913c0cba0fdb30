#pragma once

#include "data/dbTypes.h"

#include <QList>
#include <QStringList>

// The package balance, package expiry and product sale reports of the reports window. Each returns
// the rows below the header row as texts; they read only.

// The packages bought at or before `asOf` with their balance as it stood at that moment (today's
// balance with the later uses given back, and for an amount package the later product sales it
// paid), listed when that balance is not 0, by member and package number; then the total row.
// Nothing at all when no package is listed.
QList<QStringList> packageBalanceReport(dbDateTime asOf);
// The packages expiring from `from` to `to` (both included) that still hold minutes or an amount,
// with their balances now; then the total row. Nothing when none is listed.
QList<QStringList> packageExpiryReport(dbDateTime from, dbDateTime to);
// The products sold in the range, by product number: quantity, cash amount, profit, amount paid from
// packages and the stock now; then the total row, always.
QList<QStringList> productSaleReport(dbDateTime from, dbDateTime to);
