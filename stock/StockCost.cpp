#include "stock/StockCost.h"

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
