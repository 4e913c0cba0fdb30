#include "stock/StockCost.h"

#include "data/Numbers.h"
#include "data/TypedNumbers.h"

StockRangeError::StockRangeError()
    : std::runtime_error("存貨數量超出範圍.")
{
}

int4 movedQuantity(int4 quantity, int64_t change)
{
    const int64_t moved = int64_t(quantity) + change;
    if (moved < int4Lowest || moved > int4Highest)
        throw StockRangeError();
    return int4(moved);
}

double takeFromStock(Product& product, int quantity)
{
    product.quantity = movedQuantity(product.quantity, -int64_t(quantity));
    return product.averagePrice;
}

void returnToStock(Product& product, int quantity, double cost)
{
    const int4 stock = movedQuantity(product.quantity, quantity);
    if (stock == 0)
        product.averagePrice = product.purchasePrice;
    else
        product.averagePrice = (quantity * cost + product.quantity * product.averagePrice) / stock;
    product.quantity = stock;
}

namespace {

// The stock moves by `change` units and the stock's value by `valueChange`.
void moveStock(Product& product, int64_t change, double valueChange, double price)
{
    const int4 stock = movedQuantity(product.quantity, change);
    const double value = valueChange + double(product.quantity) * product.averagePrice;
    product.averagePrice = sameReal(stock, 0) ? price : value / stock;
    product.quantity = stock;
}

} // namespace

void receiveIntoStock(Product& product, int received, double price)
{
    if (sameReal(received, 0))
        return;
    receiveAgain(product, received, price);
}

void reverseReceipt(Product& product, int received, double price)
{
    moveStock(product, -int64_t(received), -price * received, price);
}

void takeBackReceipt(Product& product, int received, double price)
{
    moveStock(product, -int64_t(received), -price * received, product.purchasePrice);
}

void receiveAgain(Product& product, int received, double price)
{
    moveStock(product, received, price * received, price);
}

bool completeReceipt(Product& product, int ordered, int received, double price)
{
    if (sameReal(ordered, received))
        return false;
    const int64_t rest = int64_t(ordered) - received;
    moveStock(product, rest, price * double(rest), price);
    return true;
}
