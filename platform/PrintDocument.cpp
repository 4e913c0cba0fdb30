#include "platform/PrintDocument.h"

#include "platform/Printers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>

QFont PrintDocument::pointFont(QFont font, double points)
{
    font.setPixelSize(qRound(points * pixelsPerInch / 72.0));
    return font;
}

PrintDocument::PrintDocument() = default;

void PrintDocument::setPageSize(const QPageSize& size)
{
    paper = size;
}

void PrintDocument::setOrientation(QPageLayout::Orientation orientation)
{
    turn = orientation;
}

QSizeF PrintDocument::pagePixels() const
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    const QSizeF px(mm.width() * pixelsPerMm, mm.height() * pixelsPerMm);
    return turn == QPageLayout::Landscape ? px.transposed() : px;
}

void PrintDocument::clear()
{
    pages.clear();
}

int PrintDocument::addPage()
{
    pages.emplace_back();
    return pageCount() - 1;
}

PrintDocument::Page& PrintDocument::pageAt(int page)
{
    while (pageCount() <= page)
        addPage();
    return pages[page];
}

double PrintDocument::textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(pageFont(font)).horizontalAdvance(text);
}

double PrintDocument::textHeight(const QFont& font)
{
    return QFontMetricsF(pageFont(font)).height();
}

void PrintDocument::drawText(int page, QPointF topLeft, const QString& text, const QFont& font)
{
    const QRectF box(topLeft, QSizeF(textWidth(text, font), textHeight(font)));
    pageAt(page).texts.push_back({ box, text, pageFont(font), Qt::AlignLeft | Qt::AlignTop, false });
}

void PrintDocument::drawCentredText(int page, double y, const QString& text, const QFont& font)
{
    drawText(page, QPointF((pagePixels().width() - textWidth(text, font)) / 2, y), text, font);
}

void PrintDocument::drawTextInBox(
    int page, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment alignment)
{
    pageAt(page).texts.push_back({ box, text, pageFont(font), alignment, true });
}

void PrintDocument::drawLine(int page, QLineF line, const QPen& pen)
{
    pageAt(page).lines.push_back({ line, pen });
}

void PrintDocument::drawRect(int page, const QRectF& box, const QPen& pen)
{
    drawLine(page, QLineF(box.topLeft(), box.topRight()), pen);
    drawLine(page, QLineF(box.bottomLeft(), box.bottomRight()), pen);
    drawLine(page, QLineF(box.topLeft(), box.bottomLeft()), pen);
    drawLine(page, QLineF(box.topRight(), box.bottomRight()), pen);
}

void PrintDocument::render(QPainter& painter, int page, double scale) const
{
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(0, 0), pagePixels()));
    const Page& p = pages[page];
    for (const ImageItem& item : p.images)
        painter.drawImage(item.topLeft, item.image);
    for (const LineItem& item : p.lines) {
        painter.setPen(item.pen);
        painter.drawLine(item.line);
    }
    for (const TextItem& item : p.texts) {
        painter.setPen(item.colour);
        painter.setFont(item.font);
        painter.drawText(item.box, int(item.alignment) | (item.clip ? 0 : int(Qt::TextDontClip)), item.text);
    }
    painter.restore();
}

QImage PrintDocument::pageImage(int page, double scale) const
{
    QImage image((pagePixels() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(painter, page, scale);
    return image;
}

bool PrintDocument::print(QPrinter& printer, int first, int last, QString* error) const
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    first = std::max(first, 1);
    last = std::min(last, pageCount());
    if (first > last)
        return fail(QStringLiteral("沒有頁可列印."));

    // The layout keeps its own 5 mm margins, so the painter's origin is the paper's corner.
    printer.setPageLayout(QPageLayout(paper, turn, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("無法開始列印到 ") + printer.printerName());
    const double scale = printer.resolution() / pixelsPerInch;
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage())
            return fail(QStringLiteral("列印失敗."));
        render(painter, page - 1, scale);
    }
    if (!painter.end())
        return fail(QStringLiteral("列印失敗."));
    return true;
}

bool PrintDocument::writePdf(const QString& path, int first, int last, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return print(printer, first, last, error);
}

QFont PrintDocument::pageFont(QFont font)
{
    if (font.pixelSize() <= 0)
        font.setPixelSize(qRound(font.pointSizeF() * pixelsPerInch / 72.0));
    return font;
}

void PrintDocument::setPageSizeMm(double width, double height)
{
    paper = QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    turn = QPageLayout::Portrait;
}

void PrintDocument::drawTextMm(
    int page, QPointF topLeftMm, const QString& text, const QFont& font, const QColor& colour)
{
    const QFont shown = pageFont(font);
    const QRectF box(topLeftMm * pixelsPerMm, QSizeF(textWidth(text, shown), textHeight(shown)));
    pageAt(page).texts.push_back({ box, text, shown, Qt::AlignLeft | Qt::AlignTop, false, colour });
}

void PrintDocument::drawTextInBoxMm(int page, const QRectF& boxMm, const QString& text, const QFont& font,
    Qt::Alignment alignment, const QColor& colour)
{
    const QRectF box(boxMm.topLeft() * pixelsPerMm, boxMm.size() * pixelsPerMm);
    pageAt(page).texts.push_back({ box, text, pageFont(font), alignment, false, colour });
}

void PrintDocument::drawTextWithinBoxMm(int page, const QRectF& boxMm, const QString& text, const QFont& font,
    Qt::Alignment alignment, const QColor& colour)
{
    // Unhinted, so that the widths measured here are the widths printed at any resolution.
    QFont shown = pageFont(font);
    shown.setHintingPreference(QFont::PreferNoHinting);
    const QRectF box(boxMm.topLeft() * pixelsPerMm, boxMm.size() * pixelsPerMm);
    const QFontMetricsF metrics(shown);
    const int room = std::max(1, int(box.height() / metrics.lineSpacing()));

    QTextLayout layout(text, shown);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // A line of one character too wide for the box is left empty.
    auto within = [&metrics, &box](QString line) {
        while (!line.isEmpty() && metrics.horizontalAdvance(line) > box.width())
            line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
        return line;
    };
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (lines.size() == room - 1) {
            lines << within(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width()));
            break;
        }
        lines << within(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    pageAt(page).texts.push_back({ box, lines.join(u'\n'), shown, alignment, true, colour });
}

void PrintDocument::drawLineMm(int page, QLineF lineMm, const QColor& colour)
{
    drawLine(page, QLineF(lineMm.p1() * pixelsPerMm, lineMm.p2() * pixelsPerMm), QPen(colour, 1));
}

void PrintDocument::drawImageMm(int page, QPointF topLeftMm, const QImage& image)
{
    QImage placed = image;
    placed.setDevicePixelRatio(1);
    pageAt(page).images.push_back({ topLeftMm * pixelsPerMm, placed });
}

int PrintDocument::textWidthMm(const QString& text, const QFont& font)
{
    return int(textWidth(text, pageFont(font)) * mmPerPixel);
}

bool PrintDocument::printTo(const QString& printerName, QString* error) const
{
    QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        info = QPrinterInfo::printerInfo(currentPrinterName());
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("沒有列印機.");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return print(printer, 1, pageCount(), error);
}
