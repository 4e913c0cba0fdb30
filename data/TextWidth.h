#pragma once

#include <QString>

// Display width of text: a CJK (wide) character counts two columns, any other one, as it took two
// bytes and one byte in the shop's old 8-bit encoding. Receipt wrapping and cut widths count so.
int displayWidth(const QString& text);

// How many characters from the start of the text fit in `columns` display columns; a wide
// character that would straddle the limit is left out whole.
qsizetype charactersWithin(const QString& text, int columns);
