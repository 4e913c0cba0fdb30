#pragma once

#include <QString>

// Sets *error (when asked for) to the reason and gives false.
bool failWith(QString* error, const QString& reason);

// Has the office converter turn input (read with inputFilter, which may be empty) into convertTo,
// and puts the result at fileName in one rename, so that an existing file is only ever replaced by
// a complete one. False with the reason in error when nothing was written.
bool convertToFile(const QString& input, const QString& inputFilter, const QString& convertTo,
    const QString& fileName, QString* error);
// Writes content as the named source file in a work folder and converts it as convertToFile does.
bool convertContentToFile(const QByteArray& content, const QString& source, const QString& inputFilter,
    const QString& convertTo, const QString& fileName, QString* error);

// What one sheet of a workbook format holds at most.
struct SheetLimits {
    const char* format;
    qsizetype rows;
    qsizetype columns;
    qsizetype cellLength;
};
// The 97-2003 workbook (.xls) and the XML workbook (.xlsx).
constexpr SheetLimits xlsLimits { ".xls", 65536, 256, 32767 };
constexpr SheetLimits xlsxLimits { ".xlsx", 1048576, 16384, 32767 };

// Why a sheet of rows and columns whose longest cell has longestCell characters does not fit the
// format, naming the limit; empty when it fits.
QString sheetLimitBreach(const SheetLimits& limits, qsizetype rows, qsizetype columns, qsizetype longestCell);
