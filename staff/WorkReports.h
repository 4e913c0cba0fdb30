#pragma once

#include "data/dbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// The reports of the work report window: what each employee served, earned and sold between two
// moments, both included. Each report gives its columns and its rows below the header as texts;
// employees appear in the order of their names. Sums and counts are computed by the database.

struct WorkReport {
    struct Column {
        QString title;
        int width = 0; // 0: the grid's default width
    };
    QList<Column> columns;
    QList<QStringList> rows; // below the header, one text per column
    QString refusal; // why the report could not be made; rows is then empty
};

// Minutes and visits served per service category by package uses and single sales, a total column
// and the total row "總數:". A cell reads "2次1小時15分": the visits (records of fewer than 10),
// then the minutes of the records of 10 or more as hours and minutes.
WorkReport minutesAndVisitsReport(dbDateTime from, dbDateTime to);

// Amounts served per service category (records of a price above 0), a total column and the total
// row "總數:". Zero amounts are shown empty.
WorkReport amountsReport(dbDateTime from, dbDateTime to);

// Per service category the minutes or visits served and the commission earned from the employee's
// Commission row of the category, and the commission total; no total row. Refused, naming the
// employee and category, when an employee served a category without a Commission row.
WorkReport serviceCommissionReport(dbDateTime from, dbDateTime to);

// Per employee the product sales and package purchases made (a shared one counts once for each of
// its two employees at half its price) and the commissions at the employee's two rates, with the
// total row "總數" when any employee has a row.
WorkReport salesCommissionReport(dbDateTime from, dbDateTime to);

// Every item of every product sale, employee by employee: a section row, the line rows, a total
// row and an empty row. A shared sale is listed under both employees at half.
WorkReport productSalesReport(dbDateTime from, dbDateTime to);

// Every package purchase, employee by employee, laid out as productSalesReport.
WorkReport packageSalesReport(dbDateTime from, dbDateTime to);

// The day and month of the stamp in local time, "dd/mm".
QString dayMonthText(dbDateTime date);
