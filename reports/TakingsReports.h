#pragma once

#include "data/dbTypes.h"

#include <QList>
#include <QStringList>

// The takings and package reports of the reports window over a range of transDate, both ends
// included. Each returns the report's rows below its header row, every cell a text: counts and
// minutes as whole numbers, amounts with the program's decimals. They read only.

// By kind of takings (package purchases, single visits, product sales not paid from a package),
// then by payment method with fees. Takings without a listed method come under "其他".
QList<QStringList> incomeReport(dbDateTime from, dbDateTime to);
// Package purchases by service: count, price, free amount, minutes, free minutes.
QList<QStringList> packageBuyReport(dbDateTime from, dbDateTime to);
// Package uses by service: count, price, minutes.
QList<QStringList> packageUseReport(dbDateTime from, dbDateTime to);
// As the package uses, at the value the uses realised (priceValue).
QList<QStringList> packageRealizeReport(dbDateTime from, dbDateTime to);
// Single-visit sales by service: count, price, minutes.
QList<QStringList> saleReport(dbDateTime from, dbDateTime to);
// Beauty goods bought, by good in stored order, with a total.
QList<QStringList> beautyReport(dbDateTime from, dbDateTime to);
