#include "ui/TKesExcel.h"

#include "platform/CsvText.h"
#include "platform/OfficeConverter.h"
#include "ui/ConvertedFile.h"
#include "ui/FlatSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Sheet n written as displayed, UTF-8, comma-separated.
QString displayedTextTarget(int sheet)
{
    return QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,%1")
        .arg(sheet);
}

// The columns a sheet of Calc holds.
constexpr qsizetype calcColumns = 1024;

// Calc's column formats for a ".csv" file: every column text (format 2), so that a cell keeps its
// characters as typed ("00123", "1/2", "1e5") and the import's own rules convert numbers. Commas,
// quotes and line breaks are single bytes in UTF-8 and never part of a Big5 character, so the
// fields can be counted on the bytes.
QString textColumnFormats(const QByteArray& bytes)
{
    qsizetype columns = 1;
    for (const QStringList& row : parseCsv(QString::fromLatin1(bytes)))
        columns = std::max(columns, row.size());
    QStringList formats;
    for (qsizetype column = 1; column <= std::min(columns, calcColumns); ++column)
        formats << QString::number(column) + QStringLiteral("/2");
    return formats.join(u'/');
}

// How Calc is to read the file, told by the file's own first bytes, never by its name alone, so
// that Calc cannot fall back to reading any file as text: a 97-2003 workbook, an XML or
// OpenDocument workbook, or a ".csv" file of text, every column read as text. Empty for anything
// else.
QString sheetReadFilter(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(65536);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("MS Excel 97");
    if (head.startsWith("PK\x03\x04")) {
        // An OpenDocument package stores its type first, uncompressed, named "mimetype".
        if (head.mid(30, 8) == "mimetype"
            && head.mid(38).startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return QStringLiteral("calc8");
        return QStringLiteral("Calc MS Excel 2007 XML");
    }
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return {};
    const bool text = std::none_of(head.cbegin(), head.cend(),
        [](char c) { return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; });
    if (!text)
        return {};
    // UTF-8 (76; a sequence cut at the end of the head is no error), else Hong Kong's Big5-HKSCS (86).
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(head);
    const QString characterSet = utf8.hasError() ? QStringLiteral("86") : QStringLiteral("76");
    return QStringLiteral("CSV:44,34,%1,1,%2").arg(characterSet, textColumnFormats(head + file.readAll()));
}

} // namespace

TKesExcel::TKesExcel(const QString& fileName)
    : m_fileName(fileName)
{
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile() || !readSheet(1)) {
        newWorkbook();
        return;
    }
    workbookOpen = true;
}

void TKesExcel::newWorkbook()
{
    if (!OfficeConverter::available())
        throw TKesExcelError(OfficeConverter::missingMessage());
    cells.clear();
    workbookOpen = true;
    m_fileName.clear();
}

void TKesExcel::close()
{
    cells.clear();
    workbookOpen = false;
}

void TKesExcel::activateSheet(int n)
{
    // Sheet 1 is read on opening; a new workbook has that one sheet only.
    if (!workbookOpen || n <= 1 || m_fileName.isEmpty())
        return;
    readSheet(n);
}

bool TKesExcel::readSheet(int n)
{
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString readFilter = sheetReadFilter(m_fileName);
    if (readFilter.isEmpty())
        return false;
    const QString written = OfficeConverter::convert(
        m_fileName, work.filePath(QStringLiteral("out")), displayedTextTarget(n), readFilter, nullptr);
    if (written.isEmpty())
        return false;
    QFile file(written);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    cells.clear();
    for (const QStringList& row : parseCsv(QString::fromUtf8(file.readAll())))
        cells.emplace_back(row.cbegin(), row.cend());
    return true;
}

void TKesExcel::setCell(int column, int row, const QString& value)
{
    if (!workbookOpen || column < 1 || row < 1)
        return;
    if (cells.size() < size_t(row))
        cells.resize(row);
    auto& line = cells[row - 1];
    if (line.size() < size_t(column))
        line.resize(column);
    line[column - 1] = value;
}

std::optional<QString> TKesExcel::getCellText(int column, int row) const
{
    if (!workbookOpen || column < 1 || row < 1)
        return std::nullopt;
    if (cells.size() < size_t(row) || cells[row - 1].size() < size_t(column))
        return QString();
    return cells[row - 1][column - 1].trimmed();
}

bool TKesExcel::save(const QString& fileName, QString* error)
{
    if (!workbookOpen)
        return failWith(error, QStringLiteral("沒有開啟的活頁簿."));

    const bool oldFormat = fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
    const QString breach = sheetLimitBreach(
        oldFormat ? xlsLimits : xlsxLimits, qsizetype(cells.size()), usedColumns(), longestCell());
    if (!breach.isEmpty())
        return failWith(
            error, breach + QStringLiteral(" 沒有輸出任何資料, 請在列印預覽用「輸出」存成 .csv 檔案."));

    const QString target
        = oldFormat ? QStringLiteral("xls:MS Excel 97") : QStringLiteral("xlsx:Calc MS Excel 2007 XML");
    if (!convertContentToFile(cellsAsFlatSheet(cells), QStringLiteral("sheet.fods"),
            QStringLiteral("OpenDocument Spreadsheet Flat"), target, fileName, error))
        return false;
    m_fileName = fileName;
    return true;
}

qsizetype TKesExcel::usedColumns() const
{
    qsizetype columns = 0;
    for (const auto& row : cells)
        columns = std::max(columns, qsizetype(row.size()));
    return columns;
}

qsizetype TKesExcel::longestCell() const
{
    qsizetype longest = 0;
    for (const auto& row : cells)
        for (const QString& value : row)
            longest = std::max(longest, value.size());
    return longest;
}
