#pragma once

#include "StockTest.h"
#include "stock/Suppliers.h"

#include <QComboBox>
#include <string>

// A window test with builders of suppliers, their categories and purchase orders (each committed).
class SupplierTest : public StockTest {
protected:
    static dbReference<SupplierCategory> addCategory(
        const std::string& name, const std::string& prefix = {}, int count = 1)
    {
        SupplierCategory category;
        category.name = name.c_str();
        category.initString = prefix.c_str();
        category.count = count;
        const dbReference<SupplierCategory> ref = insert(category);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<PurchaseOrderCategory> addOrderCategory(
        const char* name, const char* payMethod = "", bool cash = false)
    {
        const dbReference<PurchaseOrderCategory> ref = records::orderCategory(name, payMethod, cash);
        mainDatabase.commit();
        return ref;
    }

    struct NewSupplier {
        std::string id = {}, name = {}, person = {}, telephone = {}, email = {};
        dbReference<SupplierCategory> category = {};
        dbReference<PurchaseOrderCategory> poCategory = {};
    };
    static dbReference<Supplier> addSupplier(const NewSupplier& fields)
    {
        Supplier supplier;
        supplier.id = fields.id.c_str();
        supplier.name = fields.name.c_str();
        supplier.person = fields.person.c_str();
        supplier.telephone = fields.telephone.c_str();
        supplier.email = fields.email.c_str();
        supplier.category = fields.category;
        supplier.poCategory = fields.poCategory;
        const dbReference<Supplier> ref = insert(supplier);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<PurchaseOrder> addOrder(
        dbReference<Supplier> supplier, dbReference<PurchaseOrderCategory> category = {})
    {
        PurchaseOrder order;
        order.supplier = supplier;
        order.category = category;
        const dbReference<PurchaseOrder> ref = insert(order);
        mainDatabase.commit();
        return ref;
    }

    static int runningNumber(dbReference<SupplierCategory> category) { return storedRecord(category).count; }

    // Chooses an entry of a list as the user does.
    static void choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    static QStringList entries(const QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
};
