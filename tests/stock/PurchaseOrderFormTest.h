#pragma once

#include "SupplierTest.h"
#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "stock/TPIForm.h"
#include "stock/TPOForm.h"
#include "stock/TProductListForm.h"

#include <QComboBox>

class PurchaseOrderForm : public SupplierTest {
protected:
    void SetUp() override
    {
        SupplierTest::SetUp();
        unit = storedName<ProductUnit>("支");
        cream = addProduct({ .id = "P1",
            .name = "面霜",
            .unit = unit,
            .quantity = 10,
            .averagePrice = 5,
            .purchasePrice = 8 });
        soap = addProduct({ .id = "P2", .name = "皂", .averagePrice = 2, .purchasePrice = 3 });
    }

    static TALEdit* field(const QObject* window, const char* name) { return child<TALEdit>(window, name); }
    static void click(const QObject* window, const char* button)
    {
        child<TXiButton>(window, button)->click();
    }
    static QComboBox* category(const TPOForm& form) { return child<QComboBox>(&form, "category"); }

    // Enter of a product number in the barcode field (or another entry field).
    static void enterNumber(TPOForm& form, const QString& number, const char* entry = "barcode")
    {
        field(&form, entry)->setText(number);
        ui::pressKey(field(&form, entry), Qt::Key_Return);
    }

    struct Stock {
        int quantity;
        double average, purchasePrice;
        bool operator==(const Stock&) const = default;
    };
    static Stock stockOf(dbReference<Product> product)
    {
        const Product stored = storedRecord(product);
        return { stored.quantity, stored.averagePrice, stored.purchasePrice };
    }

    // "加" with the picker choosing `product` and the dialog given the quantities and price.
    void addThroughDialog(TPOForm& form, dbReference<Product> product, const QString& ordered,
        const QString& received, const QString& price)
    {
        auto added = onNextModal<TPIForm>([&](TPIForm* dialog) {
            auto picked = onNextModal<TProductListForm>([product](TProductListForm* picker) {
                for (int row = 1; row < picker->grid->rowCount(); ++row)
                    if (picker->objectId(row) == product.getOid())
                        ui::clickCell(*picker->grid, 2, row);
            });
            ASSERT_TRUE(picked->waitDone());
            field(dialog, "ordered")->setText(ordered);
            field(dialog, "quantity")->setText(received);
            field(dialog, "price")->setText(price);
            dialog->YesActionExecute();
        });
        click(&form, "insertItemButton");
        EXPECT_TRUE(added->done);
    }

    dbReference<ProductUnit> unit;
    dbReference<Product> cream, soap;
};
