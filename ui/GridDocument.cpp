#include "ui/GridDocument.h"

#include "platform/StringGrid.h"

#include <QString>
#include <algorithm>

namespace {

// Writer lays out one table of thousands of rows in a time that grows with the square of its rows,
// so the rows go into tables of this many rows, one straight after the other; a .doc file holds
// them as one table.
constexpr int rowsPerTable = 100;
constexpr double textWidthCm = 19;

// Cell text as paragraph content: markup escaped, line breaks and tabs kept, other control
// characters (which XML cannot hold) left out.
QString paragraphText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("<text:line-break/>");
        else if (c == u'\t')
            out += QStringLiteral("<text:tab/>");
        else if (c.unicode() < 0x20)
            continue;
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else
            out += c;
    }
    return out;
}

// Text is 10 points, in Hong Kong Chinese for every script: with one language, Writer keeps its line
// breaking rules at hand instead of loading them again at every change between Latin and Chinese
// text, which took a quarter of the conversion.
QString styles(const StringGrid& grid)
{
    QString xml = QStringLiteral(
        "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
        "fo:font-size=\"10pt\" style:font-size-asian=\"10pt\" fo:language=\"zh\" fo:country=\"HK\" "
        "style:language-asian=\"zh\" style:country-asian=\"HK\"/></style:default-style></office:styles>\n"
        "<office:automatic-styles>\n"
        "<style:page-layout style:name=\"Page\"><style:page-layout-properties fo:page-width=\"21cm\" "
        "fo:page-height=\"29.7cm\" fo:margin-top=\"1cm\" fo:margin-bottom=\"1cm\" fo:margin-left=\"1cm\" "
        "fo:margin-right=\"1cm\"/></style:page-layout>\n"
        "<style:style style:name=\"Grid\" style:family=\"table\"><style:table-properties "
        "style:width=\"%1cm\" table:align=\"left\"/></style:style>\n"
        "<style:style style:name=\"Cell\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:padding=\"0.05cm\" fo:border=\"0.5pt solid #000000\"/></style:style>\n"
        "<style:style style:name=\"Bold\" style:family=\"paragraph\"><style:text-properties "
        "fo:font-weight=\"bold\" style:font-weight-asian=\"bold\"/></style:style>\n"
        "<style:style style:name=\"Right\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"end\"/></style:style>\n")
                      .arg(textWidthCm);
    int total = 0;
    for (int col = 1; col < grid.colCount(); ++col)
        total += std::max(grid.colWidth(col), 1);
    for (int col = 1; col < grid.colCount(); ++col) {
        const int width = std::max(grid.colWidth(col), 1);
        xml += QStringLiteral("<style:style style:name=\"Col%1\" style:family=\"table-column\">"
                              "<style:table-column-properties style:column-width=\"%2cm\" "
                              "style:rel-column-width=\"%3*\"/></style:style>\n")
                   .arg(col)
                   .arg(textWidthCm * width / std::max(total, 1), 0, 'f', 3)
                   .arg(width);
    }
    return xml
        + QStringLiteral(
            "</office:automatic-styles>\n<office:master-styles><style:master-page "
            "style:name=\"Standard\" style:page-layout-name=\"Page\"/></office:master-styles>\n");
}

QString row(const StringGrid& grid, int r)
{
    QString xml = QStringLiteral("<table:table-row>");
    for (int col = 1; col < grid.colCount(); ++col) {
        const QString style = r == 0                     ? QStringLiteral(" text:style-name=\"Bold\"")
            : grid.columnAlignment(col) & Qt::AlignRight ? QStringLiteral(" text:style-name=\"Right\"")
                                                         : QString();
        xml += QStringLiteral("<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">"
                              "<text:p%1>%2</text:p></table:table-cell>")
                   .arg(style, paragraphText(grid.cells(col, r)));
    }
    return xml + QStringLiteral("</table:table-row>\n");
}

} // namespace

QByteArray gridAsFlatDocument(const StringGrid& grid)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n");
    xml += styles(grid);
    xml += QStringLiteral("<office:body><office:text>\n");
    for (int first = 0; first < grid.rowCount(); first += rowsPerTable) {
        xml += QStringLiteral("<table:table table:name=\"Grid%1\" table:style-name=\"Grid\">\n")
                   .arg(first / rowsPerTable + 1);
        for (int col = 1; col < grid.colCount(); ++col)
            xml += QStringLiteral("<table:table-column table:style-name=\"Col%1\"/>").arg(col);
        for (int r = first; r < std::min(first + rowsPerTable, grid.rowCount()); ++r)
            xml += row(grid, r);
        xml += QStringLiteral("</table:table>\n");
    }
    xml += QStringLiteral("</office:text></office:body></office:document>\n");
    return xml.toUtf8();
}
