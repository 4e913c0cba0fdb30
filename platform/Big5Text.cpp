#include "platform/Big5Text.h"

#include "data/Big5.h"

#include <QList>

QByteArray toBig5(const QString& text, qsizetype maxBytes)
{
    QByteArray bytes;
    for (const uint character : text.toUcs4()) {
        QByteArray encoded = big5Character(character);
        if (encoded.isEmpty())
            encoded = "?";
        if (maxBytes >= 0 && bytes.size() + encoded.size() > maxBytes)
            break;
        bytes += encoded;
    }
    return bytes;
}
