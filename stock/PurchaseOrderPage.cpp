#include "stock/PurchaseOrderPage.h"

#include "data/KesraBuffer.h"
#include "data/SettingRecords.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const mingFace = "細明體";
const char* const addressFace = "Times New Roman";

constexpr int lineStep = 4; // mm between the lines of the address and foot blocks
constexpr int signRuleAbove = 2;
constexpr int signRuleBeyond = 20;
constexpr int linePoints = 12;
constexpr int headLinesAbove = 15; // the supplier line above the table, mm
constexpr int secondLineBelow = 5;
constexpr int totalBelowTable = 5;
constexpr int textGap = 2; // mm kept between two texts of a line
constexpr double cellInsetMm = 0.5;
constexpr int firstRightAligned = 3; // 單價, 數量 and 總金額 end at the cell's right edge

dbArray<int1> designedFont(const char* family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return layoutFontBytes(font);
}

ReceiptHeadText headText(const char* text, int left, int top, const dbArray<int1>& font, int4 colour)
{
    return { QString::fromUtf8(text), left, top, layoutFont(font), QColor::fromRgb(QRgb(colour)) };
}

double pixelsToMm(double pixels)
{
    return pixels * PrintDocument::mmPerPixel;
}

} // namespace

const std::array<const char*, POLayout::columnCount> poColumnHeaders
    = { "貨號", "貨名", "單位", "單價", "數量", "總金額" };
const std::array<int, POLayout::columnCount> poDesignedWidths = { 70, 350, 60, 85, 60, 85 };

POReceiptSetup designedPOSetup(KesraBuffer& texts)
{
    const int4 windowText = int4(QColor(Qt::black).rgb());
    POReceiptSetup setup;
    setup.chinese = texts.add("");
    setup.english = texts.add("");
    setup.address = texts.add("");
    setup.foot = texts.add(
        "顧客注意事項:\r\n(1) 所有退還之貨品, 請於七天內辦理\r\n(2) 本公司保留拒絕退換個別貨品之權利");
    setup.title = texts.add("採購訂單");
    setup.sign = texts.add("   製單      檢驗      批核   ");
    setup.pageHeight = 145;
    setup.pageWidth = 210;
    setup.chineseTop = 10;
    setup.chineseLeft = 85;
    setup.chineseColor = windowText;
    setup.chineseFont = designedFont(mingFace, 27, true);
    setup.englishTop = 17;
    setup.englishLeft = 70;
    setup.englishColor = windowText;
    setup.englishFont = designedFont(mingFace, 21, true);
    setup.addressTop = 25;
    setup.addressLeft = 60;
    setup.addressColor = windowText;
    setup.addressFont = designedFont(addressFace, 13, false);
    setup.titleTop = 35;
    setup.titleLeft = 100;
    setup.titleColor = windowText;
    setup.titleFont = designedFont(mingFace, 32, true);
    setup.footTop = 120;
    setup.footLeft = 10;
    setup.footColor = windowText;
    setup.footFont = designedFont(mingFace, 11, false);
    setup.signTop = 130;
    setup.signLeft = 110;
    setup.signColor = windowText;
    setup.signFont = designedFont(mingFace, 16, false);
    setup.imageTop = 5;
    setup.imageLeft = 10;
    setup.tableTop = 60;
    setup.tableLeft = 10;
    setup.tableColor = windowText;
    setup.tableFont = designedFont(mingFace, 13, false);
    setup.row = 5;
    setup.tableHeight = 20;
    setup.printer = texts.add(currentPrinterName().toUtf8().constData());
    return setup;
}

POLayout poLayoutOf(
    const POReceiptSetup& setup, const std::array<int, POLayout::columnCount>& widths, const QImage& picture)
{
    POLayout layout;
    layout.chinese
        = headText(setup.chinese, setup.chineseLeft, setup.chineseTop, setup.chineseFont, setup.chineseColor);
    layout.english
        = headText(setup.english, setup.englishLeft, setup.englishTop, setup.englishFont, setup.englishColor);
    layout.address
        = headText(setup.address, setup.addressLeft, setup.addressTop, setup.addressFont, setup.addressColor);
    layout.foot = headText(setup.foot, setup.footLeft, setup.footTop, setup.footFont, setup.footColor);
    layout.title = headText(setup.title, setup.titleLeft, setup.titleTop, setup.titleFont, setup.titleColor);
    layout.sign = headText(setup.sign, setup.signLeft, setup.signTop, setup.signFont, setup.signColor);
    layout.tableLeft = setup.tableLeft;
    layout.tableTop = setup.tableTop;
    layout.tableFont = layoutFont(setup.tableFont);
    layout.tableColour = QColor::fromRgb(QRgb(setup.tableColor));
    layout.rows = setup.row;
    layout.rowHeight = setup.tableHeight;
    layout.columnWidths = widths;
    layout.picture = picture;
    layout.imageLeft = setup.imageLeft;
    layout.imageTop = setup.imageTop;
    layout.pageWidth = setup.pageWidth;
    layout.pageHeight = setup.pageHeight;
    layout.printer = QString::fromUtf8(setup.printer);
    return layout;
}

PurchaseOrderPage::PurchaseOrderPage(POLayout layout)
    : shape(std::move(layout))
    , lineFont(PrintDocument::pointFont(shape.tableFont, linePoints))
    , bottom(shape.tableTop * 100)
{
    setBold(false);
}

void PurchaseOrderPage::drawPage(const POItems& items)
{
    page.clear();
    page.addPage();
    page.setPageSizeMm(shape.pageWidth, shape.pageHeight);
    if (!shape.picture.isNull())
        page.drawImageMm(0, QPointF(shape.imageLeft, shape.imageTop), shape.picture);
    drawHeadText(shape.chinese);
    drawHeadText(shape.english);
    drawLines(shape.address);
    drawLines(shape.foot);
    drawHeadText(shape.title);
    drawSign();
    drawTable(items);
}

void PurchaseOrderPage::drawHeadText(const ReceiptHeadText& head)
{
    if (head.top > 0)
        page.drawTextMm(0, QPointF(head.left, head.top), head.text, head.font, head.colour);
}

void PurchaseOrderPage::drawLines(const ReceiptHeadText& block)
{
    if (block.top <= 0)
        return;
    const QStringList lines = textLines(block.text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        page.drawTextMm(0, QPointF(block.left, block.top + lineStep * i), lines[i], block.font, block.colour);
}

void PurchaseOrderPage::drawSign()
{
    const ReceiptHeadText& sign = shape.sign;
    if (sign.top <= 0)
        return;
    page.drawTextMm(0, QPointF(sign.left, sign.top), sign.text, sign.font, sign.colour);
    const int width = PrintDocument::textWidthMm(sign.text, sign.font);
    const int ruleY = sign.top - signRuleAbove;
    page.drawLineMm(0, QLineF(sign.left - signRuleBeyond, ruleY, sign.left + width + signRuleBeyond, ruleY));
}

void PurchaseOrderPage::drawTable(const POItems& items)
{
    const double rowMm = pixelsToMm(shape.rowHeight);
    for (int row = 0; row <= shape.rows; ++row) {
        double left = shape.tableLeft;
        const double top = shape.tableTop + row * rowMm;
        for (int col = 0; col < POLayout::columnCount; ++col) {
            const QRectF box(left, top, pixelsToMm(shape.columnWidths[col]), rowMm);
            QString text;
            if (row == 0)
                text = QString::fromUtf8(poColumnHeaders[col]);
            else if (row <= items.size() && col < items[row - 1].size())
                text = items[row - 1][col];
            const Qt::Alignment alignment
                = col >= firstRightAligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop;
            page.drawTextWithinBoxMm(0, box.adjusted(cellInsetMm, cellInsetMm, -cellInsetMm, -cellInsetMm),
                text, shape.tableFont, alignment, shape.tableColour);
            page.drawLineMm(0, QLineF(box.topLeft(), box.bottomLeft()));
            page.drawLineMm(0, QLineF(box.topRight(), box.bottomRight()));
            if (row == 0) {
                page.drawLineMm(0, QLineF(box.topLeft(), box.topRight()));
                page.drawLineMm(0, QLineF(box.bottomLeft(), box.bottomRight()));
            }
            if (row == shape.rows)
                page.drawLineMm(0, QLineF(box.bottomLeft(), box.bottomRight()));
            left += box.width();
        }
    }
    bottom = int(std::lround((shape.tableTop + (shape.rows + 1) * rowMm) * 100));
}

void PurchaseOrderPage::setBold(bool bold)
{
    lineFont.setBold(bold);
    lineFont.setItalic(false);
    lineFont.setUnderline(false);
    lineFont.setStrikeOut(false);
}

void PurchaseOrderPage::textAt(int x, int y, const QString& text)
{
    page.drawTextMm(0, QPointF(x, y), text, lineFont, shape.tableColour);
}

int PurchaseOrderPage::textEndingAt(int x, int y, const QString& text)
{
    const int left = x - PrintDocument::textWidthMm(text, lineFont);
    textAt(left, y, text);
    return left;
}

PrintDocument PurchaseOrderPage::printedPage() const
{
    PrintDocument printed = page;
    printed.setPageSize(QPageSize(QPageSize::A4));
    return printed;
}

bool PurchaseOrderPage::print(QString* error) const
{
    return printedPage().printTo(shape.printer, error);
}

bool PurchaseOrderPage::writePdf(const QString& path, QString* error) const
{
    return printedPage().writePdf(path, 1, 1, error);
}

void PurchaseOrderPage::drawHeadLines(const QString& firstLeft, const QString& firstRight,
    const QString& secondLeft, const QString& secondRight)
{
    setBold(false);
    const int y = tableTopMm() - headLinesAbove;
    drawHeadLine(y, firstLeft, firstRight);
    drawHeadLine(y + secondLineBelow, secondLeft, secondRight);
}

void PurchaseOrderPage::drawHeadLine(int y, const QString& left, const QString& right)
{
    const int rightStart = textEndingAt(rightEdge, y, right);
    if (left.isEmpty())
        return;
    const QRectF room(tableLeftMm(), y, rightStart - textGap - tableLeftMm(),
        PrintDocument::textHeight(lineFont) * PrintDocument::mmPerPixel);
    page.drawTextWithinBoxMm(0, room, left, lineFont, Qt::AlignLeft | Qt::AlignTop, shape.tableColour);
}

void PurchaseOrderPage::drawTotalLine(const QString& left, const QString& total)
{
    setBold(true);
    const int y = tableBottom() / 100 + totalBelowTable;
    if (!left.isEmpty())
        textAt(tableLeftMm(), y, left);
    const int totalStart = textEndingAt(rightEdge, y, total);
    // The label keeps its place unless the total would reach it. Widths in whole millimetres drop
    // up to one millimetre, which the label's room adds back.
    const QString label = QStringLiteral("總金額:");
    const int labelRoom = PrintDocument::textWidthMm(label, lineFont) + 1 + textGap;
    textAt(std::min(totalLabelLeft, totalStart - labelRoom), y, label);
}

void drawSamplePOPage(PurchaseOrderPage& page, int rows, const QString& today)
{
    POItems items;
    if (rows >= 3)
        items = { { "0001", QStringLiteral("玫瑰保濕面膜"), QStringLiteral("套"), "2", "500", "1000" },
            { "0001", QStringLiteral("草本潔面乳"), QStringLiteral("套"), "2", "1000", "2000" } };
    page.drawPage(items);
    page.drawHeadLines(QStringLiteral("客戶: ABC有限公司"), QStringLiteral("日期: ") + today,
        QStringLiteral("聯絡人: 陳小姐"), QStringLiteral("銷售編號: 123456"));
    page.drawTotalLine(QString(), QStringLiteral("3000.00"));
}

bool drawOrderPages(const POLayout& layout, const StringGrid& itemList, const PurchaseOrderTexts& texts,
    const std::function<bool(const PurchaseOrderPage&)>& emitPage)
{
    // Item list columns printed on the page: the received quantity (6) is not.
    constexpr std::array<int, POLayout::columnCount> printedColumns = { 1, 2, 3, 4, 5, 7 };
    auto lineOf = [](const QString& label, const QString& text) {
        return text.trimmed().isEmpty() ? QString() : label + text;
    };
    const int per = layout.rows;
    const int lines = itemList.rowCount() - 1;
    const int pages = (lines - 1) / per + 1;
    for (int first = 1; first <= lines; first += per) {
        POItems items;
        for (int row = first; row < first + per && row <= lines && !itemList.cells(0, row).isEmpty(); ++row) {
            QStringList cells;
            for (int col : printedColumns)
                cells << itemList.cells(col, row);
            items << cells;
        }
        PurchaseOrderPage page(layout);
        page.drawPage(items);
        page.drawHeadLines(lineOf(QStringLiteral("供應商: "), texts.supplier),
            QStringLiteral("日期: ") + texts.date, lineOf(QStringLiteral("聯絡人: "), texts.contact),
            QStringLiteral("採購編號: ") + texts.number);
        page.drawTotalLine(QStringLiteral("頁: %1/%2").arg((first - 1) / per + 1).arg(pages), texts.total);
        if (!emitPage(page))
            return false;
    }
    return true;
}
