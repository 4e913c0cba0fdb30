#pragma once

#include "platform/PrintDocument.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

// The wrapping as it was first written, dropping one word at a time from the end and measuring
// the whole text left each time, and cutting a piece without a space that is still too wide after
// the most characters that fit, found one character at a time: the reference whose lines the
// faster wrapping must keep.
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
            if (space < 0) {
                QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, current);
                qsizetype cut = characters.toNextBoundary();
                for (qsizetype next = characters.toNextBoundary(); next > 0 && fits(current.left(next));
                     next = characters.toNextBoundary())
                    cut = next;
                if (cut > 0 && cut < current.size()) {
                    rest = current.mid(cut) + QLatin1Char(' ') + rest;
                    current.truncate(cut);
                }
                break;
            }
            rest = current.mid(space + 1) + QLatin1Char(' ') + rest;
            current.truncate(space);
        }
        lines << current;
        if (rest.trimmed().isEmpty())
            return lines;
        current = rest;
    }
}
