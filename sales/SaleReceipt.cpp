#include "sales/SaleReceipt.h"

#include "data/Dates.h"
#include "sales/ReceiptBuilder.h"

#include <optional>

void drawSaleReceipt(ReceiptBuilder& receipt, const SaleReceipt& sale)
{
    receipt.buildReceipt(std::nullopt, dateTimeText(sale.transDate),
        QStringLiteral("單次消費編號: ") + sale.invoiceNo, QString());
    receipt.beginLines();
    if (!sale.memberName.isEmpty()) {
        receipt.leftLine(
            QStringLiteral("會員編號: ") + sale.member + QStringLiteral(" 名稱: ") + sale.memberName);
        receipt.moveDown(10);
    }
    receipt.rule(-2);
    receipt.wrappedLine(QStringLiteral("消費類型: ") + sale.description);
    receipt.leftLine(QStringLiteral("分鐘/次:"));
    receipt.amount(sale.minute);
    receipt.moveDown(5);
    receipt.leftLine(QStringLiteral("金額:"));
    receipt.amount(sale.price);
    receipt.rule(7);
    receipt.moveDown(10);
    receipt.totalLabel(QStringLiteral("應收:"));
    receipt.amount(sale.totalAmount);
    receipt.moveDown(5);
    receipt.leftLine(QStringLiteral("付款方式: ") + sale.payment);
    receipt.totalLabel(QStringLiteral("收取:"));
    receipt.amount(sale.receive);
    receipt.moveDown(5);
    if (!sale.employee.isEmpty())
        receipt.leftLine(QStringLiteral("經手人: ") + sale.employee);
    receipt.totalLabel(QStringLiteral("找贖:"));
    receipt.amount(sale.change);
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}
