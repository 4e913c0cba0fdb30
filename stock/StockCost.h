#pragma once

#include "data/SalesRecords.h"

#include <cstdint>
#include <stdexcept>

// The stock of a product and its moving-average cost (Product.quantity, Product.averagePrice).
// The functions change the record in memory; the caller updates it.
//
// Every move first works out the new stock: one that would leave the 4-byte stock field raises
// StockRangeError with the record unchanged, so the caller that runs under the action guard rolls
// back and shows the message, and one that checks first can refuse before writing anything.

// The message of a stock move or a purchase line refused because its quantity would not fit.
class StockRangeError : public std::runtime_error {
public:
    StockRangeError();
};

// `quantity` moved by `change`; raises StockRangeError when it leaves the 4-byte field.
int4 movedQuantity(int4 quantity, int64_t change);

// Takes `quantity` out of stock for a sale and returns the cost of one unit sold, the average
// cost, which the sale leaves unchanged. The stock may fall below 0.
double takeFromStock(Product& product, int quantity);

// Puts back `quantity` units that left at `cost` each (a sale's line that is deleted or changed):
// the stock becomes n = stock + quantity and the average (quantity x cost + stock x average) / n;
// with n = 0 no average is left to keep and it restarts at the purchase price.
void returnToStock(Product& product, int quantity, double cost);

// Goods bought in through a purchase-order line. Each rule sets the average to the line's price
// when the stock it leaves is 0 (no average is left to keep); otherwise it moves stock x average
// by exactly the units x price it adds or takes away. Stock may go below 0.

// Receives `received` units at `price`; nothing happens when nothing is received.
void receiveIntoStock(Product& product, int received, double price);
// Takes back what a line received (a line removed, or the first half of its change).
void reverseReceipt(Product& product, int received, double price);
// Receives a changed line's new quantity at its new price (the second half of a change), also 0.
void receiveAgain(Product& product, int received, double price);
// Takes a line of a purchase order that is deleted from the order list back out of stock: as
// reverseReceipt, except that at stock 0 the average restarts at the product's purchase price.
void takeBackReceipt(Product& product, int received, double price);
// Receives the rest of a line ordered `ordered` of which `received` came: true when the two
// differed and the product changed, false when the line was complete already.
bool completeReceipt(Product& product, int ordered, int received, double price);
