#pragma once

#include <string>

// Purchasing on top of the busy years (BusyYears.h): products, supplier and purchase-order
// categories, suppliers and purchase orders of ten lines, `orders` of them dated evenly over each ten
// years up to now. Every 20th order still waits for part of its last line; every 50th is cancelled.
// At a larger size the orders of the newest ten years are record for record those of size 1 (the
// same numbers 1 to `orders`), and each earlier ten years holds as many, numbered after them.
namespace PurchaseOrders {

constexpr int products = 2000;
constexpr int suppliers = 300;
constexpr int categories = 10;
constexpr int orders = 10000;
constexpr int linesPerOrder = 10;

// The orders at the chosen size (BusyYears::size()): `orders` for each ten years, numbered 1 to
// orderCount().
int orderCount();

// Adds the purchasing records with `orderCount` orders (a multiple of `orders`) to the current
// database and commits.
void addRecords(int orderCount = orders);

// The data folder with the busy years of the chosen size and its purchasing records, under `cache`;
// made once (from BusyYears::dataFolder()) and kept. Read only: a benchmark that writes works on a copy
// (copyTo).
std::string dataFolder(const std::string& cache);
std::string dataFolder();

// Copies the database of dataFolder() into `folder`.
void copyTo(const std::string& folder);

// The number of the n-th product (0-based), of the n-th supplier, and the n-th order's number (n + 1).
std::string productNumber(int n);
std::string supplierNumber(int n);

} // namespace PurchaseOrders
