#pragma once

#include "SupplierTest.h"
#include "data/Dates.h"

// A window test with builders of whole purchase orders, their lines included (each committed).
class PurchaseOrderTest : public SupplierTest {
protected:
    static dbReference<PurchaseOrder> addPurchaseOrder(const records::NewPurchaseOrder& fields)
    {
        const dbReference<PurchaseOrder> ref = records::purchaseOrder(fields);
        mainDatabase.commit();
        return ref;
    }
    static dbDateTime at(int day, int hour = 12, int minute = 0, int second = 0)
    {
        return makeDbDateTime(2024, 3, day, hour, minute, second);
    }
};
