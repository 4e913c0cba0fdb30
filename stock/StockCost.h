#pragma once

#include "data/SalesRecords.h"

// The stock of a product and its moving-average cost (Product.quantity, Product.averagePrice).
// The functions change the record in memory; the caller updates it.

// Takes `quantity` out of stock for a sale and returns the cost of one unit sold, the average
// cost, which the sale leaves unchanged. The stock may fall below 0.
double takeFromStock(Product& product, int quantity);

// Puts back `quantity` units that left at `cost` each (a sale's line that is deleted or changed):
// the stock becomes n = stock + quantity and the average (quantity x cost + stock x average) / n;
// with n = 0 no average is left to keep and it restarts at the purchase price.
void returnToStock(Product& product, int quantity, double cost);
