#pragma once

#include "platform/StringGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a string grid does with its texts as a whole: sorting and export. `rows` are the grid's rows,
// the caption row first, each with a text for every column.

// Data rows 1 to `count` ordered by the texts of column `col`: as numbers when every non-empty cell
// of them is a number (thousands separators allowed; an empty cell counts as 0), else in the shop's
// text order (an empty cell first). Stable.
QList<int> sortedRowOrder(const QList<QStringList>& rows, int col, int count, bool ascending);

// The rows without column 0 as an HTML table element, texts escaped, data cells aligned as their
// column; and as comma-separated lines (RFC 4180 quoting, CRLF).
QString gridRowsHtml(const QList<QStringList>& rows, const QList<Qt::Alignment>& alignments,
    StringGrid::FormulaCells formulas);
QString gridRowsCsv(const QList<QStringList>& rows, StringGrid::FormulaCells formulas);

// Replaces the file with the text in UTF-8, whole or not at all; false when writing fails.
bool writeUtf8File(const QString& path, const QString& text);
