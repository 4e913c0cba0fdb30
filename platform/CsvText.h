#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated text as spreadsheet programs write it: fields with a comma, quote or line break
// are quoted, a quote inside a quoted field is doubled.
QList<QStringList> parseCsv(const QString& text);
// One line of fields in that form, without the line break.
QString csvLine(const QStringList& fields);

// Whether a spreadsheet could take the text of a cell for a formula: it begins with a tab or a
// carriage return, or, past any leading blanks, with "=", "+", "-" or "@" without being a number
// ("-1,234.50" and "+5" are numbers).
bool couldBeTakenForFormula(const QString& text);
