#include "sales/ProductSaleReceipt.h"

#include "data/Dates.h"
#include "support/ReceiptReadBack.h"

namespace {

ProductSaleReceipt paidSale()
{
    ProductSaleReceipt s;
    s.transDate = QDateTime(QDate(2024, 5, 15), QTime(10, 30));
    s.invoiceNo = "31";
    s.memberName = "陳大文";
    s.items = { { "C1", "面霜", "2", "200.00" }, { "M1", "面膜", "1", "60.00" } };
    s.totalAmount = "260.00";
    s.payment = "現金";
    s.receive = "300.00";
    s.change = "40.00";
    s.employee = "李小芬";
    return s;
}

double topOf(const ReadBack& back, const QString& text)
{
    const ReadBack::Word* word = back.find(text);
    return word ? word->top : -1;
}

ReadBack draw(const ProductSaleReceipt& sale)
{
    ReceiptBuilder receipt(designedLayout());
    drawProductSaleReceipt(receipt, sale);
    return readBack(receipt);
}

TEST(ProductSaleReceipt, ItemsThenTheAmountDueAndThePayment)
{
    const ReadBack back = draw(paidSale());
    EXPECT_TRUE(back.onOneLine("銷售貨品編號:", "31"));
    EXPECT_NEAR(topOf(back, "C1"), topOf(back, "200.00"), 1.5);
    EXPECT_NEAR(topOf(back, "M1"), topOf(back, "60.00"), 1.5);
    const double due = topOf(back, "應收:");
    EXPECT_GT(due, topOf(back, "面膜") + 4) << "5 mm below the item table";
    const struct {
        QString left, right;
        double below;
    } lines[] = {
        { "客戶:", "陳大文", 0 },
        { "應收:", "260.00", 0 },
        { "付款方式:", "現金", 5 },
        { "收取:", "300.00", 5 },
        { "經手人:", "李小芬", 10 },
        { "找贖:", "40.00", 10 },
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.left.toStdString());
        EXPECT_NEAR(topOf(back, line.left), due + line.below, 1);
        EXPECT_TRUE(back.onOneLine(line.left, line.right));
    }
    EXPECT_NEAR(topOf(back, "歡迎再次光臨"), due + 20, 1);
}

TEST(ProductSaleReceipt, APackageSaleShowsTheBalanceLeftAndNoChange)
{
    ProductSaleReceipt sale = paidSale();
    sale.fromPackage = true;
    sale.balance = "1,234.50";
    sale.memberName.clear();
    const ReadBack back = draw(sale);
    const double due = topOf(back, "應收:");
    EXPECT_FALSE(back.find("客戶:"));
    EXPECT_TRUE(back.onOneLine("付款方式:", "現金套票"));
    EXPECT_TRUE(back.onOneLine("現金套票", "餘額:"));
    EXPECT_TRUE(back.onOneLine("餘額:", "1,234.50"));
    EXPECT_NEAR(topOf(back, "餘額:"), due + 5, 1);
    EXPECT_NEAR(topOf(back, "經手人:"), due + 10, 1);
    EXPECT_FALSE(back.find("找贖:"));
    EXPECT_FALSE(back.find("收取:"));
}

} // namespace
