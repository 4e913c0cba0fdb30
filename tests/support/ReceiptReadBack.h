#pragma once

#include "data/KesraBuffer.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

// Receipts read back for tests: the designed layout, the words of a receipt's PDF with their
// boxes in millimetres, and the page as a picture for rules.

inline constexpr double pxPerMm = PrintDocument::pixelsPerMm;

inline ReceiptLayout designedLayout()
{
    KesraBuffer texts;
    return receiptLayoutOf(designedReceiptSetup(texts));
}

// A receipt read back from its PDF: words with their boxes in millimetres, and the paper.
struct ReadBack {
    struct Word {
        QString text;
        double left, top, right;
    };
    std::vector<Word> words;
    QSizeF paperMm;
    int pages = 0;

    const Word* find(const QString& text) const
    {
        for (const Word& w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    }
    // The words whose tops lie at or below y mm, in the order drawn.
    QStringList textsFrom(double y) const
    {
        QStringList all;
        for (const Word& w : words)
            if (w.top >= y - 1)
                all << w.text;
        return all;
    }
    // Whether the two words are both printed and share a line.
    bool onOneLine(const QString& a, const QString& b) const
    {
        const Word* first = find(a);
        const Word* second = find(b);
        return first && second && qAbs(first->top - second->top) < 0.5 && first->right < second->left;
    }
};

inline ReadBack readBack(const ReceiptBuilder& receipt)
{
    TempFolder folder;
    const QString pdf = folder.file("receipt.pdf");
    QString error;
    EXPECT_TRUE(receipt.writePdf(pdf, &error)) << error.toStdString();
    ReadBack back;
    for (const PdfText::Word& w : PdfText::words(pdf, 1))
        back.words.push_back({ w.text, w.xMin / pxPerMm, w.yMin / pxPerMm, w.xMax / pxPerMm });
    back.paperMm = PdfText::pageSizeMm(pdf);
    back.pages = PdfText::pageCount(pdf);
    return back;
}

// The page as a picture at one pixel per page pixel.
inline QImage pictureOf(const ReceiptBuilder& receipt)
{
    const PrintDocument& page = receipt.document();
    QImage image(page.pagePixels().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    page.render(painter, 0, 1.0);
    return image;
}

// Whether any pixel between x0 and x1 mm on the line at y mm (give or take a pixel) is dark.
inline bool inkedAcross(const QImage& image, double x0, double x1, double yMm)
{
    const int y = qRound(yMm * pxPerMm);
    for (int row = y - 1; row <= y + 1; ++row)
        for (int x = qRound(x0 * pxPerMm); x <= qRound(x1 * pxPerMm); ++x)
            if (image.rect().contains(x, row) && qGray(image.pixel(x, row)) < 128)
                return true;
    return false;
}
