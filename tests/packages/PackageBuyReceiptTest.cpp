#include "packages/PackageBuyReceipt.h"

#include "data/Dates.h"
#include "support/ReceiptReadBack.h"

namespace {

// The designed layout: table at (2, 33) mm, right edge R = 68 mm, two foot lines.
constexpr int right = 68;

PackageBuyReceipt minutesPurchase()
{
    PackageBuyReceipt p;
    p.invoiceNo = "12";
    p.transDate = QDateTime(QDate(2024, 5, 15), QTime(10, 30));
    p.member = "A001";
    p.chinese = "陳大文";
    p.service = "面部護理";
    p.description = "早上 分鐘: 60 價格: 100.00";
    p.price = "1000";
    p.priceFree = "0";
    p.minutesPackage = true;
    p.minute = "600";
    p.minuteFree = "120";
    p.totalAmount = "1000.00";
    p.payment = "現金";
    p.receive = "1200.00";
    p.employee = "李小芬";
    p.change = "200.00";
    return p;
}

struct Drawn {
    ReadBack back;
    QImage picture;
    int endY;
};

Drawn draw(const PackageBuyReceipt& purchase)
{
    ReceiptBuilder receipt(designedLayout());
    drawPackageBuyReceipt(receipt, purchase);
    return { readBack(receipt), pictureOf(receipt), receipt.y() };
}

// The top of a printed word, mm; -1 when it is not printed.
double topOf(const ReadBack& back, const QString& text)
{
    const ReadBack::Word* word = back.find(text);
    return word ? word->top : -1;
}

TEST(PackageBuyReceipt, MinutesPackageLinesStandWhereTheLayoutPutsThem)
{
    const Drawn d = draw(minutesPurchase());
    const ReadBack& back = d.back;
    EXPECT_NEAR(topOf(back, "購買套票編號:"), 33 - 8, 1);
    EXPECT_TRUE(back.onOneLine("購買套票編號:", "12"));
    for (const QString& part : dateTimeText(minutesPurchase().transDate).split(' '))
        EXPECT_TRUE(back.onOneLine("日期:", part)) << part.toStdString();

    struct Line {
        QString left;
        QString right; // the amount ending at R, or a word beside the left one
        int top;
    };
    const Line lines[] = {
        { "會員編號:", "陳大文", 33 },
        { "套票服務:", "面部護理", 43 },
        { "套票類型:", "早上", 48 },
        { "金額:", "1000", 53 },
        { "贈送金額:", "0", 58 },
        { "分鐘/次:", "600", 63 },
        { "贈送分鐘/次:", "120", 68 },
        { "應收:", "1000.00", 78 },
        { "付款方式:", "現金", 83 },
        { "收取:", "1200.00", 83 },
        { "經手人:", "李小芬", 88 },
        { "找贖:", "200.00", 88 },
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.left.toStdString());
        EXPECT_NEAR(topOf(back, line.left), line.top, 1);
        EXPECT_TRUE(back.onOneLine(line.left, line.right));
    }
    for (const char* amount : { "1000.00", "1200.00", "200.00", "600", "120" }) {
        const ReadBack::Word* word = back.find(amount);
        ASSERT_TRUE(word) << amount;
        EXPECT_GE(word->right, right - 0.3) << amount;
        EXPECT_LE(word->right, right + 1.3) << amount;
    }
    EXPECT_NEAR(back.find("應收:")->left, right - 26, 0.4);
    EXPECT_NEAR(back.find("付款方式:")->left, 2, 0.4);

    // Rules 2 mm above the service line and 7 mm below the last minute line.
    EXPECT_TRUE(inkedAcross(d.picture, 40, 60, 41));
    EXPECT_TRUE(inkedAcross(d.picture, 40, 60, 75));
    // The foot's two lines follow 10 mm below the last line; the page ends 5 mm after them.
    EXPECT_NEAR(topOf(back, "歡迎再次光臨"), 98, 1);
    EXPECT_EQ(d.endY, 106);
    EXPECT_NEAR(back.paperMm.height(), 111, 0.5);
}

TEST(PackageBuyReceipt, LinesLeftOutMoveTheRestUp)
{
    struct Case {
        const char* name;
        void (*change)(PackageBuyReceipt&);
        QStringList absent;
        double serviceTop, ruleY, dueTop, changeTop;
    };
    const Case cases[] = {
        { "cash package", [](PackageBuyReceipt& p) { p.minutesPackage = false; },
            { "分鐘/次:", "贈送分鐘/次:" }, 43, 41, 68, 78 },
        { "no Chinese name", [](PackageBuyReceipt& p) { p.chinese.clear(); }, { "會員編號:", "A001" }, 33, 31,
            68, 78 },
        { "no employee", [](PackageBuyReceipt& p) { p.employee.clear(); }, { "經手人:" }, 43, 41, 78, 88 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageBuyReceipt purchase = minutesPurchase();
        c.change(purchase);
        const Drawn d = draw(purchase);
        for (const QString& word : c.absent)
            EXPECT_FALSE(d.back.find(word)) << word.toStdString();
        EXPECT_NEAR(topOf(d.back, "套票服務:"), c.serviceTop, 1);
        EXPECT_TRUE(inkedAcross(d.picture, 40, 60, c.ruleY));
        EXPECT_NEAR(topOf(d.back, "應收:"), c.dueTop, 1);
        EXPECT_NEAR(topOf(d.back, "找贖:"), c.changeTop, 1);
        EXPECT_TRUE(d.back.onOneLine("找贖:", "200.00"));
    }
}

TEST(PackageBuyReceipt, ALongPackageTypeWrapsBelowItsLabelWithinTheWidth)
{
    PackageBuyReceipt purchase = minutesPurchase();
    purchase.description = QString(31, QLatin1Char('X')); // wider than R - 5, narrower than the page
    const Drawn d = draw(purchase);
    EXPECT_NEAR(topOf(d.back, "套票類型:"), 48, 1);
    // The Xs that fit R - 5 on the next line, the rest on the one below.
    std::vector<const ReadBack::Word*> values;
    for (const ReadBack::Word& word : d.back.words)
        if (word.text.startsWith('X'))
            values.push_back(&word);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]->text.size() + values[1]->text.size(), 31);
    for (int line = 0; line < 2; ++line) {
        EXPECT_NEAR(values[line]->top, 53 + 5 * line, 1);
        EXPECT_NEAR(values[line]->left, 2, 0.4);
        EXPECT_LE(values[line]->right, 2 + right - 5 + 1) << "a width of R - 5 from the left edge";
    }
    EXPECT_NEAR(topOf(d.back, "金額:"), 63, 1);
}

} // namespace
