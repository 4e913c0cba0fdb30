#include "sales/ReceiptLayout.h"

#include "data/SettingRecords.h"
#include "data/dbCursor.h"
#include "sales/ReceiptSetupDefaults.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QColor colourOf(int4 rgb)
{
    return QColor::fromRgb(QRgb(rgb));
}

ReceiptHeadText headText(const char* text, int left, int top, const dbArray<int1>& font, int4 colour)
{
    return { QString::fromUtf8(text), left, top, layoutFont(font), colourOf(colour) };
}

} // namespace

QString memoText(const QString& stored)
{
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString storedMemoText(const QString& memo)
{
    return QString(memo).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QStringList textLines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r?\\n")));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QFont layoutFont(const dbArray<int1>& bytes)
{
    QFont font;
    font.fromString(fontDescription(bytes));
    return font;
}

dbArray<int1> layoutFontBytes(const QFont& font)
{
    return fontBytes(font.toString());
}

ReceiptLayout receiptLayoutOf(const POSReceiptSetup& setup)
{
    ReceiptLayout layout;
    layout.chinese
        = headText(setup.chinese, setup.chineseLeft, setup.chineseTop, setup.chineseFont, setup.chineseColor);
    layout.english
        = headText(setup.english, setup.englishLeft, setup.englishTop, setup.englishFont, setup.englishColor);
    layout.title = headText(setup.title, setup.titleLeft, setup.titleTop, setup.titleFont, setup.titleColor);
    layout.footLines = textLines(QString::fromUtf8(setup.foot));
    layout.footLeft = setup.footLeft;
    layout.footFont = layoutFont(setup.footFont);
    layout.footColour = colourOf(setup.footColor);
    layout.tableFont = layoutFont(setup.tableFont);
    layout.tableColour = colourOf(setup.tableColor);
    layout.tableLeft = setup.tableLeft;
    layout.tableTop = setup.tableTop;
    layout.tableHeight = setup.tableHeight;
    layout.columnWidths = { setup.idWidth, setup.productWidth, setup.quantityWidth, setup.priceWidth };
    layout.charCount = std::max(int(setup.charCount), minimumCharCount);
    layout.pageWidth = setup.pageWidth;
    layout.printer = QString::fromUtf8(setup.printer);
    layout.a4 = setup.a4;
    return layout;
}

ReceiptLayout loadReceiptLayout()
{
    insertDefaultReceiptSetup();
    dbCursor<POSReceiptSetup> setup;
    setup.select();
    return receiptLayoutOf(*setup.get());
}

int storedAutoPrintCount()
{
    dbCursor<POSReceiptSetup> setup;
    return setup.select() > 0 ? setup->autoPrintCount : 0;
}
