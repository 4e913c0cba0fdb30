#pragma once

#include <QString>

// Sets *error (when asked for) to the reason and gives false.
bool failWith(QString* error, const QString& reason);

// Has the office converter turn input (read with inputFilter, which may be empty) into convertTo,
// and puts the result at fileName in one rename, so that an existing file is only ever replaced by
// a complete one. False with the reason in error when nothing was written.
bool convertToFile(const QString& input, const QString& inputFilter, const QString& convertTo,
    const QString& fileName, QString* error);
