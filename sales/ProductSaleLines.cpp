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

// The amount of `quantity` units at a unit price as its text shows it.
double shownLineAmount(int quantity, double unitPrice)
{
    return quantity * parseRealText(amountBoxText(unitPrice));
}

} // namespace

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

SaleLineGrid::SaleLineGrid(StringGrid& grid)
    : grid(grid)
{
    setUpGrid(grid, lineHeaders, lineWidths);
    grid.setColumnsSizable(true);
    for (int col = saleLineListPriceColumn; col <= saleLineAmountColumn; ++col)
        grid.setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
}

void SaleLineGrid::append(const LineProduct& product, double unitPrice, int quantity)
{
    const int row = grid.rowCount();
    grid.setRowCount(row + 1);
    grid.setCell(saleLineProductColumn, row, QString::number(product.ref.getOid()));
    grid.setCell(saleLineIdColumn, row, product.id);
    grid.setCell(saleLineNameColumn, row, product.name);
    grid.setCell(saleLineListPriceColumn, row, amountBoxText(product.listPrice));
    showLine(row, unitPrice, quantity);
}

void SaleLineGrid::appendStored(const LineProduct& product, double unitPrice, int quantity)
{
    append(product, unitPrice, quantity);
    holdLine(grid.rowCount() - 1, unitPrice, quantity);
}

void SaleLineGrid::remove(int row)
{
    if (row < 1 || row >= grid.rowCount())
        return;
    grid.removeRow(row);
    QMap<int, Held> moved;
    for (auto line = held.cbegin(); line != held.cend(); ++line)
        if (line.key() != row)
            moved.insert(line.key() > row ? line.key() - 1 : line.key(), line.value());
    held = moved;
}

void SaleLineGrid::change(int row, double unitPrice, int quantity)
{
    showLine(row, unitPrice, quantity);
}

QStringList SaleLineGrid::figureTexts(int row) const
{
    return { grid.cells(saleLineUnitPriceColumn, row), grid.cells(saleLineQuantityColumn, row),
        grid.cells(saleLineAmountColumn, row) };
}

void SaleLineGrid::showLine(int row, double unitPrice, int quantity)
{
    grid.setCell(saleLineUnitPriceColumn, row, amountBoxText(unitPrice));
    grid.setCell(saleLineQuantityColumn, row, QString::number(quantity));
    grid.setCell(saleLineAmountColumn, row, amountBoxText(shownLineAmount(quantity, unitPrice)));
}

void SaleLineGrid::holdLine(int row, double unitPrice, int quantity)
{
    showLine(row, unitPrice, quantity);
    held.insert(row, Held { unitPrice, figureTexts(row) });
}

int SaleLineGrid::quantityOf(int row) const
{
    return parseIntText(grid.cells(saleLineQuantityColumn, row));
}

std::optional<double> SaleLineGrid::heldUnitPrice(int row) const
{
    const auto line = held.constFind(row);
    if (line == held.cend() || line->texts != figureTexts(row))
        return std::nullopt;
    return line->unitPrice;
}

double SaleLineGrid::amountOf(int row) const
{
    if (const std::optional<double> unitPrice = heldUnitPrice(row))
        return quantityOf(row) * *unitPrice;
    return parseRealText(grid.cells(saleLineAmountColumn, row));
}

LineTotals SaleLineGrid::totals() const
{
    LineTotals totals;
    for (int row = 1; row < grid.rowCount(); ++row) {
        totals.amount += amountOf(row);
        totals.quantity += quantityOf(row);
    }
    return totals;
}

bool SaleLineGrid::holdsStoredFigures() const
{
    for (int row = 1; row < grid.rowCount(); ++row)
        if (heldUnitPrice(row))
            return true;
    return false;
}

double SaleLineGrid::roomFor(int row) const
{
    double others = 0;
    for (int line = 1; line < grid.rowCount(); ++line)
        if (line != row)
            others += amountOf(line);
    return amountHighest - others;
}

QList<ProductSaleLine> SaleLineGrid::lines() const
{
    QList<ProductSaleLine> lines;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const int quantity
            = int(checkedInteger(grid.cells(saleLineQuantityColumn, row), 1, largestLineQuantity));
        const std::optional<double> heldPrice = heldUnitPrice(row);
        lines.append({ productOfLine(grid, row), quantity,
            heldPrice ? *heldPrice : checkedAmount(grid.cells(saleLineUnitPriceColumn, row)) });
    }
    return lines;
}

bool SaleLineGrid::withinBound(const QList<double>& amounts)
{
    double sum = 0;
    for (double amount : amounts)
        sum += amount;
    return amountWithin(sum, amountHighest);
}

bool SaleLineGrid::price(const std::function<double(const Product&)>& priceOf)
{
    // Each line's unit price: its product's, or as it is when the product is gone.
    QList<std::optional<double>> prices;
    QList<double> amounts;
    dbCursor<Product> product;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (product.at(productOfLine(grid, row))) {
            const double price = priceOf(*product.get());
            prices.append(price);
            amounts.append(shownLineAmount(quantityOf(row), price));
        } else {
            prices.append(std::nullopt);
            amounts.append(amountOf(row));
        }
    }
    if (!withinBound(amounts))
        return false;
    // A line keeps the figure it holds only at its product's price: a discounted one goes.
    for (int row = 1; row < grid.rowCount(); ++row)
        if (const std::optional<double> price = prices[row - 1]; price && heldUnitPrice(row) != price) {
            held.remove(row);
            showLine(row, *price, quantityOf(row));
        }
    return true;
}

SaleLineGrid::Spread SaleLineGrid::spread(
    const Discount& discount, const std::function<double(const Product&)>& priceOf)
{
    // Each line's amount before the discount, from its product's current price.
    QList<double> bases;
    double sum = 0;
    dbCursor<Product> product;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const int quantity = quantityOf(row);
        double base = amountOf(row);
        if (product.at(productOfLine(grid, row)))
            base = discount.originalPrice ? quantity * product->salePrice
                                          : parseRealText(amountBoxText(quantity * priceOf(*product.get())));
        bases.append(base);
        sum += base;
    }
    // Nothing to share the discount in proportion to.
    if (sum <= 0)
        return Spread::nothingToSpreadOver;
    QList<double> unitPrices;
    QList<double> amounts;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const double base = bases[row - 1];
        const double discounted = discount.fixedPrice > 0
            ? discount.fixedPrice * base / sum
            : (100 - discount.ratio) * (base - discount.fixed * base / sum) * 0.01;
        // A fixed amount off larger than the sale makes it free, never a refund.
        const double amount = std::max(0.0, discounted);
        // The line comes to its share as the decimals show it, so that a fixed price is the
        // total; its unit price is held whole, so that its items add up to that share.
        const double shownAmount = parseRealText(amountBoxText(amount));
        const int quantity = quantityOf(row);
        unitPrices.append(quantity > 0 ? shownAmount / quantity : 0);
        amounts.append(shownAmount);
    }
    if (!withinBound(amounts))
        return Spread::pastTheBound;
    for (int row = 1; row < grid.rowCount(); ++row)
        holdLine(row, unitPrices[row - 1], quantityOf(row));
    return Spread::done;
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
