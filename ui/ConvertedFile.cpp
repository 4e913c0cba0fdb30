#include "ui/ConvertedFile.h"

#include "platform/OfficeConverter.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

bool failWith(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool convertToFile(const QString& input, const QString& inputFilter, const QString& convertTo,
    const QString& fileName, QString* error)
{
    QTemporaryDir work;
    if (!work.isValid())
        return failWith(error, QStringLiteral("無法建立暫存資料夾."));
    const QString converted = OfficeConverter::convert(input, work.path(), convertTo, inputFilter, error);
    if (converted.isEmpty())
        return false;

    QFile source(converted);
    QSaveFile target(fileName);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return failWith(error, QStringLiteral("無法寫入檔案 ") + fileName);
    const QByteArray bytes = source.readAll();
    if (target.write(bytes) != bytes.size() || !target.commit())
        return failWith(error, QStringLiteral("無法寫入檔案 ") + fileName);
    return true;
}

bool convertContentToFile(const QByteArray& content, const QString& source, const QString& inputFilter,
    const QString& convertTo, const QString& fileName, QString* error)
{
    QTemporaryDir work;
    if (!work.isValid())
        return failWith(error, QStringLiteral("無法建立暫存資料夾."));
    const QString input = work.filePath(source);
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        return failWith(error, QStringLiteral("無法寫入暫存檔案."));
    file.close();
    return convertToFile(input, inputFilter, convertTo, fileName, error);
}

QString sheetLimitBreach(const SheetLimits& limits, qsizetype rows, qsizetype columns, qsizetype longestCell)
{
    const QLocale grouped(QLocale::English);
    const QString format = QString::fromLatin1(limits.format);
    if (rows > limits.rows)
        return QStringLiteral("資料有 %1 行, %2 檔案最多只能存 %3 行.")
            .arg(grouped.toString(rows), format, grouped.toString(limits.rows));
    if (columns > limits.columns)
        return QStringLiteral("資料有 %1 欄, %2 檔案最多只能存 %3 欄.")
            .arg(grouped.toString(columns), format, grouped.toString(limits.columns));
    if (longestCell > limits.cellLength)
        return QStringLiteral("有一格資料長 %1 字, %2 檔案每格最多只能存 %3 字.")
            .arg(grouped.toString(longestCell), format, grouped.toString(limits.cellLength));
    return {};
}
