#include "sales/ProductSaleLines.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "platform/StringGrid.h"

#include <algorithm>

namespace {

const char* const lineHeaders[] = { "ID", "貨品編號", "貨品名稱", "原價", "單價", "數量", "總金額" };
const int lineWidths[] = { 1, 150, 220, 80, 80, 80, 100 };
const char* const packageHeaders[] = { "ID", "日期", "套票編號", "共用", "剩金額" };
const int packageWidths[] = { 1, 75, 80, 40, 70 };

template <std::size_t N>
void setUpGrid(StringGrid& grid, const char* const (&headers)[N], const int (&widths)[N])
{
    grid.setColCount(int(N));
    grid.setRowCount(1);
    for (int col = 0; col < int(N); ++col) {
        grid.setCell(col, 0, QString::fromUtf8(headers[col]));
        grid.setColWidth(col, widths[col]);
    }
}

dbReference<Product> productOfLine(const StringGrid& grid, int row)
{
    return dbReference<Product>(grid.cells(saleLineProductColumn, row).toLongLong());
}

void setLineAmount(StringGrid& grid, int row, double unitPrice, double amount)
{
    grid.setCell(saleLineUnitPriceColumn, row, amountBoxText(unitPrice));
    grid.setCell(saleLineAmountColumn, row, amountBoxText(amount));
}

} // namespace

void setUpLineGrid(StringGrid& grid)
{
    setUpGrid(grid, lineHeaders, lineWidths);
    grid.setColumnsSizable(true);
    for (int col = saleLineListPriceColumn; col <= saleLineAmountColumn; ++col)
        grid.setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
}

void setUpPackageGrid(StringGrid& grid)
{
    setUpGrid(grid, packageHeaders, packageWidths);
}

double tierPrice(const Product& product, bool vip, bool atMemberPrices)
{
    if (vip && product.packagePrice > 0)
        return product.packagePrice;
    if (atMemberPrices && product.memberPrice > 0)
        return product.memberPrice;
    return product.salePrice;
}

void appendSaleLine(StringGrid& grid, dbReference<Product> product, const QString& id, const QString& name,
    double listPrice, double unitPrice, int quantity)
{
    const int row = grid.rowCount();
    grid.setRowCount(row + 1);
    grid.setCell(saleLineProductColumn, row, QString::number(product.getOid()));
    grid.setCell(saleLineIdColumn, row, id);
    grid.setCell(saleLineNameColumn, row, name);
    grid.setCell(saleLineListPriceColumn, row, amountBoxText(listPrice));
    grid.setCell(saleLineQuantityColumn, row, QString::number(quantity));
    setLineAmount(grid, row, unitPrice, quantity * unitPrice);
}

LineTotals lineTotals(const StringGrid& grid)
{
    LineTotals totals;
    for (int row = 1; row < grid.rowCount(); ++row) {
        totals.amount += parseRealText(grid.cells(saleLineAmountColumn, row));
        totals.quantity += parseIntText(grid.cells(saleLineQuantityColumn, row));
    }
    return totals;
}

void priceLines(StringGrid& grid, const std::function<double(const Product&)>& priceOf)
{
    dbCursor<Product> product;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (!product.at(productOfLine(grid, row)))
            continue;
        const double price = priceOf(*product.get());
        setLineAmount(grid, row, price, parseIntText(grid.cells(saleLineQuantityColumn, row)) * price);
    }
}

bool spreadDiscount(
    StringGrid& grid, const Discount& discount, const std::function<double(const Product&)>& priceOf)
{
    // Each line's amount before the discount, from its product's current price.
    QList<double> bases;
    double sum = 0;
    dbCursor<Product> product;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const int quantity = parseIntText(grid.cells(saleLineQuantityColumn, row));
        double base = parseRealText(grid.cells(saleLineAmountColumn, row));
        if (product.at(productOfLine(grid, row)))
            base = discount.originalPrice ? quantity * product->salePrice
                                          : parseRealText(amountBoxText(quantity * priceOf(*product.get())));
        bases.append(base);
        sum += base;
    }
    // Nothing to share the discount in proportion to.
    if (sum <= 0)
        return false;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const double base = bases[row - 1];
        const double discounted = discount.fixedPrice > 0
            ? discount.fixedPrice * base / sum
            : (100 - discount.ratio) * (base - discount.fixed * base / sum) * 0.01;
        // A fixed amount off larger than the sale makes it free, never a refund.
        const double amount = std::max(0.0, discounted);
        const int quantity = parseIntText(grid.cells(saleLineQuantityColumn, row));
        setLineAmount(grid, row, quantity > 0 ? amount / quantity : 0, amount);
    }
    return true;
}

QList<ProductSaleLine> saleLinesOf(const StringGrid& grid)
{
    QList<ProductSaleLine> lines;
    for (int row = 1; row < grid.rowCount(); ++row)
        lines.append({ productOfLine(grid, row),
            int(checkedInteger(grid.cells(saleLineQuantityColumn, row), 1, largestLineQuantity)),
            checkedAmount(grid.cells(saleLineUnitPriceColumn, row)) });
    return lines;
}

void appendPackageRow(
    StringGrid& grid, const PackageBuy& package, dbReference<PackageBuy> ref, double balance)
{
    const int row = grid.rowCount();
    grid.setRowCount(row + 1);
    grid.setCell(packageColumn, row, QString::number(ref.getOid()));
    grid.setCell(packageDateColumn, row, QString::fromUtf8(toDateText(package.transDate)));
    grid.setCell(packageIdColumn, row, QString::fromUtf8(package.id));
    grid.setCell(packageSharedColumn, row, package.isShare ? QStringLiteral("是") : QStringLiteral("否"));
    grid.setCell(packageBalanceColumn, row, formatMoney(balance));
}
