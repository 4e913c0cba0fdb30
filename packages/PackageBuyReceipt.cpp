#include "packages/PackageBuyReceipt.h"

#include "data/Dates.h"
#include "sales/ReceiptBuilder.h"

#include <optional>

void drawPackageBuyReceipt(ReceiptBuilder& receipt, const PackageBuyReceipt& purchase)
{
    receipt.buildReceipt(std::nullopt, dateTimeText(purchase.transDate),
        QStringLiteral("購買套票編號: ") + purchase.invoiceNo, QString());
    receipt.beginLines();
    if (!purchase.chinese.isEmpty()) {
        receipt.leftLine(
            QStringLiteral("會員編號: ") + purchase.member + QStringLiteral(" 名稱: ") + purchase.chinese);
        receipt.moveDown(10);
    }
    receipt.rule(-2);
    receipt.wrappedLine(QStringLiteral("套票服務: ") + purchase.service);
    receipt.wrappedLine(QStringLiteral("套票類型: ") + purchase.description);

    auto amountLine = [&receipt](const QString& label, const QString& amount) {
        receipt.leftLine(label);
        receipt.amount(amount);
    };
    amountLine(QStringLiteral("金額:"), purchase.price);
    receipt.moveDown(5);
    amountLine(QStringLiteral("贈送金額:"), purchase.priceFree);
    if (purchase.minutesPackage) {
        receipt.moveDown(5);
        amountLine(QStringLiteral("分鐘/次:"), purchase.minute);
        receipt.moveDown(5);
        amountLine(QStringLiteral("贈送分鐘/次:"), purchase.minuteFree);
    }
    receipt.rule(7);

    receipt.moveDown(10);
    receipt.totalLabel(QStringLiteral("應收:"));
    receipt.amount(purchase.totalAmount);
    receipt.moveDown(5);
    receipt.leftLine(QStringLiteral("付款方式: ") + purchase.payment);
    receipt.totalLabel(QStringLiteral("收取:"));
    receipt.amount(purchase.receive);
    receipt.moveDown(5);
    if (!purchase.employee.isEmpty())
        receipt.leftLine(QStringLiteral("經手人: ") + purchase.employee);
    receipt.totalLabel(QStringLiteral("找贖:"));
    receipt.amount(purchase.change);
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}
