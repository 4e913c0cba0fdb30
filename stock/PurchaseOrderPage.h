#pragma once

#include "platform/PrintDocument.h"
#include "sales/ReceiptLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class KesraBuffer;
class StringGrid;
struct POReceiptSetup;

// The printed purchase order's layout in millimetres from the paper's top-left corner. Texts whose
// top is 0 or less are left out; the address and foot blocks print their lines 4 mm apart.
struct POLayout {
    static constexpr int columnCount = 6; // 貨號, 貨名, 單位, 單價, 數量, 總金額

    ReceiptHeadText chinese;
    ReceiptHeadText english;
    ReceiptHeadText address; // lines apart with CR LF or LF
    ReceiptHeadText foot;
    ReceiptHeadText title;
    ReceiptHeadText sign;
    int tableLeft = 0;
    int tableTop = 0;
    QFont tableFont;
    QColor tableColour;
    int rows = 1; // items per page
    int rowHeight = 0; // pixels
    std::array<int, columnCount> columnWidths {}; // pixels
    QImage picture; // null: none
    int imageLeft = 0;
    int imageTop = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    QString printer; // empty or vanished: the default printer
};

// The designed layout of the printout type, used while no row of the type is stored. Its texts are
// copied into `texts`.
POReceiptSetup designedPOSetup(KesraBuffer& texts);
// The layout of a row; the picture and the column widths are kept apart from the row.
POLayout poLayoutOf(
    const POReceiptSetup& setup, const std::array<int, POLayout::columnCount>& widths, const QImage& picture);
// The designed column headers and widths of the item table.
extern const std::array<const char*, POLayout::columnCount> poColumnHeaders;
extern const std::array<int, POLayout::columnCount> poDesignedWidths;

// The items of an order page: each six cell texts, 貨號 to 總金額.
using POItems = QList<QStringList>;

// One page of a purchase order: the layout's fixed elements, the item table with `rows` rows under
// its header (empty rows included, so the table ends at the same place on every page), and the
// texts the caller adds around it.
class PurchaseOrderPage {
public:
    // Right-aligned texts end here; the total's label starts at totalLabelLeft.
    static constexpr int rightEdge = 195;
    static constexpr int totalLabelLeft = 160;

    explicit PurchaseOrderPage(POLayout layout);

    // Draws the page with the first `rows` items.
    void drawPage(const POItems& items);
    int tableLeftMm() const { return shape.tableLeft; }
    int tableTopMm() const { return shape.tableTop; }
    // The bottom edge of the table's last row, hundredths of a millimetre.
    int tableBottom() const { return bottom; }

    // The two lines above the table, in the table's font at 12 points: the left texts at the table's
    // left (an empty one left out) 15 and 10 mm above it, cut with "…" short of the right ones,
    // which end at rightEdge.
    void drawHeadLines(const QString& firstLeft, const QString& firstRight, const QString& secondLeft,
        const QString& secondRight);
    // The bold line 5 mm under the table: `left` at the table's left (left out when empty),
    // "總金額:" at totalLabelLeft, or left of a total too wide for it, and the total ending at
    // rightEdge.
    void drawTotalLine(const QString& left, const QString& total);

    // Prints the page on A4 to the layout's printer, as one job. False with the reason in error.
    [[nodiscard]] bool print(QString* error = nullptr) const;
    // Writes the page as print would print it.
    [[nodiscard]] bool writePdf(const QString& path, QString* error = nullptr) const;
    // The page on the layout's own paper, for the preview.
    const PrintDocument& document() const { return page; }
    // The page on A4, as print prints it.
    PrintDocument printedPage() const;

private:
    void drawHeadText(const ReceiptHeadText& head);
    void drawLines(const ReceiptHeadText& block);
    void drawSign();
    void drawTable(const POItems& items);
    void setBold(bool bold);
    void textAt(int x, int y, const QString& text);
    // The text ending at x: its left edge, which it returns, at x less its width in whole millimetres.
    int textEndingAt(int x, int y, const QString& text);
    void drawHeadLine(int y, const QString& left, const QString& right);

    POLayout shape;
    PrintDocument page;
    QFont lineFont;
    int bottom = 0;
};

// The sample page of the layout window: two sample items when the layout has three rows or more.
void drawSamplePOPage(PurchaseOrderPage& page, int rows, const QString& today);

// The texts of an order around its table.
struct PurchaseOrderTexts {
    QString supplier; // blank: no line
    QString contact; // blank: no line
    QString date;
    QString number;
    QString total;
};

// The pages of an order's item list (row 0 its header; columns: identifier, number, name, unit,
// price, ordered, received, amount): `perPage` lines each, numbered n/m under the table, every page
// with the order's total. `emitPage` gets each page drawn; false from it stops the printout.
bool drawOrderPages(const POLayout& layout, const StringGrid& itemList, const PurchaseOrderTexts& texts,
    const std::function<bool(const PurchaseOrderPage&)>& emitPage);
