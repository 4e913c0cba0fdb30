#include "platform/Big5Text.h"

#include <QList>
#include <iconv.h>

namespace {

// The Big5 bytes of one character; empty when Big5 lacks it.
QByteArray big5Character(char32_t character)
{
    static iconv_t converter = iconv_open("BIG5-HKSCS", "UTF-32LE");
    if (converter == iconv_t(-1))
        return {};
    char in[4] = { char(character & 0xFF), char((character >> 8) & 0xFF), char((character >> 16) & 0xFF),
        char((character >> 24) & 0xFF) };
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return {};
    // The converter may hold a character back to combine it with the next one.
    if (iconv(converter, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return {};
    return QByteArray(out, outPtr - out);
}

} // namespace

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
