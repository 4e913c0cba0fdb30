#pragma once

#include "data/SalesRecords.h"

#include <QString>

// Suppliers with their categories and the purchase-order categories. The functions write in the
// open transaction and never commit: the supplier list (or the purchase-order window) commits or
// rolls back together with the supplier dialog.

// The number a new supplier of the category gets: its prefix followed by its running number;
// empty without a category.
QString proposedSupplierNumber(dbReference<SupplierCategory> category);

// Whether any supplier has the number `id`, compared exactly as typed.
bool supplierNumberTaken(const QString& id);

// Inserts a new supplier and raises its category's running number by one, whether the supplier
// took the proposed number or another; a running number at the highest that fits stays there.
dbReference<Supplier> insertSupplier(Supplier supplier);

// Removes a supplier that no purchase order names and returns an empty text; else the refusal.
QString deleteSupplier(dbReference<Supplier> supplier);

// Whether another category of the kind (SupplierCategory, PurchaseOrderCategory) than `self` has
// the name, compared exactly; renaming a category to its own name is no clash.
template <class Kind> bool categoryNameTaken(const QString& name, dbReference<Kind> self = {});

// Removes a supplier category that no supplier has and returns an empty text; else the refusal.
QString deleteSupplierCategory(dbReference<SupplierCategory> category);
// Removes a purchase-order category that no order has and no supplier names as its default, and
// returns an empty text; else the refusal.
QString deletePurchaseOrderCategory(dbReference<PurchaseOrderCategory> category);
