#include "ui/FlatSheet.h"

#include <QDate>
#include <QRegularExpression>
#include <set>

namespace {

// A double holds 15 decimal digits exactly; a longer number is kept as text.
constexpr qsizetype mostDigits = 15;

// How a cell is written: its value type, its value (empty for text) and the name of the number
// format that shows the value as the text reads (empty for text).
struct SheetValue {
    const char* type;
    QString value;
    QString format;
};

std::optional<SheetValue> numberValue(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^(-?)(0|[1-9]\\d*|[1-9]\\d{0,2}(?:,\\d{3})+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2).remove(u',');
    const QString decimals = m.captured(3);
    if (whole.size() + decimals.size() > mostDigits)
        return std::nullopt;
    const bool zero = whole == u"0" && decimals.count(u'0') == decimals.size();
    if (zero && !m.captured(1).isEmpty())
        return std::nullopt; // "-0" would show as "0"
    const bool grouped = m.captured(2).contains(u',');
    QString value = m.captured(1) + whole;
    if (!decimals.isEmpty())
        value += u'.' + decimals;
    return SheetValue { "float", value, QString(grouped ? u'G' : u'N') + QString::number(decimals.size()) };
}

// Year-first dates from 1901 on, where Calc's and the 97-2003 workbook's day counts agree.
std::optional<SheetValue> dateValue(const QString& text)
{
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch m = yearFirst.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1901)
        return std::nullopt;
    // The format shows month and day with as many digits as the text has.
    return SheetValue { "date", date.toString(Qt::ISODate),
        QStringLiteral("D%1%2").arg(m.captured(2).size()).arg(m.captured(3).size()) };
}

// A text as an attribute value: markup escaped, tabs and line breaks as character references so
// that XML keeps them, other control characters left out.
QString attributeText(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text.toHtmlEscaped()
        .replace(u'\t', QStringLiteral("&#9;"))
        .replace(u'\n', QStringLiteral("&#10;"))
        .replace(u'\r', QStringLiteral("&#13;"));
}

// The number format and the cell style of a format name: N<decimals> plain, G<decimals> with
// thousands separators, D<month digits><day digits> a year-first date.
QString formatStyles(const QString& name)
{
    QString format;
    if (name.startsWith(u'D')) {
        auto part = [](const char* element, QChar digits) {
            return QStringLiteral("<number:%1%2/>")
                .arg(QString::fromLatin1(element),
                    digits == u'2' ? QStringLiteral(" number:style=\"long\"") : QString());
        };
        format = QStringLiteral("<number:date-style style:name=\"%1\"><number:year number:style=\"long\"/>"
                                "<number:text>/</number:text>%2<number:text>/</number:text>%3"
                                "</number:date-style>")
                     .arg(name, part("month", name.at(1)), part("day", name.at(2)));
    } else {
        const QString decimals = name.mid(1);
        format = QStringLiteral("<number:number-style style:name=\"%1\" number:language=\"en\" "
                                "number:country=\"US\"><number:number number:decimal-places=\"%2\" "
                                "number:min-decimal-places=\"%2\" number:min-integer-digits=\"1\"%3/>"
                                "</number:number-style>")
                     .arg(name, decimals,
                         name.startsWith(u'G') ? QStringLiteral(" number:grouping=\"true\"") : QString());
    }
    return format
        + QStringLiteral("<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                         "style:data-style-name=\"%1\"/>\n")
              .arg(name);
}

} // namespace

QByteArray cellsAsFlatSheet(const SheetCells& rows)
{
    std::set<QString> formats;
    QString body;
    for (const auto& row : rows) {
        body += QStringLiteral("<table:table-row>");
        for (const QString& text : row) {
            if (text.isEmpty()) {
                body += QStringLiteral("<table:table-cell/>");
                continue;
            }
            std::optional<SheetValue> value = numberValue(text);
            if (!value)
                value = dateValue(text);
            if (!value) {
                body
                    += QStringLiteral("<table:table-cell office:value-type=\"string\" office:string-value=\"")
                    + attributeText(text) + QStringLiteral("\"/>");
                continue;
            }
            formats.insert(value->format);
            body += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"%2\" "
                                   "office:%3=\"%4\"/>")
                        .arg(value->format, QLatin1String(value->type),
                            value->type == QLatin1String("date") ? QStringLiteral("date-value")
                                                                 : QStringLiteral("value"),
                            value->value);
        }
        body += QStringLiteral("</table:table-row>\n");
    }
    // A sheet needs a row for Calc to make it.
    if (rows.empty())
        body = QStringLiteral("<table:table-row><table:table-cell/></table:table-row>\n");

    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:automatic-styles>\n");
    for (const QString& format : formats)
        xml += formatStyles(format);
    xml += QStringLiteral("</office:automatic-styles>\n<office:body><office:spreadsheet>"
                          "<table:table table:name=\"Sheet1\">\n");
    xml += body;
    xml += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document>\n");
    return xml.toUtf8();
}
