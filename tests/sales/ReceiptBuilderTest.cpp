#include "sales/ReceiptBuilder.h"

#include "data/KesraBuffer.h"
#include "data/SettingRecords.h"
#include "platform/StringGrid.h"
#include "sales/ReceiptSetupDefaults.h"
#include "support/QtPrinters.h"
#include "support/ReceiptReadBack.h"
#include "support/TempFolder.h"
#include "support/WordByWordLines.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

namespace {

const double rowMm = 15 * 25.4 / 96; // the designed table row

std::vector<ReceiptItem> oneItem()
{
    return { { "A01", "Serum", "2", "380.00" } };
}

} // namespace

TEST(ReceiptBuilder, RightEdgeTotalLabelsAndWrapLimit)
{
    struct Case {
        int left;
        std::array<int, 4> widths;
        int right;
    };
    // R = table left + the widths in mm (pixels x 25.4 / 96), the fraction dropped.
    for (const Case& c : { Case { 2, { 50, 100, 40, 60 }, 68 }, Case { 5, { 100, 100, 100, 100 }, 110 },
             Case { 10, { 60, 60, 60, 60 }, 73 } }) {
        ReceiptLayout layout = designedLayout();
        layout.tableLeft = c.left;
        layout.columnWidths = c.widths;
        layout.pageWidth = 120;
        ReceiptBuilder receipt(layout);
        receipt.buildReceipt(std::nullopt, "1/1/2024", "", "");
        EXPECT_EQ(receipt.right(), c.right);
        receipt.beginLines();
        receipt.totalLabel("應收:");
        receipt.amount("4000.00");
        receipt.moveDown(5);
        receipt.wideTotalLabel("套票購買總金額:");

        QFont bold = PrintDocument::pointFont(layout.tableFont, 10);
        bold.setBold(true);
        // The longest run of "ab" words that fits R - 5 stays on one line; one word more wraps.
        QString fits = "ab";
        while (PrintDocument::textWidthMm(fits + " ab", bold) <= c.right - 5)
            fits += " ab";
        const int before = receipt.y();
        receipt.wrappedLine(fits);
        EXPECT_EQ(receipt.y(), before + 5) << fits.toStdString();
        receipt.wrappedLine(fits + " ab");
        EXPECT_EQ(receipt.y(), before + 15);

        const ReadBack back = readBack(receipt);
        const auto* label = back.find("應收:");
        const auto* amount = back.find("4000.00");
        const auto* wide = back.find("套票購買總金額:");
        ASSERT_TRUE(label && amount && wide);
        EXPECT_NEAR(label->left, c.right - 26, 0.4);
        EXPECT_NEAR(wide->left, c.right - 40, 0.4);
        // Its width in whole mm is taken from R: the amount ends within a millimetre past R.
        EXPECT_GE(amount->right, c.right - 0.3);
        EXPECT_LE(amount->right, c.right + 1.3);
    }
}

TEST(ReceiptBuilder, ItemNamesWrapAtTheirLineLength)
{
    struct Case {
        QString name;
        int charCount;
        QStringList lines;
    };
    const Case cases[] = {
        { "ABCDEFGHIJKLMNOP", 16, { "ABCDEFGHIJKLMNOP" } },
        { "ABCDEFGHIJKLMNOPQ", 16, { "ABCDEFGHIJKLMNOP", "Q" } },
        // A space right after the line length is dropped.
        { "ABCDEFGHIJKLMNOP QRS", 16, { "ABCDEFGHIJKLMNOP", "QRS" } },
        // Else the line ends at its last space, which is dropped.
        { "ABCDEFGH IJKLMNOPQRSTU", 16, { "ABCDEFGH", "IJKLMNOPQRSTU" } },
        { "123456789012345678901234567890", 16, { "1234567890123456", "78901234567890" } },
        // Chinese characters take two columns; a cut never splits one.
        { "一二三四五六七八九", 16, { "一二三四五六七八", "九" } },
        { "一二三四五六七八九", 15, { "一二三四五六七", "八九" } },
        { "A一二三四五", 10, { "A一二三四", "五" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemNameLines(c.name, c.charCount), c.lines) << c.name.toStdString();
}

TEST(ReceiptBuilder, ItemTableRowsColumnsAndRules)
{
    StringGrid grid;
    grid.setColCount(7);
    grid.setRowCount(3);
    const QStringList line1 { "9", "P001", "ABCDEFGH IJKLMNOPQRSTU", "50", "40", "3", "120.00" };
    const QStringList line2 { "8", "P002", "Mask", "70", "70", "1", "70.00" };
    for (int col = 0; col < 7; ++col) {
        grid.setCell(col, 1, line1[col]);
        grid.setCell(col, 2, line2[col]);
    }
    ReceiptBuilder receipt(designedLayout());
    receipt.buildReceipt(receiptItemsOf(grid), "1/1/2024", "銷售貨品編號: 7", "");

    // Header, the name's two rows, then the second item: four rows from 33 mm.
    EXPECT_EQ(receipt.tableBottom(), qRound((33 + 4 * rowMm) * 100));
    const ReadBack back = readBack(receipt);
    for (const char* absent : { "9", "50", "40" })
        EXPECT_FALSE(back.find(absent)) << absent << " is not an item column";
    const auto* header = back.find("貨名");
    const auto* first = back.find("ABCDEFGH");
    const auto* second = back.find("IJKLMNOPQRSTU");
    const auto* mask = back.find("Mask");
    const auto* quantity = back.find("3");
    const auto* amount = back.find("120.00");
    ASSERT_TRUE(header && first && second && mask && quantity && amount && back.find("P002"));
    // Names left-aligned 1 mm into their column (2 + 50 px = 15.2 mm), one row apart.
    EXPECT_NEAR(first->left, 2 + 50 * 25.4 / 96 + 1, 0.4);
    EXPECT_NEAR(second->top - first->top, rowMm, 0.3);
    EXPECT_NEAR(mask->top - first->top, 2 * rowMm, 0.3);
    // Amounts end 1 mm inside the table's right edge.
    EXPECT_NEAR(amount->right, 2 + 250 * 25.4 / 96 - 1, 0.4);
    EXPECT_LT(quantity->right, amount->left);

    const QImage picture = pictureOf(receipt);
    // Checked where no text stands: the left part of the quantity column.
    EXPECT_TRUE(inkedAcross(picture, 42, 48, 33)) << "rule over the header";
    EXPECT_FALSE(inkedAcross(picture, 42, 48, 33 + rowMm)) << "no rule between rows";
    EXPECT_TRUE(inkedAcross(picture, 42, 48, 33 + 4 * rowMm)) << "rule under the last row";
}

TEST(ReceiptBuilder, NarrowColumnsAndHeaderOnlyTable)
{
    struct Case {
        int idWidth;
        bool idShown;
    };
    // A column under 23 pixels (6 mm) leaves its text and its part of both rules off.
    for (const Case& c : { Case { 22, false }, Case { 23, true } }) {
        ReceiptLayout layout = designedLayout();
        layout.columnWidths[0] = c.idWidth;
        ReceiptBuilder receipt(layout);
        receipt.buildReceipt(oneItem(), "1/1/2024", "", "");
        const ReadBack back = readBack(receipt);
        EXPECT_EQ(back.find("A01") != nullptr, c.idShown) << c.idWidth;
        EXPECT_EQ(back.textsFrom(33).join(' ').contains("貨號"), c.idShown) << c.idWidth;
        EXPECT_TRUE(back.find("Serum"));
        const QImage picture = pictureOf(receipt);
        const double idRight = 2 + c.idWidth * 25.4 / 96;
        EXPECT_EQ(inkedAcross(picture, 2.5, idRight - 0.5, 33), c.idShown);
        EXPECT_EQ(inkedAcross(picture, 2.5, idRight - 0.5, 33 + 2 * rowMm), c.idShown);
        EXPECT_TRUE(inkedAcross(picture, 42, 48, 33));
    }

    // A grid without items: the header is also the last row and carries both rules.
    ReceiptBuilder receipt(designedLayout());
    receipt.buildReceipt(std::vector<ReceiptItem> {}, "1/1/2024", "", "");
    EXPECT_EQ(receipt.tableBottom(), qRound((33 + rowMm) * 100));
    const QImage picture = pictureOf(receipt);
    EXPECT_TRUE(inkedAcross(picture, 42, 48, 33));
    EXPECT_TRUE(inkedAcross(picture, 42, 48, 33 + rowMm));
}

TEST(ReceiptBuilder, HeadWithoutItemTable)
{
    ReceiptLayout layout = designedLayout();
    layout.chinese.text = "美麗軒";
    layout.english.text = "BEAUTY";
    layout.english.top = 0;
    layout.title.top = -1;
    struct Case {
        ReceiptHeadText title;
        QString override;
        QString shown;
    };
    ReceiptHeadText shownTitle = layout.title;
    shownTitle.top = 13;
    for (const Case& c : { Case { layout.title, "", "" }, Case { shownTitle, "套票使用", "套票使用" },
             Case { shownTitle, "", "收據" } }) {
        ReceiptLayout withTitle = layout;
        withTitle.title = c.title;
        ReceiptBuilder receipt(withTitle);
        receipt.buildReceipt(
            std::nullopt, "20/12/2002 13:59", c.override.isEmpty() ? "" : "使用套票編號: P9", c.override);
        EXPECT_EQ(receipt.tableBottom(), 3300);
        receipt.beginLines();
        EXPECT_EQ(receipt.y(), 33) << "first line at the table top";

        const ReadBack back = readBack(receipt);
        EXPECT_FALSE(back.find("貨號")) << "no table header without an item table";
        EXPECT_FALSE(back.find("BEAUTY")) << "top 0 is not drawn";
        const auto* shop = back.find("美麗軒");
        ASSERT_TRUE(shop);
        EXPECT_NEAR(shop->left, 17, 0.4);
        EXPECT_FALSE(back.find("收據") && c.shown != "收據");
        if (!c.shown.isEmpty()) {
            const auto* title = back.find(c.shown);
            ASSERT_TRUE(title) << c.shown.toStdString();
            EXPECT_NEAR(title->left, 27, 0.4);
            EXPECT_NEAR(title->top, 13, 1.2);
        }
        const auto* date = back.find("日期:");
        const auto* time = back.find("13:59");
        ASSERT_TRUE(date && time);
        EXPECT_NEAR(date->left, 2, 0.4);
        EXPECT_NEAR(date->top, 33 - 12, 1);
        const auto* number = back.find("使用套票編號:");
        if (c.override.isEmpty()) {
            EXPECT_FALSE(number) << "an empty second line draws nothing";
        } else {
            ASSERT_TRUE(number);
            EXPECT_NEAR(number->top, 33 - 8, 1);
        }
    }
}

TEST(ReceiptBuilder, FootAndFinalPage)
{
    struct Case {
        int footLeft;
        bool a4;
        double pageWidth;
    };
    for (const Case& c : { Case { 13, false, 70 }, Case { 0, false, 80 }, Case { 13, true, 70 } }) {
        ReceiptLayout layout = designedLayout();
        layout.footLeft = c.footLeft;
        layout.a4 = c.a4;
        layout.pageWidth = c.pageWidth;
        ReceiptBuilder receipt(layout);
        receipt.buildReceipt(std::nullopt, "1/1/2024", "", "");
        receipt.beginLines();
        receipt.leftLine("客戶: 陳");
        receipt.endLines();
        EXPECT_EQ(receipt.y(), 43);
        receipt.foot();
        const int footEnd = c.footLeft > 0 ? 43 + 2 * 4 : 43;
        EXPECT_EQ(receipt.y(), footEnd);
        receipt.finish();

        const ReadBack back = readBack(receipt);
        EXPECT_EQ(back.pages, 1);
        if (c.a4) {
            EXPECT_NEAR(back.paperMm.width(), 210, 0.5);
            EXPECT_NEAR(back.paperMm.height(), 297, 0.5);
        } else {
            EXPECT_NEAR(back.paperMm.width(), c.pageWidth, 0.5);
            EXPECT_NEAR(back.paperMm.height(), footEnd + 5, 0.5);
        }
        const auto* customer = back.find("客戶:");
        ASSERT_TRUE(customer);
        EXPECT_NEAR(customer->left, 2, 0.4) << "the same place on A4";
        EXPECT_NEAR(customer->top, 33, 1);
        const auto* welcome = back.find("歡迎再次光臨");
        const auto* thanks = back.find("THANK");
        EXPECT_EQ(welcome != nullptr, c.footLeft > 0);
        if (c.footLeft > 0) {
            ASSERT_TRUE(welcome && thanks);
            EXPECT_NEAR(thanks->top - welcome->top, 4, 0.6);
            EXPECT_NEAR(welcome->top, 43, 1);
        }
    }
}

TEST(ReceiptBuilder, LongItemTableStaysOnePage)
{
    std::vector<ReceiptItem> items;
    for (int i = 1; i <= 200; ++i)
        items.push_back({ QString::number(i), QStringLiteral("Item%1").arg(i), "1", "10.00" });
    ReceiptBuilder receipt(designedLayout());
    receipt.buildReceipt(items, "1/1/2024", "", "");
    receipt.beginLines();
    receipt.leftLine("TOTAL");
    receipt.finish();
    const ReadBack back = readBack(receipt);
    EXPECT_EQ(back.pages, 1);
    EXPECT_NEAR(back.paperMm.height(), int(33 + 201 * rowMm) + 5, 0.5);
    EXPECT_TRUE(back.find("Item200"));
    EXPECT_TRUE(back.find("TOTAL"));
}

TEST(ReceiptBuilder, LeftLinesWrapWithoutLosingText)
{
    const ReceiptLayout layout = designedLayout();
    const int limit = 68 - 5;
    QFont bold = PrintDocument::pointFont(layout.tableFont, 10);
    bold.setBold(true);
    const QString manyWords = "Type: one two three four five six seven eight nine ten eleven twelve";

    struct Case {
        QString text;
        int lines;
    };
    const Case cases[] = {
        { "Type: Facial", 1 },
        { manyWords, 2 },
    };
    for (const Case& c : cases) {
        ReceiptBuilder receipt(layout);
        receipt.buildReceipt(std::nullopt, "", "", "");
        receipt.beginLines();
        receipt.wrappedLine(c.text);
        EXPECT_EQ(receipt.y(), 33 + 5 * c.lines) << c.text.toStdString();

        // Every word is printed, in order, each line as full as the limit allows.
        const ReadBack back = readBack(receipt);
        const QStringList words = c.text.split(' ');
        ASSERT_EQ(back.textsFrom(33), words);
        std::vector<ReadBack::Word> printed;
        std::copy_if(back.words.begin(), back.words.end(), std::back_inserter(printed),
            [](const ReadBack::Word& w) { return w.top >= 32; });
        int line = 0;
        QString lineText;
        for (size_t i = 0; i < printed.size(); ++i) {
            const auto& word = printed[i];
            if (i > 0 && word.top > printed[i - 1].top + 1) {
                ++line;
                const QString joined = lineText + ' ' + word.text;
                EXPECT_GT(PrintDocument::textWidthMm(joined, bold), limit)
                    << "could have stayed: " << word.text.toStdString();
                EXPECT_NEAR(word.left, 2, 0.4);
                lineText.clear();
            }
            lineText += (lineText.isEmpty() ? "" : " ") + word.text;
            EXPECT_NEAR(word.top, 33 + 5 * line, 1) << word.text.toStdString();
            EXPECT_LE(word.right, limit + 1) << word.text.toStdString();
        }
        EXPECT_EQ(line + 1, c.lines);
    }
}

TEST(ReceiptBuilder, TextWithoutSpacesIsCutBetweenCharactersWithinTheWidth)
{
    const ReceiptLayout layout = designedLayout();
    const int limit = 68 - 5;
    QFont bold = PrintDocument::pointFont(layout.tableFont, 10);
    bold.setBold(true);
    // Distinct characters in turn, so that one lost, doubled or out of order shows.
    auto cycled = [](const QString& alphabet, int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(i % alphabet.size());
        return text;
    };
    const QString hanzi = QStringLiteral("面部深層清潔護理療程精華按摩眼膜頸背肩手足甲髮眉睫唇頰");
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    for (const QString& text : { QStringLiteral("消費類型: ") + cycled(hanzi, 30),
             QStringLiteral("消費類型: ") + cycled(hanzi, 2000),
             QStringLiteral("Type: ") + cycled(letters, 120) }) {
        SCOPED_TRACE(text.left(30).toStdString());
        ReceiptBuilder receipt(layout);
        receipt.buildReceipt(std::nullopt, "", "", "");
        receipt.beginLines();
        receipt.wrappedLine(text);
        receipt.finish();

        // The printed lines, each 5 mm below the one before, inside the width from the left edge.
        const ReadBack back = readBack(receipt);
        QStringList lines;
        double lastTop = 0;
        for (const ReadBack::Word& word : back.words) {
            if (word.top < 32)
                continue;
            EXPECT_LE(word.right, 2 + limit + 1) << word.text.toStdString();
            if (lines.isEmpty() || word.top > lastTop + 1) {
                EXPECT_NEAR(word.left, 2, 0.4) << word.text.toStdString();
                EXPECT_NEAR(word.top, 33 + 5 * lines.size(), 1) << word.text.toStdString();
                lines << word.text;
            } else {
                lines.last() += ' ' + word.text;
            }
            lastTop = word.top;
        }
        EXPECT_LE(2 + limit + 1, back.paperMm.width());
        EXPECT_EQ(lines.join(QString()).remove(' '), QString(text).remove(' '))
            << "every character, in order";
        EXPECT_EQ(receipt.y(), 33 + 5 * int(lines.size()));
        // The label keeps its own line; every cut line holds as many characters as fit.
        EXPECT_EQ(lines.first(), text.section(' ', 0, 0));
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            EXPECT_GT(PrintDocument::textWidthMm(lines[i] + lines[i + 1].front(), bold), limit) << i;
    }

    // A character of two code units is never split, even where no character fits a line.
    const QString outside = QStringLiteral("a\U00020779b");
    EXPECT_EQ(wrappedTextLines(outside, bold, 0), QStringList({ "a", QStringLiteral("\U00020779"), "b" }));
}

namespace {

// Words of 1 to 14 characters drawn from letters, digits, punctuation and Chinese, joined by one
// to three spaces (now and then a blank at either end).
QString randomText(std::mt19937& random, int length)
{
    const QString alphabet
        = QStringLiteral("abcdefghijKLMNOPQRST0123456789.,:/-()面部深層清潔護理療程精華按摩眼膜頸背肩");
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    QString text = below(5) == 0 ? QStringLiteral(" ") : QString();
    while (text.size() < length) {
        for (int i = 1 + below(14); i > 0; --i)
            text += alphabet.at(below(int(alphabet.size())));
        text += QString(1 + below(3) * (below(4) == 0), QLatin1Char(' '));
    }
    if (below(3) != 0)
        text = text.trimmed();
    return text;
}

} // namespace

TEST(ReceiptBuilder, WrappedLinesAreTheWordByWordLines)
{
    QFont bold = PrintDocument::pointFont(designedLayout().tableFont, 10);
    bold.setBold(true);
    const QString mixed = QStringLiteral(
        "消費類型: 面部 日間 Deep cleansing facial 深層清潔面部護理連按摩及精華導入 with eye mask 眼膜, "
        "neck & shoulder massage 頸肩按摩 30 minutes 三十分鐘 (VIP 會員價) ");
    QStringList texts = {
        QString(),
        QStringLiteral("消費類型: 面部護理"),
        mixed,
        mixed.repeated(4),
        QStringLiteral("Type: ") + QString(120, QLatin1Char('X')) + QStringLiteral(" more words after it"),
        QString(90, QChar(0x9762)) + QStringLiteral(" 面部 ") + QString(40, QChar(0x8b77)),
        QStringLiteral("a  b   c    d     e  ").repeated(12),
        QStringLiteral("   leading blanks and trailing ones   "),
        QStringLiteral("x ").repeated(100),
        QStringLiteral("          "),
    };
    std::mt19937 random(20241218);
    for (int i = 0; i < 24; ++i)
        texts << randomText(random, 20 + int(random() % 380));
    for (const int limit : { 63, 25, 4, 0 })
        for (QString text : texts) {
            // Where a line holds a character or two, the head of a text shows every way of cutting
            // (the reference measures the whole text left for each word it drops, once a line).
            if (limit < 10)
                text.truncate(120);
            EXPECT_EQ(wrappedTextLines(text, bold, limit), wordByWordLines(text, bold, limit))
                << "limit " << limit << ": '" << text.toStdString() << "'";
        }
}

TEST(ReceiptBuilder, SampleReceipt)
{
    ReceiptBuilder receipt(designedLayout());
    drawSampleReceipt(receipt);
    const ReadBack back = readBack(receipt);
    const QString text = back.textsFrom(0).join(' ');
    for (const char* expected :
        { "日期: 20/12/2002 13:59", "銷售編號: 123456", "客戶: 陳美玲", "付款方式: 現金" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    for (const auto& [label, amount] :
        { std::pair { "應收:", "4000.00" }, { "收取:", "5000.00" }, { "找贖:", "1000.00" } })
        EXPECT_TRUE(back.onOneLine(QString::fromUtf8(label), amount)) << label;
    // The 30-character name takes two rows of 16 and 14.
    EXPECT_TRUE(back.onOneLine("0001", "1234567890123456"));
    EXPECT_TRUE(back.find("78901234567890"));
    // Header and two name rows; the first line 5 mm under the table, then two foot lines.
    const int firstLine = int(33 + 3 * rowMm) + 5;
    const auto* due = back.find("應收:");
    ASSERT_TRUE(due);
    EXPECT_NEAR(due->top, firstLine, 1);
    EXPECT_NEAR(back.paperMm.height(), firstLine + 10 + 10 + 8 + 5, 0.5);
}
