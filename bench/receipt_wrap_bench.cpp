// Receipt layout with long texts: a single-sale receipt whose type text, and a product-sale receipt
// whose item name, holds 500, 2,000 or 8,000 characters of mixed Chinese and English words, or of
// Chinese without a space (cut between characters), laid out from the head to the final page on
// the designed layout. Beside each, Qt's own line breaking (QTextLayout, which measures every
// character once) wraps the same text to the same width: the fastest use of the tool for the same
// work. The wrapping of the type text alone is also timed beside the word-by-word wrapping it
// replaced, which measured the whole text left for every word it dropped (run with --old-8000 to
// time that one at 8,000 characters too: minutes).
#include "Comparison.h"
#include "data/KesraBuffer.h"
#include "sales/ProductSaleReceipt.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptSetupDefaults.h"
#include "sales/SaleReceipt.h"
#include "tests/support/WordByWordLines.h"

#include <QApplication>
#include <QTextLayout>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr double goalMs = 50;
// The wrapping measures the head of every line a few times (doubling, then halving the words it
// takes) so as to keep the lines exactly as they were, where Qt shapes each character once.
constexpr double wrapGoalRatio = 10;

// Words of Chinese, English and numbers, as a long description typed at the front desk may hold.
QString mixedText(int length)
{
    const QStringList words = { QStringLiteral("面部"), QStringLiteral("深層清潔"), QStringLiteral("facial"),
        QStringLiteral("treatment"), QStringLiteral("連按摩及精華導入"), QStringLiteral("with"),
        QStringLiteral("eye"), QStringLiteral("mask"), QStringLiteral("眼膜,"), QStringLiteral("30"),
        QStringLiteral("minutes"), QStringLiteral("三十分鐘"), QStringLiteral("(VIP"),
        QStringLiteral("會員價)"), QStringLiteral("hydrating-serum"), QStringLiteral("頸肩") };
    std::mt19937 random(42);
    QString text;
    while (text.size() < length)
        text += words.at(int(random() % unsigned(words.size()))) + QLatin1Char(' ');
    return text.left(length).trimmed();
}

// Chinese as typed without spaces.
QString chineseText(int length)
{
    const QString characters = QStringLiteral("面部深層清潔護理療程連按摩及精華導入眼膜頸肩三十分鐘會員價");
    QString text;
    for (int i = 0; i < length; ++i)
        text += characters.at(i % characters.size());
    return text;
}

// Qt's line breaking of the text to the width, counting the lines.
int qtLines(const QString& text, const QFont& font, double widthMm)
{
    QTextLayout layout(text, PrintDocument::pageFont(font));
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(widthMm * PrintDocument::pixelsPerMm);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

SaleReceipt saleWith(const QString& description)
{
    return { .transDate = QDateTime(QDate(2024, 12, 18), QTime(10, 30)),
        .invoiceNo = "42",
        .member = "A001",
        .memberName = "陳大文",
        .description = description,
        .minute = "60",
        .price = "600.00",
        .totalAmount = "600.00",
        .payment = "現金",
        .receive = "600.00",
        .employee = "陳美",
        .change = "0" };
}

ProductSaleReceipt productSaleWith(const QString& itemName)
{
    return { .transDate = QDateTime(QDate(2024, 12, 18), QTime(10, 30)),
        .invoiceNo = "42",
        .memberName = "陳大文",
        .items = { { "C1", itemName, "1", "100.00" } },
        .totalAmount = "100.00",
        .fromPackage = false,
        .balance = {},
        .payment = "現金",
        .receive = "100.00",
        .change = "0",
        .employee = "陳美" };
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool old8000 = argc > 1 && std::strcmp(argv[1], "--old-8000") == 0;
    KesraBuffer texts;
    const ReceiptLayout layout = receiptLayoutOf(designedReceiptSetup(texts));
    QFont bold = PrintDocument::pointFont(layout.tableFont, 10);
    bold.setBold(true);
    // The wrap limit of the designed layout: R = 68 mm less 5.
    const int limit = 63;

    for (const auto& [kind, textOf] :
        { std::pair { "", &mixedText }, std::pair { " (Chinese, no spaces)", &chineseText } })
        for (const int length : { 500, 2000, 8000 }) {
            const QString text = textOf(length);
            const std::string size = std::to_string(length) + " chars" + kind;
            int lines = 0;
            int plainLines = 0;
            const auto [sale, saleQt] = Comparison::medianMsInTurn(
                5,
                [&](int) {
                    ReceiptBuilder receipt(layout);
                    drawSaleReceipt(receipt, saleWith(text));
                },
                [&](int) { plainLines = qtLines(text, bold, limit); });
            Comparison::print("single-sale receipt, type text of " + size, sale, saleQt, wrapGoalRatio);
            Comparison::printAlone("  (goal)", sale, goalMs);

            const auto [product, productQt] = Comparison::medianMsInTurn(
                5,
                [&](int) {
                    ReceiptBuilder receipt(layout);
                    drawProductSaleReceipt(receipt, productSaleWith(text));
                },
                [&](int) { qtLines(text, layout.tableFont, 100 * PrintDocument::mmPerPixel); });
            Comparison::print(
                "product-sale receipt, item name of " + size, product, productQt, wrapGoalRatio);
            Comparison::printAlone("  (goal)", product, goalMs);

            const double wrapping = Comparison::medianMs(
                5, [&](int) { lines = int(wrappedTextLines(text, bold, limit).size()); });
            std::printf(
                "  type text alone: %d lines in %.3f ms (Qt: %d lines)\n", lines, wrapping, plainLines);
            if (length <= 2000 || old8000) {
                const double old = Comparison::medianMs(1, [&](int) { wordByWordLines(text, bold, limit); });
                std::printf("  word-by-word wrapping before: %.1f ms, %.0f times the time now\n", old,
                    old / wrapping);
            }
            std::fflush(stdout);
        }
    return 0;
}
