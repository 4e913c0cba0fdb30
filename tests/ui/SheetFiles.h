#pragma once

#include "platform/OfficeConverter.h"
#include "support/FileContents.h"

#include <QString>
#include <QTemporaryDir>

// A saved spreadsheet as Calc's flat XML, to see the type and value Calc gave each cell.
inline QString flatXmlOf(const QString& path)
{
    QTemporaryDir work;
    const QString fods = OfficeConverter::convert(path, work.path(), QStringLiteral("fods"), {}, nullptr);
    return QString::fromUtf8(readFileBytes(fods));
}
