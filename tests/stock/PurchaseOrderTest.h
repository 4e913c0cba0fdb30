#pragma once

#include "SupplierTest.h"
#include "data/Dates.h"

#include <string>
#include <vector>

// A window test with builders of whole purchase orders, their lines included (each committed).
class PurchaseOrderTest : public SupplierTest {
protected:
    struct NewLine {
        dbReference<Product> product;
        int ordered = 0, received = 0;
        double price = 0;
    };
    struct NewOrder {
        int id = 0;
        dbDateTime transDate = {};
        std::vector<NewLine> lines = {};
        dbReference<PurchaseOrderCategory> category = {};
        dbReference<Supplier> supplier = {};
        std::string remark = {};
        bool cancel = false;
    };
    static dbReference<PurchaseOrder> addPurchaseOrder(const NewOrder& fields)
    {
        PurchaseOrder order;
        order.id = fields.id;
        order.transDate = fields.transDate;
        order.category = fields.category;
        order.supplier = fields.supplier;
        order.remark = fields.remark.c_str();
        order.cancel = fields.cancel;
        for (const NewLine& fieldsOfLine : fields.lines) {
            PurchaseItem line;
            line.product = fieldsOfLine.product;
            line.ordered = fieldsOfLine.ordered;
            line.quantity = fieldsOfLine.received;
            line.price = fieldsOfLine.price;
            order.purchaseItems.append(insert(line));
        }
        const dbReference<PurchaseOrder> ref = insert(order);
        mainDatabase.commit();
        return ref;
    }
    static dbDateTime at(int day, int hour = 12, int minute = 0, int second = 0)
    {
        return makeDbDateTime(2024, 3, day, hour, minute, second);
    }
};
