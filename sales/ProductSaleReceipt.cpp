#include "sales/ProductSaleReceipt.h"

#include "data/Dates.h"

void drawProductSaleReceipt(ReceiptBuilder& receipt, const ProductSaleReceipt& sale)
{
    receipt.buildReceipt(sale.items, dateTimeText(sale.transDate),
        QStringLiteral("銷售貨品編號: ") + sale.invoiceNo, QString());
    receipt.beginLines();
    receipt.moveDown(5);
    if (!sale.memberName.isEmpty())
        receipt.leftLine(QStringLiteral("客戶: ") + sale.memberName);
    receipt.totalLabel(QStringLiteral("應收:"));
    receipt.amount(sale.totalAmount);
    receipt.moveDown(5);
    if (sale.fromPackage) {
        receipt.leftLine(QStringLiteral("付款方式: 現金套票"));
        receipt.totalLabel(QStringLiteral("餘額:"));
        receipt.amount(sale.balance);
    } else {
        receipt.leftLine(QStringLiteral("付款方式: ") + sale.payment);
        receipt.totalLabel(QStringLiteral("收取:"));
        receipt.amount(sale.receive);
    }
    receipt.moveDown(5);
    if (!sale.employee.isEmpty())
        receipt.leftLine(QStringLiteral("經手人: ") + sale.employee);
    if (!sale.fromPackage) {
        receipt.totalLabel(QStringLiteral("找贖:"));
        receipt.amount(sale.change);
    }
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}
