#include "data/SettingRecords.h"

#include <QByteArray>

dbArray<int1> fontBytes(const QString& description)
{
    QByteArray utf8 = description.toUtf8();
    return dbArray<int1>(reinterpret_cast<const int1*>(utf8.constData()), size_t(utf8.size()));
}

QString fontDescription(const dbArray<int1>& bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.base()), qsizetype(bytes.length()));
}

void POSReceiptSetup::dbDescribe(dbTableBuilder<POSReceiptSetup>& t)
{
    using R = POSReceiptSetup;
    t.field("chinese", &R::chinese)
        .field("english", &R::english)
        .field("foot", &R::foot)
        .field("pageWidth", &R::pageWidth)
        .field("chineseLeft", &R::chineseLeft)
        .field("chineseTop", &R::chineseTop)
        .field("chineseColor", &R::chineseColor)
        .field("chineseFont", &R::chineseFont)
        .field("englishLeft", &R::englishLeft)
        .field("englishTop", &R::englishTop)
        .field("englishColor", &R::englishColor)
        .field("englishFont", &R::englishFont)
        .field("footColor", &R::footColor)
        .field("footFont", &R::footFont)
        .field("tableColor", &R::tableColor)
        .field("tableFont", &R::tableFont)
        .field("idWidth", &R::idWidth)
        .field("productWidth", &R::productWidth)
        .field("quantityWidth", &R::quantityWidth)
        .field("priceWidth", &R::priceWidth)
        .field("tableLeft", &R::tableLeft)
        .field("tableTop", &R::tableTop)
        .field("title", &R::title)
        .field("titleLeft", &R::titleLeft)
        .field("titleTop", &R::titleTop)
        .field("titleColor", &R::titleColor)
        .field("titleFont", &R::titleFont)
        .field("tableHeight", &R::tableHeight)
        .field("footLeft", &R::footLeft)
        .field("charCount", &R::charCount)
        .field("printer", &R::printer)
        .field("autoPrint", &R::autoPrint)
        .field("dec_len", &R::dec_len)
        .field("autoPrintCount", &R::autoPrintCount)
        .field("a4", &R::a4);
}

void POReceiptSetup::dbDescribe(dbTableBuilder<POReceiptSetup>& t)
{
    using R = POReceiptSetup;
    t.field("chinese", &R::chinese)
        .field("english", &R::english)
        .field("address", &R::address)
        .field("foot", &R::foot)
        .field("pageWidth", &R::pageWidth)
        .field("pageHeight", &R::pageHeight)
        .field("chineseLeft", &R::chineseLeft)
        .field("chineseTop", &R::chineseTop)
        .field("chineseColor", &R::chineseColor)
        .field("chineseFont", &R::chineseFont)
        .field("englishLeft", &R::englishLeft)
        .field("englishTop", &R::englishTop)
        .field("englishColor", &R::englishColor)
        .field("englishFont", &R::englishFont)
        .field("addressLeft", &R::addressLeft)
        .field("addressTop", &R::addressTop)
        .field("addressColor", &R::addressColor)
        .field("addressFont", &R::addressFont)
        .field("footLeft", &R::footLeft)
        .field("footTop", &R::footTop)
        .field("footColor", &R::footColor)
        .field("footFont", &R::footFont)
        .field("tableLeft", &R::tableLeft)
        .field("tableTop", &R::tableTop)
        .field("tableColor", &R::tableColor)
        .field("tableFont", &R::tableFont)
        .field("row", &R::row)
        .field("image", &R::image)
        .field("imageLeft", &R::imageLeft)
        .field("imageTop", &R::imageTop)
        .field("titleLeft", &R::titleLeft)
        .field("titleTop", &R::titleTop)
        .field("titleColor", &R::titleColor)
        .field("titleFont", &R::titleFont)
        .field("title", &R::title)
        .field("tableHeight", &R::tableHeight)
        .field("printer", &R::printer)
        .field("type", &R::type)
        .field("signLeft", &R::signLeft)
        .field("signTop", &R::signTop)
        .field("signColor", &R::signColor)
        .field("signFont", &R::signFont)
        .field("sign", &R::sign);
}

void PrintSetup::dbDescribe(dbTableBuilder<PrintSetup>& t)
{
    t.field("header", &PrintSetup::header)
        .field("footer", &PrintSetup::footer)
        .field("font", &PrintSetup::font)
        .field("printer", &PrintSetup::printer);
}

void PrintPreviewSetup::dbDescribe(dbTableBuilder<PrintPreviewSetup>& t)
{
    t.field("pageSize", &PrintPreviewSetup::pageSize)
        .field("pageHeight", &PrintPreviewSetup::pageHeight)
        .field("pageWidth", &PrintPreviewSetup::pageWidth);
}

void SystemConfig::dbDescribe(dbTableBuilder<SystemConfig>& t)
{
    t.field("drawer", &SystemConfig::drawer).field("display", &SystemConfig::display);
}

void BackupRecord::dbDescribe(dbTableBuilder<BackupRecord>& t)
{
    t.field("lastBackupDate", &BackupRecord::lastBackupDate)
        .field("everytime", &BackupRecord::everytime)
        .field("everyday", &BackupRecord::everyday)
        .field("lastBackup", &BackupRecord::lastBackup)
        .field("totalBackup", &BackupRecord::totalBackup)
        .field("path", &BackupRecord::path)
        .field("path2", &BackupRecord::path2)
        .field("backupPath", &BackupRecord::backupPath)
        .field("backupPath2", &BackupRecord::backupPath2)
        .field("everyhour", &BackupRecord::everyhour)
        .field("hour", &BackupRecord::hour)
        .field("isEveryTime", &BackupRecord::isEveryTime);
}

void AboutConfig::dbDescribe(dbTableBuilder<AboutConfig>& t)
{
    t.field("regName", &AboutConfig::regName).field("version", &AboutConfig::version);
}

void ColWidth::dbDescribe(dbTableBuilder<ColWidth>& t)
{
    t.field("type", &ColWidth::type)
        .field("col", &ColWidth::col)
        .field("width", &ColWidth::width)
        .index({ "type", "col" });
}

void KesraException::dbDescribe(dbTableBuilder<KesraException>& t)
{
    t.field("transDate", &KesraException::transDate)
        .field("command", &KesraException::command)
        .field("errBuf", &KesraException::errBuf)
        .field("errMsg", &KesraException::errMsg);
}
