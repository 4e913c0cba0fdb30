#include "members/ActivityReceipts.h"

#include "data/Numbers.h"
#include "data/TextWidth.h"
#include "members/MemberActivity.h"
#include "platform/StringGrid.h"
#include "sales/ReceiptBuilder.h"

#include <optional>

namespace {

// The head, the member line and the lines' font; y is then where the body starts.
void beginDayReceipt(
    ReceiptBuilder& receipt, const QString& today, const QString& title, const QString& memberLine)
{
    receipt.buildReceipt(std::nullopt, today, QString(), title);
    receipt.beginLines();
    if (!memberLine.isEmpty()) {
        receipt.textAt(receipt.tableX(), receipt.y() - 5, memberLine);
        receipt.moveDown(5);
    }
}

// The rule above a table and its four titles, the last ending at the right edge.
void tableTitles(ReceiptBuilder& receipt, const QString& first, const QString& second, const QString& third,
    const QString& last)
{
    const auto x = receipt.columnStarts();
    receipt.rule(-2);
    receipt.textAt(x[0], receipt.y(), first);
    receipt.textAt(x[1], receipt.y(), second);
    receipt.textAt(x[2], receipt.y(), third);
    receipt.textEndingAt(receipt.right(), receipt.y(), last);
}

void endDayReceipt(ReceiptBuilder& receipt)
{
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}

// A purchase's service and type, as the balance section has room for: the service alone when
// both pass 20 columns, cut to 30 columns when even that is wider than 20.
QString balanceLabel(const QString& service, const QString& type)
{
    QString label = service + QStringLiteral(" ") + type;
    if (displayWidth(label) > 20)
        label = service;
    if (displayWidth(label) > 20)
        label.truncate(charactersWithin(label, 30));
    return label;
}

} // namespace

void drawDaySalesReceipt(
    ReceiptBuilder& receipt, const StringGrid& saleGrid, const QString& today, const QString& memberLine)
{
    beginDayReceipt(receipt, today, QString(), memberLine);
    tableTitles(receipt, QStringLiteral("發票"), QStringLiteral("消費類型"), QStringLiteral("分鐘/次"),
        QStringLiteral("金額"));
    const auto x = receipt.columnStarts();
    double total = 0;
    for (int row = 1; row < saleGrid.rowCount(); ++row) {
        if (saleGrid.cells(1, row) != today)
            continue;
        receipt.moveDown(5);
        receipt.textAt(x[0], receipt.y(), saleGrid.cells(2, row));
        receipt.textAt(x[1], receipt.y(), saleGrid.cells(3, row));
        receipt.textAt(x[2], receipt.y(), saleGrid.cells(6, row));
        receipt.textEndingAt(receipt.right(), receipt.y(), saleGrid.cells(7, row));
        total += parseRealText(saleGrid.cells(7, row));
    }
    receipt.rule(7);
    receipt.moveDown(10);
    receipt.totalLabel(QStringLiteral("總金額:"));
    receipt.amount(formatMoney(total));
    endDayReceipt(receipt);
}

void drawDayPackageBuysReceipt(ReceiptBuilder& receipt, const StringGrid& packageBuyGrid,
    const QString& today, const QString& memberLine)
{
    beginDayReceipt(receipt, today, QString(), memberLine);
    tableTitles(receipt, QStringLiteral("套票"), QStringLiteral("消費類型"), QStringLiteral("分鐘/次"),
        QStringLiteral("金額"));
    const auto x = receipt.columnStarts();
    double total = 0;
    for (int row = 1; row < packageBuyGrid.rowCount(); ++row) {
        if (packageBuyGrid.cells(1, row) != today)
            continue;
        receipt.moveDown(5);
        receipt.textAt(x[0], receipt.y(), packageBuyGrid.cells(2, row));
        receipt.textAt(x[1], receipt.y(),
            packageBuyGrid.cells(3, row) + QStringLiteral(" ") + packageBuyGrid.cells(4, row));
        receipt.textAt(x[2], receipt.y(), packageBuyGrid.cells(6, row));
        receipt.textEndingAt(receipt.right(), receipt.y(), packageBuyGrid.cells(7, row));
        total += parseRealText(packageBuyGrid.cells(7, row));
    }
    receipt.rule(7);
    receipt.moveDown(10);
    receipt.wideTotalLabel(QStringLiteral("套票購買總金額:"));
    receipt.amount(formatNumberGrouped(total, true));
    receipt.moveDown(10);
    endDayReceipt(receipt);
}

void drawDayPackageUsesReceipt(ReceiptBuilder& receipt, const StringGrid& packageBuyGrid,
    const QString& today, const QString& memberLine)
{
    beginDayReceipt(receipt, today, QStringLiteral("套票使用"), memberLine);
    const auto x = receipt.columnStarts();
    const int right = receipt.right();
    receipt.leftLine(QStringLiteral("當日套票使用"));
    receipt.moveDown(10);
    tableTitles(receipt, QStringLiteral("套票"), QStringLiteral("消費類型"), QStringLiteral("分鐘/次"),
        QStringLiteral("金額"));
    ReferredNames names;
    for (int row = 1; row < packageBuyGrid.rowCount(); ++row) {
        const dbReference<PackageBuy> purchase(packageBuyGrid.cells(0, row).toLongLong());
        for (const QStringList& use : purchaseUseRows(purchase, names)) {
            if (use[useDateColumn] != today)
                continue;
            receipt.moveDown(5);
            receipt.textAt(x[0], receipt.y(), packageBuyGrid.cells(2, row));
            receipt.textAt(x[1], receipt.y(), use[useTypeColumn]);
            receipt.textEndingAt(x[3], receipt.y(), use[useMinuteColumn]);
            receipt.textEndingAt(right, receipt.y(), use[usePriceColumn]);
        }
    }
    receipt.rule(7);
    receipt.moveDown(10);
    receipt.leftLine(QStringLiteral("套票餘額"));
    receipt.moveDown(10);
    tableTitles(receipt, QStringLiteral("套票"), QStringLiteral("消費類型"), QStringLiteral("分/次"),
        QStringLiteral("餘額"));
    long long minutesLeft = 0;
    double amountLeft = 0;
    for (int row = 1; row < packageBuyGrid.rowCount(); ++row) {
        const QString minutes = packageBuyGrid.cells(8, row);
        const QString amount = packageBuyGrid.cells(9, row);
        if (minutes == QStringLiteral("0") && amount == QStringLiteral("0"))
            continue;
        receipt.moveDown(5);
        receipt.textAt(x[0], receipt.y(), packageBuyGrid.cells(2, row));
        receipt.textAt(
            x[1], receipt.y(), balanceLabel(packageBuyGrid.cells(3, row), packageBuyGrid.cells(4, row)));
        receipt.textEndingAt(x[3], receipt.y(), minutes);
        receipt.textEndingAt(right, receipt.y(), amount);
        minutesLeft += minutes.toLongLong();
        amountLeft += parseRealText(amount);
    }
    receipt.rule(7);
    receipt.moveDown(10);
    receipt.leftLine(QStringLiteral("套票餘額:"));
    receipt.textAt(x[3] - 10, receipt.y(), QString::number(minutesLeft));
    receipt.amount(formatNumberGrouped(amountLeft, true));
    receipt.moveDown(10);
    endDayReceipt(receipt);
}
