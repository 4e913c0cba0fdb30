#include "ui/TKesExcel.h"

#include "SheetFiles.h"
#include "platform/CsvText.h"
#include "platform/OfficeConverter.h"
#include "support/FileContents.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The office:value-type of each non-empty cell of the first row, in order.
QStringList firstRowTypes(const QString& flatXml)
{
    const qsizetype rowStart = flatXml.indexOf(QStringLiteral("<table:table-row"));
    const qsizetype rowEnd = flatXml.indexOf(QStringLiteral("</table:table-row>"), rowStart);
    const QString row = flatXml.mid(rowStart, rowEnd - rowStart);
    QStringList types;
    static const QRegularExpression type(
        QStringLiteral("<table:table-cell[^>]*office:value-type=\"(\\w+)\""));
    for (auto it = type.globalMatch(row); it.hasNext();)
        types << it.next().captured(1);
    return types;
}

// A sheet with a number formatted with thousands and two decimals, a date in a day-first format, a
// percentage and a text cell with blanks around it.
const QByteArray formattedSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N1"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
  <number:date-style style:name="N2"><number:day number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:year number:style="long"/></number:date-style>
  <number:percentage-style style:name="N3"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="會員">
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>編號</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>金額</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>  A001  </text:p></table:table-cell>
    <table:table-cell table:style-name="ce1" office:value-type="float" office:value="1234.5"/>
    <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2017-03-01"/>
    <table:table-cell table:style-name="ce3" office:value-type="percentage" office:value="0.125"/>
   </table:table-row>
  </table:table>
  <table:table table:name="第二頁">
   <table:table-row><table:table-cell office:value-type="string"><text:p>second</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)";

} // namespace

TEST(CsvText, QuotedFieldsRoundTrip)
{
    const QStringList fields { "a,b", "say \"hi\"", "two\nlines", "", "小計:" };
    const QList<QStringList> rows = parseCsv(csvLine(fields) + "\r\n" + csvLine({ "x" }) + "\r\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], fields);
    EXPECT_EQ(rows[1], QStringList { "x" });
    EXPECT_EQ(parseCsv("a,\n,b"), (QList<QStringList> { { "a", "" }, { "", "b" } }));
}

TEST(TKesExcel, MissingFileGivesNewEmptyWorkbook)
{
    TempFolder folder;
    TKesExcel excel(folder.file("none.xls"));
    EXPECT_TRUE(excel.isWorkbookOpen());
    EXPECT_TRUE(excel.fileName().isEmpty());
    EXPECT_EQ(excel.getCellText(1, 2), QString());
    EXPECT_EQ(excel.getCellText(0, 1), std::nullopt);
}

TEST(TKesExcel, FolderInPlaceOfFileGivesNewEmptyWorkbook)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.xls"));
    TKesExcel excel(folder.file("folder.xls"));
    EXPECT_TRUE(excel.isWorkbookOpen());
    EXPECT_TRUE(excel.fileName().isEmpty());
}

TEST(TKesExcel, ReadsCellsAsTheSheetDisplaysThem)
{
    TempFolder folder;
    const QString fods = folder.file("formatted.fods");
    ASSERT_TRUE(writeFileBytes(fods, formattedSheet));
    QTemporaryDir work;
    const QString xls
        = OfficeConverter::convert(fods, work.path(), QStringLiteral("xls:MS Excel 97"), {}, nullptr);
    const QString ods = OfficeConverter::convert(fods, work.path(), QStringLiteral("ods"), {}, nullptr);
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_FALSE(ods.isEmpty());

    for (const QString& path : { ods, xls }) {
        TKesExcel excel(path);
        EXPECT_EQ(excel.fileName(), path);
        EXPECT_EQ(excel.getCellText(1, 1), QString("編號"));
        EXPECT_EQ(excel.getCellText(1, 2), QString("A001"));
        EXPECT_EQ(excel.getCellText(2, 2), QString("1,234.50"));
        EXPECT_EQ(excel.getCellText(3, 2), QString("01-03-2017"));
        EXPECT_EQ(excel.getCellText(4, 2), QString("12.5%"));
        EXPECT_EQ(excel.getCellText(1, 3), QString());
        EXPECT_EQ(excel.getCellText(9, 9), QString());

        excel.activateSheet(2);
        EXPECT_EQ(excel.getCellText(1, 1), QString("second"));
        excel.activateSheet(3);
        EXPECT_EQ(excel.getCellText(1, 1), QString("second"))
            << "a sheet that does not exist changes nothing";
    }
}

TEST(TKesExcel, TheFilesOwnFirstBytesTellHowItIsRead)
{
    TempFolder folder;
    const QString xlsx = folder.file("made.xlsx");
    {
        TKesExcel excel { QString() };
        excel.setCell(1, 3, "甲2");
        ASSERT_TRUE(excel.save(xlsx));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : { Case { "utf8.csv", "編號,數\r\nA1,3\r\n甲2,4\r\n" },
             Case { "big5.CSV", QByteArray::fromHex("bd73b8b92cbcc60d0a41312c330d0aa5d2322c340d0a") },
             Case { "workbook.xls", readFileBytes(xlsx) } }) {
        const QString path = folder.file(c.name);
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        TKesExcel excel(path);
        EXPECT_EQ(excel.fileName(), path) << c.name;
        EXPECT_EQ(excel.getCellText(1, 3), QString("甲2")) << c.name;
    }
    ASSERT_TRUE(writeFileBytes(folder.file("text.xls"), "甲2,4\r\n"));
    EXPECT_TRUE(TKesExcel(folder.file("text.xls")).fileName().isEmpty())
        << "text is read from .csv files only";
}

TEST(TKesExcel, CsvCellsReadAsTyped)
{
    // Texts that Calc would otherwise take for numbers, dates, times, percentages or formulas.
    const QStringList typed { "00123", "0001", "1/2", "1e5", "0091234567", "1,000", "12.50", "-0", "3/4/2024",
        "2017/03/01", "10:30", "50%", "$5", "TRUE", "=1+1", "+852 91234567", "+85291234567", "A001" };
    QStringList lines { "編號,內容" };
    for (const QString& text : typed)
        lines << csvLine({ QStringLiteral("x"), text });
    lines << csvLine(typed);
    TempFolder folder;
    const QString path = folder.file("typed.csv");
    ASSERT_TRUE(writeFileBytes(path, lines.join("\r\n").toUtf8() + "\r\n"));

    TKesExcel excel(path);
    ASSERT_EQ(excel.fileName(), path);
    for (int i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(excel.getCellText(2, i + 2), typed[i]) << "in column B";
        EXPECT_EQ(excel.getCellText(i + 1, int(typed.size()) + 2), typed[i]) << "in column " << i + 1;
    }
}

TEST(TKesExcel, SavedCellsReadBackAsTheyWereSet)
{
    // Each text and the type of cell it becomes: a number or date only where the sheet shows it
    // as the text reads.
    struct Case {
        const char* text;
        const char* type;
    };
    const Case cases[] = { { "00123", "string" }, { "0091234567", "string" }, { "+85291234567", "string" },
        { "1/2", "string" }, { "1e5", "string" }, { "12:30", "string" }, { "50%", "string" },
        { "3/4/2024", "string" }, { "-0", "string" }, { "$5", "string" }, { "TRUE", "string" },
        { "=1+1", "string" }, { "1234567890123456", "string" }, { "1,2345", "string" }, { ".5", "string" },
        { "a,\"b\"", "string" }, { "two\nlines", "string" }, { "a  b", "string" }, { "小計:", "string" },
        { "123", "float" }, { "0.50", "float" }, { "-12.5", "float" }, { "1,234.50", "float" },
        { "123456789012345", "float" }, { "2017/03/01", "date" }, { "2024/1/5", "date" } };
    TempFolder folder;
    for (const char* name : { "typed.xls", "typed.xlsx" }) {
        SCOPED_TRACE(name);
        const QString path = folder.file(name);
        {
            TKesExcel excel { QString() };
            for (int i = 0; i < int(std::size(cases)); ++i)
                excel.setCell(i + 1, 1, cases[i].text);
            excel.setCell(2, 3, "第三行");
            QString error;
            ASSERT_TRUE(excel.save(path, &error)) << error.toStdString();
            EXPECT_EQ(excel.fileName(), path);
            excel.close();
            excel.close();
            EXPECT_FALSE(excel.isWorkbookOpen());
        }
        const QStringList types = firstRowTypes(flatXmlOf(path));
        TKesExcel back(path);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].text);
            EXPECT_EQ(back.getCellText(i + 1, 1), QString(cases[i].text));
            EXPECT_EQ(types.value(i), cases[i].type);
        }
        EXPECT_EQ(back.getCellText(2, 3), QString("第三行"));
        EXPECT_EQ(back.getCellText(1, 2), QString());
    }
    EXPECT_TRUE(readFileBytes(folder.file("typed.xls")).startsWith("\xD0\xCF\x11\xE0"))
        << "97-2003 compound file";
}

TEST(TKesExcel, SaveChoosesFormatByExtensionWhateverItsCase)
{
    TempFolder folder;
    struct Case {
        QString name;
        QByteArray magic;
    };
    for (const Case& c : { Case { "upper.XLS", "\xD0\xCF\x11\xE0" }, Case { "book.xlsx", "PK" },
             Case { "other.dat", "PK" } }) {
        TKesExcel excel(folder.file(c.name));
        excel.setCell(1, 1, "x");
        ASSERT_TRUE(excel.save(folder.file(c.name))) << c.name.toStdString();
        EXPECT_TRUE(readFileBytes(folder.file(c.name)).startsWith(c.magic)) << c.name.toStdString();
    }
}

TEST(TKesExcel, SaveRefusesWhatTheFormatCannotHoldAndKeepsWhatFits)
{
    TempFolder folder;
    struct Case {
        int column, row, length;
        QString name, message;
    };
    for (const Case& c :
        { Case { 1, 65537, 1, "rows.xls", "資料有 65,537 行, .xls 檔案最多只能存 65,536 行." },
            Case { 257, 1, 1, "columns.xls", "資料有 257 欄, .xls 檔案最多只能存 256 欄." },
            Case { 1, 1, 32768, "cell.xls", "有一格資料長 32,768 字, .xls 檔案每格最多只能存 32,767 字." },
            Case { 16385, 1, 1, "columns.xlsx", "資料有 16,385 欄, .xlsx 檔案最多只能存 16,384 欄." } }) {
        TKesExcel excel { QString() };
        excel.setCell(c.column, c.row, QString(c.length, u'字'));
        QString error;
        EXPECT_FALSE(excel.save(folder.file(c.name), &error)) << c.name.toStdString();
        EXPECT_TRUE(error.startsWith(c.message)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(folder.file(c.name)));
    }

    const QString path = folder.file("full.xls");
    {
        TKesExcel excel { QString() };
        excel.setCell(256, 1, "末");
        excel.setCell(1, 2, QString(32767, u'字'));
        QString error;
        ASSERT_TRUE(excel.save(path, &error)) << error.toStdString();
    }
    TKesExcel back(path);
    EXPECT_EQ(back.getCellText(256, 1), QString("末"));
    EXPECT_EQ(back.getCellText(1, 2).value_or(QString()).size(), 32767);
}

// Runs a block with soffice out of reach.
class WithoutOffice {
public:
    WithoutOffice()
        : path(qgetenv("PATH"))
    {
        qputenv("PATH", "/nonexistent");
    }
    ~WithoutOffice() { qputenv("PATH", path); }

private:
    QByteArray path;
};

TEST(TKesExcel, FailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    const QString path = folder.file("keep.xls");
    ASSERT_TRUE(writeFileBytes(path, "old contents"));
    ASSERT_TRUE(writeFileBytes(folder.file("plain"), "a file, not a folder"));

    TKesExcel excel(folder.file("new.xls"));
    excel.setCell(1, 1, "x");
    QString error;
    for (const QString& target : { folder.file("missing-folder/x.xls"), folder.file("plain/x.xls") }) {
        error.clear();
        EXPECT_FALSE(excel.save(target, &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    {
        WithoutOffice noOffice;
        EXPECT_FALSE(excel.save(path, &error));
        EXPECT_EQ(error, OfficeConverter::missingMessage());
    }
    EXPECT_EQ(readFileBytes(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList { "keep.xls", "plain" }))
        << "no temporary file left";
}

TEST(TKesExcel, MissingSpreadsheetProgramIsRaised)
{
    TempFolder folder;
    WithoutOffice noOffice;
    try {
        TKesExcel excel(folder.file("a.xls"));
        FAIL() << "no error raised";
    } catch (const TKesExcelError& e) {
        EXPECT_EQ(e.message(), OfficeConverter::missingMessage());
    }
}

TEST(TKesExcel, SaveAfterOpeningRewritesTheSameFile)
{
    TempFolder folder;
    const QString path = folder.file("same.xls");
    {
        TKesExcel excel(path);
        excel.setCell(1, 1, "first");
        ASSERT_TRUE(excel.save(path));
    }
    {
        TKesExcel excel(path);
        excel.setCell(2, 1, "second");
        ASSERT_TRUE(excel.save(excel.fileName()));
    }
    TKesExcel excel(path);
    EXPECT_EQ(excel.getCellText(1, 1), QString("first"));
    EXPECT_EQ(excel.getCellText(2, 1), QString("second"));
}

TEST(TKesExcel, ClosedWorkbookReadsNothing)
{
    TempFolder folder;
    TKesExcel excel(folder.file("a.xls"));
    excel.setCell(1, 1, "x");
    excel.close();
    EXPECT_EQ(excel.getCellText(1, 1), std::nullopt);
    EXPECT_FALSE(excel.save(folder.file("a.xls")));
    EXPECT_FALSE(QFile::exists(folder.file("a.xls")));
}
