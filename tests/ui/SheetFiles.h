#pragma once

#include "platform/OfficeConverter.h"
#include "support/FileContents.h"

#include <QString>
#include <QTemporaryDir>

// A saved spreadsheet as Calc's flat XML, to see the type and value Calc gave each cell; the
// input filter tells Calc how to read the file where its own guess is not wanted.
inline QString flatXmlOf(const QString& path, const QString& inputFilter = {})
{
    QTemporaryDir work;
    const QString fods
        = OfficeConverter::convert(path, work.path(), QStringLiteral("fods"), inputFilter, nullptr);
    return QString::fromUtf8(readFileBytes(fods));
}
