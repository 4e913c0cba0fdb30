#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

// A document of pages for preview and printing. Everything is placed in page pixels (1/96 inch)
// measured from the top-left corner of the paper, so one layout fits the screen, the printer and
// PDF alike. Pages have 5 mm margins on every side. A font sized in points is taken at 72 points
// to the inch of the page, whatever the device.
class PrintDocument {
public:
    static constexpr double pixelsPerInch = 96.0;
    static constexpr double pixelsPerMm = pixelsPerInch / 25.4;
    static constexpr double marginMm = 5.0;

    static double mmToPixels(double mm) { return mm * pixelsPerMm; }
    // A font of the given size in points, fixed in page pixels so that it prints the same size
    // on every device.
    static QFont pointFont(QFont font, double points);

    PrintDocument();

    void setPageSize(const QPageSize& size);
    QPageSize pageSize() const { return paper; }
    void setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const { return turn; }
    // The paper as laid out (landscape swaps the sides), in page pixels.
    QSizeF pagePixels() const;
    // The lowest y that content may reach above the bottom margin.
    double bottomLimit() const { return pagePixels().height() - mmToPixels(marginMm); }

    // Removes every page.
    void clear();
    int pageCount() const { return int(pages.size()); }
    // Appends an empty page and returns its index (0-based).
    int addPage();

    // Text with its top-left corner at the point, on page index (pages are added as needed).
    void drawText(int page, QPointF topLeft, const QString& text, const QFont& font);
    // Text centred across the page, its top at y.
    void drawCentredText(int page, double y, const QString& text, const QFont& font);
    // Text aligned inside a box and clipped to it.
    void drawTextInBox(
        int page, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment alignment);
    void drawLine(int page, QLineF line, const QPen& pen = QPen(Qt::black, 1));
    void drawRect(int page, const QRectF& box, const QPen& pen = QPen(Qt::black, 1));

    static double textWidth(const QString& text, const QFont& font);
    static double textHeight(const QFont& font);

    // Paints page index with the paper's top-left corner at the painter's origin, scale device
    // pixels to one page pixel.
    void render(QPainter& painter, int page, double scale) const;

    // Prints pages first to last (1-based, both included) through the printer, which this sets to
    // the document's paper. False with the reason in error when nothing could be printed.
    bool print(QPrinter& printer, int first, int last, QString* error = nullptr) const;
    // Writes pages first to last (1-based) as a PDF file.
    bool writePdf(const QString& path, int first, int last, QString* error = nullptr) const;

private:
    struct TextItem {
        QRectF box;
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool clip;
    };
    struct LineItem {
        QLineF line;
        QPen pen;
    };
    struct Page {
        std::vector<TextItem> texts;
        std::vector<LineItem> lines;
    };

    Page& pageAt(int page);

    QPageSize paper { QPageSize::A4 };
    QPageLayout::Orientation turn = QPageLayout::Portrait;
    std::vector<Page> pages;
};
