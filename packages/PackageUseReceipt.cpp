#include "packages/PackageUseReceipt.h"

#include "data/Dates.h"
#include "sales/ReceiptBuilder.h"

#include <optional>

void drawPackageUseReceipt(ReceiptBuilder& receipt, const PackageUseReceipt& use)
{
    receipt.buildReceipt(std::nullopt, dateTimeText(use.transDate), QStringLiteral("使用套票編號: ") + use.id,
        QStringLiteral("套票使用"));
    receipt.beginLines();
    if (!use.memberName.isEmpty()) {
        receipt.leftLine(
            QStringLiteral("會員編號: ") + use.member + QStringLiteral(" 名稱: ") + use.memberName);
        receipt.moveDown(10);
    }
    receipt.rule(-2);
    receipt.wrappedLine(QStringLiteral("套票服務: ") + use.service);
    receipt.wrappedLine(QStringLiteral("套票類型: ") + use.description);

    auto amountLine = [&receipt](const QString& label, const QString& amount) {
        receipt.leftLine(label);
        receipt.amount(amount);
    };
    amountLine(QStringLiteral("使用分鐘/次::"), use.minute);
    receipt.moveDown(5);
    amountLine(QStringLiteral("使用金額:"), use.price);
    receipt.rule(7);
    receipt.moveDown(10);
    amountLine(QStringLiteral("剩餘分鐘/次:"), use.minuteLeft);
    receipt.moveDown(5);
    amountLine(QStringLiteral("剩餘金額:"), use.priceLeft);
    if (!use.employee.isEmpty()) {
        receipt.moveDown(5);
        receipt.leftLine(QStringLiteral("經手人: ") + use.employee);
    }
    receipt.endLines();
    receipt.foot();
    receipt.finish();
}
