#include "platform/CsvText.h"

#include <QRegularExpression>

QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QString csvLine(const QStringList& fields)
{
    QStringList out;
    for (const QString& field : fields) {
        if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
            QString doubled = field;
            doubled.replace(u'"', QStringLiteral("\"\""));
            out << u'"' + doubled + u'"';
        } else {
            out << field;
        }
    }
    return out.join(u',');
}

bool couldBeTakenForFormula(const QString& text)
{
    if (text.startsWith(u'\t') || text.startsWith(u'\r'))
        return true;
    const QString start = text.trimmed();
    if (start.isEmpty() || !QStringLiteral("=+-@").contains(start.front()))
        return false;
    // "-1,234.50", "+5", "-.5"
    static const QRegularExpression number(
        QStringLiteral("^[+-]?((\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d*)?|\\.\\d+)$"));
    return !number.match(start).hasMatch();
}
