#include "stock/StockCost.h"

#include "data/Numbers.h"

double takeFromStock(Product& product, int quantity)
{
    product.quantity -= quantity;
    return product.averagePrice;
}

void returnToStock(Product& product, int quantity, double cost)
{
    const int4 stock = product.quantity + quantity;
    if (stock == 0)
        product.averagePrice = product.purchasePrice;
    else
        product.averagePrice = (quantity * cost + product.quantity * product.averagePrice) / stock;
    product.quantity = stock;
}

namespace {

// The stock becomes `stock`, the stock's value `value`.
void setStock(Product& product, int4 stock, double value, double price)
{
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
    setStock(product, product.quantity - received,
        double(product.quantity) * product.averagePrice - price * received, price);
}

void takeBackReceipt(Product& product, int received, double price)
{
    setStock(product, product.quantity - received,
        double(product.quantity) * product.averagePrice - price * received, product.purchasePrice);
}

void receiveAgain(Product& product, int received, double price)
{
    setStock(product, product.quantity + received,
        price * received + double(product.quantity) * product.averagePrice, price);
}

bool completeReceipt(Product& product, int ordered, int received, double price)
{
    if (sameReal(ordered, received))
        return false;
    receiveAgain(product, ordered - received, price);
    return true;
}
