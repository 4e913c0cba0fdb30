#include "platform/GridRows.h"

#include "data/Big5.h"
#include "platform/CsvText.h"

#include <QSaveFile>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

std::optional<double> numberOf(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int textCompare(const QString& a, const QString& b)
{
    QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return big5Compare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

} // namespace

QList<int> sortedRowOrder(const QList<QStringList>& rows, int col, int count, bool ascending)
{
    QList<int> order(std::max(count, 0));
    std::iota(order.begin(), order.end(), 1);

    bool numeric = true;
    QList<double> numbers(rows.size(), 0.0);
    for (int row : order) {
        const QString& text = rows[row][col];
        if (text.trimmed().isEmpty())
            continue; // empty cells sort as 0 among numbers, first among texts
        std::optional<double> value = numberOf(text);
        if (!value) {
            numeric = false;
            break;
        }
        numbers[row] = *value;
    }
    auto less = [&](int a, int b) {
        if (numeric)
            return numbers[a] < numbers[b];
        return textCompare(rows[a][col], rows[b][col]) < 0;
    };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    return order;
}

QString gridRowsHtml(
    const QList<QStringList>& rows, const QList<Qt::Alignment>& alignments, StringGrid::FormulaCells formulas)
{
    // A text number format, as each of the common spreadsheets reads it.
    const QString asText = QStringLiteral(" sdnum=\"1033;0;@\" style=\"mso-number-format:'\\@'\"");
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    for (int row = 0; row < rows.size(); ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 1; col < rows[row].size(); ++col) {
            const QString& text = rows[row][col];
            QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
            QString attributes;
            if (row > 0 && alignments[col] & Qt::AlignRight)
                attributes = QStringLiteral(" align=\"right\"");
            else if (row > 0 && alignments[col] & Qt::AlignHCenter)
                attributes = QStringLiteral(" align=\"center\"");
            if (formulas == StringGrid::FormulaCells::MarkedAsText && couldBeTakenForFormula(text))
                attributes += asText;
            html += QStringLiteral("<%1%2>%3</%1>").arg(tag, attributes, text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString gridRowsCsv(const QList<QStringList>& rows, StringGrid::FormulaCells formulas)
{
    QString csv;
    for (const QStringList& row : rows) {
        QStringList fields = row.mid(1);
        if (formulas == StringGrid::FormulaCells::MarkedAsText)
            for (QString& field : fields)
                if (couldBeTakenForFormula(field))
                    field.prepend(u'\'');
        csv += csvLine(fields) + QStringLiteral("\r\n");
    }
    return csv;
}

bool writeUtf8File(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
