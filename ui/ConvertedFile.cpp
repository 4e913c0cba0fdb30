#include "ui/ConvertedFile.h"

#include "platform/OfficeConverter.h"

#include <QFile>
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
