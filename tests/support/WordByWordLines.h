#pragma once

#include "platform/PrintDocument.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The wrapping as it was first written, dropping one word at a time from the end and measuring
// the whole text left each time: the reference whose lines the faster wrapping must keep.
inline QStringList wordByWordLines(const QString& text, const QFont& font, int limit)
{
    auto fits
        = [&font, limit](const QString& piece) { return PrintDocument::textWidthMm(piece, font) <= limit; };
    QStringList lines;
    QString current = text;
    while (true) {
        QString rest;
        while (!fits(current)) {
            const qsizetype space = current.lastIndexOf(QLatin1Char(' '));
            if (space < 0)
                break;
            rest = current.mid(space + 1) + QLatin1Char(' ') + rest;
            current.truncate(space);
        }
        lines << current;
        if (rest.trimmed().isEmpty())
            return lines;
        current = rest;
    }
}
