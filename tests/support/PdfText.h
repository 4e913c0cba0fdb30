#pragma once

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// Reads PDF output back with poppler's tools.
namespace PdfText {

// A PDF names each glyph by one character: where a radical and its ideograph share a glyph (日
// and ⽇) it names the radical, and a ligature glyph gets the ligature character (ﬁ). Reads them
// back as the characters drawn.
inline QString plainCharacters(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xFB00 && c <= 0xFB06))
            text.replace(i, 1, text.mid(i, 1).normalized(QString::NormalizationForm_KC));
    }
    return text;
}

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pageCount(const QString& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), { pdf }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The paper of page 1 in millimetres (width, height), rounded to tenths.
inline QSizeF pageSizeMm(const QString& pdf)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
              .match(run(QStringLiteral("pdfinfo"), { pdf }));
    if (!m.hasMatch())
        return {};
    auto mm = [](const QString& pts) { return qRound(pts.toDouble() * 25.4 / 72 * 10) / 10.0; };
    return QSizeF(mm(m.captured(1)), mm(m.captured(2)));
}

// The text of one page (1-based), in reading order with its layout kept.
inline QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return plainCharacters(run(QStringLiteral("pdftotext"), { "-layout", "-f", n, "-l", n, pdf, "-" }));
}

// One page (1-based) rendered in grey at the given resolution (dots per inch); null on failure.
inline QImage pageImage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir work;
    const QString n = QString::number(page);
    const QString prefix = work.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        { "-gray", "-r", QString::number(dpi), "-f", n, "-l", n, "-singlefile", pdf, prefix });
    return QImage(prefix + QStringLiteral(".pgm"));
}

// A word of a page with its box in page pixels (1/96 inch).
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<Word> words(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    const QString html = run(QStringLiteral("pdftotext"), { "-bbox", "-f", n, "-l", n, pdf, "-" });
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> found;
    const double px = 96.0 / 72.0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        found.push_back({ plainCharacters(m.captured(5)), m.captured(1).toDouble() * px,
            m.captured(2).toDouble() * px, m.captured(3).toDouble() * px, m.captured(4).toDouble() * px });
    }
    return found;
}

inline const Word* findWord(const std::vector<Word>& all, const QString& text)
{
    for (const Word& w : all)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace PdfText
