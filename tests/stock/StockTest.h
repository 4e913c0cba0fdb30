#pragma once

#include "data/Records.h"
#include "stock/Products.h"
#include "support/DatabaseWindowTest.h"
#include "support/RecordBuilders.h"
#include "support/StoredRecords.h"

#include <QObject>
#include <string>

// A window test on the program's database with builders of products and their sales (each committed).
class StockTest : public DatabaseWindowTest {
protected:
    // A category or unit, committed.
    template <class Kind> static dbReference<Kind> storedName(const QString& name)
    {
        const dbReference<Kind> ref = addNamed<Kind>(name);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Product> addProduct(const records::NewProduct& fields)
    {
        const dbReference<Product> ref = records::product(fields);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Member> addMember(const std::string& id, const std::string& chinese = {})
    {
        Member member;
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        const dbReference<Member> ref = insert(member);
        mainDatabase.commit();
        return ref;
    }

    // A product sale of the member with one item of each product.
    static dbReference<ProductSale> addSale(
        dbReference<Member> member, std::initializer_list<dbReference<Product>> products)
    {
        ProductSale sale;
        sale.member = member;
        for (dbReference<Product> product : products) {
            ProductSaleItem item;
            item.product = product;
            item.quantity = 1;
            sale.items.append(insert(item));
        }
        const dbReference<ProductSale> ref = insert(sale);
        mainDatabase.commit();
        return ref;
    }
};
