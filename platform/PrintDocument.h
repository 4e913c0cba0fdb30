#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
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
// PDF alike. Pages have 5 mm margins on every side. Every text is drawn in its pageFont, so that a
// font sized in points is not sized again by the printer's resolution.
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
    // Page index on white paper, scale screen pixels to one page pixel (a preview).
    QImage pageImage(int page, double scale) const;

    // Prints pages first to last (1-based, both included) through the printer, which this sets to
    // the document's paper. False with the reason in error when nothing could be printed.
    bool print(QPrinter& printer, int first, int last, QString* error = nullptr) const;
    // Writes pages first to last (1-based) as a PDF file.
    bool writePdf(const QString& path, int first, int last, QString* error = nullptr) const;

    // Millimetre placement, for printouts laid out in millimetres (receipts, order forms). Every
    // position is measured from the paper's top-left corner; the page keeps no margin of its own.
    static constexpr double mmPerPixel = 25.4 / pixelsPerInch;
    // The font with its size fixed in page pixels: a size in points becomes pixels at 96 per inch,
    // so that it prints the size it shows.
    static QFont pageFont(QFont font);
    // A custom paper of exactly width x height millimetres, portrait.
    void setPageSizeMm(double width, double height);
    // Text with its top-left corner at (x, y) mm, in the font (see pageFont) and colour; never
    // clipped, so a text too wide for the paper runs past its edge.
    void drawTextMm(int page, QPointF topLeftMm, const QString& text, const QFont& font,
        const QColor& colour = Qt::black);
    // Text aligned in a box of millimetres, not clipped to it.
    void drawTextInBoxMm(int page, const QRectF& boxMm, const QString& text, const QFont& font,
        Qt::Alignment alignment, const QColor& colour = Qt::black);
    // Text aligned in a box of millimetres and kept inside its width: wrapped (at a blank where
    // there is one, else between any two characters) into as many lines as the box's height holds,
    // at least one; when text is left over, the last line ends in "…".
    void drawTextWithinBoxMm(int page, const QRectF& boxMm, const QString& text, const QFont& font,
        Qt::Alignment alignment, const QColor& colour = Qt::black);
    // A solid line between two points in millimetres, one page pixel wide.
    void drawLineMm(int page, QLineF lineMm, const QColor& colour = Qt::black);
    // The picture with its top-left corner at (x, y) mm, one picture pixel to one page pixel.
    void drawImageMm(int page, QPointF topLeftMm, const QImage& image);
    // The text's width in the font in whole millimetres, the fraction dropped.
    static int textWidthMm(const QString& text, const QFont& font);
    // Prints every page to the named printer, without a dialog, on the document's paper; an empty
    // name, or one the system no longer has, prints to currentPrinterName(). False with the reason
    // in error when nothing could be printed.
    bool printTo(const QString& printerName, QString* error = nullptr) const;

private:
    struct TextItem {
        QRectF box;
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool clip;
        QColor colour = Qt::black;
    };
    struct LineItem {
        QLineF line;
        QPen pen;
    };
    struct ImageItem {
        QPointF topLeft;
        QImage image;
    };
    struct Page {
        std::vector<ImageItem> images;
        std::vector<TextItem> texts;
        std::vector<LineItem> lines;
    };

    Page& pageAt(int page);

    QPageSize paper { QPageSize::A4 };
    QPageLayout::Orientation turn = QPageLayout::Portrait;
    std::vector<Page> pages;
};
