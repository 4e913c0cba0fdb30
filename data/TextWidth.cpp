/*
 * Measures text in display columns by walking it one character at a time. Both public functions
 * step by the units that characterAt reports, so a surrogate pair counts once and is not split.
 */
#include "data/TextWidth.h"

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The character starting at index i, and how many UTF-16 units it takes.
char32_t characterAt(const QString& text, qsizetype i, qsizetype& units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    // A surrogate without its partner counts as one unit, so the walk still advances.
    units = 1;
    return c.unicode();
}

} // namespace

int displayWidth(const QString& text)
{
    int width = 0;
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); i += units)
        width += isWide(characterAt(text, i, units)) ? 2 : 1;
    return width;
}

qsizetype charactersWithin(const QString& text, int columns)
{
    int width = 0;
    qsizetype units = 0;
    qsizetype i = 0;
    for (; i < text.size(); i += units) {
        const int w = isWide(characterAt(text, i, units)) ? 2 : 1;
        // In two columns, a narrow character followed by a wide one stops here at 1 + 2 > 2 and
        // gives 1, an index in UTF-16 units.
        if (width + w > columns)
            break;
        width += w;
    }
    return i;
}
