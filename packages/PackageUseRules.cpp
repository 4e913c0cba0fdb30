#include "packages/PackageUseRules.h"

#include "data/Dates.h"
#include "data/TypedNumbers.h"
#include "platform/StringGrid.h"

#include <iterator>
#include <limits>

namespace {

struct GridColumn {
    const char* caption;
    int width;
};

const GridColumn purchaseColumns[]
    = { { "ID", 1 }, { "日期", 75 }, { "套票編號", 80 }, { "服務", 80 }, { "套票類型", 180 }, { "共用", 40 },
          { "分鐘/次", 60 }, { "金額", 60 }, { "剩分鐘/次", 60 }, { "剩金額", 60 } };

} // namespace

void setUpPurchaseGrid(StringGrid& grid)
{
    grid.setColCount(int(std::size(purchaseColumns)));
    for (int col = 0; col < grid.colCount(); ++col) {
        grid.setCell(col, 0, QString::fromUtf8(purchaseColumns[col].caption));
        grid.setColWidth(col, purchaseColumns[col].width);
    }
}

void appendPurchaseRow(StringGrid& grid, dbReference<PackageBuy> ref, const PackageBuy& purchase,
    const QString& category, int minuteLeft, double priceLeft)
{
    const int row = grid.rowCount();
    grid.setRowCount(row + 1);
    const QString cells[] = { QString::number(ref.getOid()),
        QString::fromUtf8(toDateText(purchase.transDate)), QString::fromUtf8(purchase.id), category,
        QString::fromUtf8(purchase.description),
        purchase.isShare ? QStringLiteral("是") : QStringLiteral("否"), QString::number(purchase.minute),
        centsBoxText(purchase.price), QString::number(minuteLeft), centsBoxText(priceLeft) };
    for (int col = 0; col < int(std::size(cells)); ++col)
        grid.setCell(col, row, cells[col]);
}

std::optional<int> typedUseMinutes(const QString& text)
{
    const std::optional<int64_t> value
        = typedInteger(text, std::numeric_limits<int2>::min(), std::numeric_limits<int2>::max());
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

std::optional<double> typedUseAmount(const QString& text)
{
    return typedDecimal(text, -amountHighest, amountHighest, Grouping::None, amountDecimals);
}

QString useBalanceRefusal(double amount, int minutes, const std::optional<UseBalance>& balance)
{
    if (amount == 0 && minutes == 0)
        return QStringLiteral("金額和分鐘不能等於零.");
    if (balance) {
        if (balance->minutesPackage && balance->minutesLeft < minutes)
            return QStringLiteral("分鐘不足.");
        if (balance->priceLeft < amount)
            return QStringLiteral("金額不足.");
    }
    return {};
}
