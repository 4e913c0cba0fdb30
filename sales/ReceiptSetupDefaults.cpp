#include "sales/ReceiptSetupDefaults.h"

#include "data/SingleRow.h"
#include "platform/Printers.h"
#include "sales/ReceiptLayout.h"

#include <QColor>
#include <QFont>

namespace {

// The Ming face of the shop names, the title and the foot; the table uses a plain sans face.
const char* const mingFace = "細明體";
const char* const tableFace = "Arial";

dbArray<int1> designedFont(const char* family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return layoutFontBytes(font);
}

} // namespace

POSReceiptSetup designedReceiptSetup(KesraBuffer& texts)
{
    const int4 windowText = int4(QColor(Qt::black).rgb());

    POSReceiptSetup setup;
    setup.chinese = texts.add("公司名稱");
    setup.english = texts.add("COMPANY NAME");
    setup.foot = texts.add("       歡迎再次光臨\r\n** THANK YOU - COME AGAIN **");
    setup.pageWidth = 70;
    setup.chineseLeft = 17;
    setup.chineseTop = 1;
    setup.chineseColor = windowText;
    setup.chineseFont = designedFont(mingFace, 19, true);
    setup.englishLeft = 7;
    setup.englishTop = 7;
    setup.englishColor = windowText;
    setup.englishFont = designedFont(mingFace, 16, true);
    setup.footColor = windowText;
    setup.footFont = designedFont(mingFace, 11, false);
    setup.tableColor = windowText;
    setup.tableFont = designedFont(tableFace, 11, false);
    setup.idWidth = 50;
    setup.productWidth = 100;
    setup.quantityWidth = 40;
    setup.priceWidth = 60;
    setup.tableLeft = 2;
    setup.tableTop = 33;
    setup.title = texts.add("收據");
    setup.titleLeft = 27;
    setup.titleTop = 13;
    setup.titleColor = windowText;
    setup.titleFont = designedFont(mingFace, 24, true);
    setup.tableHeight = 15;
    setup.footLeft = 13;
    setup.charCount = 16;
    setup.printer = texts.add(currentPrinterName().toUtf8().constData());
    setup.autoPrint = false;
    setup.dec_len = 1;
    setup.autoPrintCount = 0;
    setup.a4 = false;
    return setup;
}

void insertDefaultReceiptSetup()
{
    KesraBuffer texts;
    dbCursor<POSReceiptSetup> setup;
    selectSingleRow(setup, designedReceiptSetup(texts));
}
