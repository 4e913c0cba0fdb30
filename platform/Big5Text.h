#pragma once

#include <QByteArray>
#include <QString>

// The text in Big5 (with the Hong Kong additions) for devices that take Big5 bytes; a character
// that Big5 lacks becomes "?". With maxBytes >= 0 the bytes stop before the first character that
// would not fit whole.
QByteArray toBig5(const QString& text, qsizetype maxBytes = -1);
