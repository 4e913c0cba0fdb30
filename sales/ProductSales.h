#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

// The writes of a product sale: booking a new one, changing a stored one, deleting one. A sale
// takes each line's quantity out of stock at the product's average cost (stock/StockCost.h); paid
// from a cash package it lowers the package's balance priceLeft and moves paid value (priceValue)
// from the package to the sale and earns no points; otherwise its member earns markRate x price.
// Nothing here commits: the caller commits once after the call and rolls back on an exception or
// a refusal, so that a sale is stored whole or not at all.

// A booking that must not be stored: a negative total or line price, or a stock moved past its
// 4-byte field. what() is the message for the user.
class ProductSaleRefused : public std::runtime_error {
public:
    explicit ProductSaleRefused(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The message of a negative total paid from a package (it would raise the package's balance).
inline const QString negativePackagePaymentMessage = QStringLiteral("金額錯誤.");
// The message of a negative total paid by a payment method, or of a negative line price: the sale
// window's for those boxes.
inline const QString negativeFigureMessage = QStringLiteral("數值錯誤.");

// One line of the sale window: the product, how many, the unit price charged.
struct ProductSaleLine {
    dbReference<Product> product;
    int quantity = 0;
    double price = 0;
};

// Fills a sale as the sale window shows it (TProductSaleForm::readProductSale), replacing its
// discount use.
using ProductSaleReader = std::function<void(ProductSale&)>;

// The invoice number proposed for a new sale: the largest stored invoiceNo + 1, never past the
// field's highest; 1 without sales.
int4 nextProductSaleInvoiceNo();

// Whether a customer of this member number buys at member prices: not for an empty number nor
// one that begins with a capital "Z" (customers kept as members who are sold at shop prices).
bool sellsAtMemberPrices(const QString& memberNumber);

// Books a new sale: `read` fills a fresh record (every reference none), the package pays or the
// member earns points, the sale is inserted with one item per line (cost = the product's average
// cost, stock lowered) and the member gets visitDate = now. Returns the sale. Raises
// ProductSaleRefused for a negative total (negativePackagePaymentMessage from a package,
// negativeFigureMessage by a payment method) or line price (negativeFigureMessage) and
// StockRangeError for a stock that would wrap.
dbReference<ProductSale> bookProductSale(const ProductSaleReader& read, const QList<ProductSaleLine>& lines);

// The message of a change that would overdraw the paying package.
inline const QString overdrawnPackageMessage = QStringLiteral("金額錯誤, 無法更改.");

// Changes a stored sale to what `read` and `lines` give: the stored sale is reversed (points,
// every line returned to stock and removed, the package given back its balance and value), read,
// paid again and its lines booked at the average cost after the return; the member's visitDate
// stays. Returns "" or, when the paying package's balance would fall below 0,
// overdrawnPackageMessage, or for a negative total or line price the message bookProductSale
// raises; then the caller must roll back, for the reversal and the new discount use are written
// already. Raises dbException when the sale is no longer stored and StockRangeError for a stock
// that would wrap.
QString changeProductSale(
    dbReference<ProductSale> sale, const ProductSaleReader& read, const QList<ProductSaleLine>& lines);

// Deletes a sale: every line's stock comes back with the average re-computed, the package gets
// back its balance and value or the member loses the sale's points, the discount use is removed,
// then the sale with its items. The member's visitDate stays. Always true; a sale that is no
// longer stored changes nothing. Raises StockRangeError for a stock that would wrap.
bool deleteProductSale(dbReference<ProductSale> sale);
