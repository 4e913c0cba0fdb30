#pragma once

#include "FrontDeskOutputs.h"
#include "ProductSaleTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TDiscountListForm.h"
#include "platform/StringGrid.h"
#include "sales/TProductSaleForm.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <memory>

class ProductSaleForm : public ProductSaleTest {
protected:
    void SetUp() override
    {
        ProductSaleTest::SetUp();
        Payment cash;
        cash.method = "現金";
        insert(cash);
        mainDatabase.commit();
        buyer = addMember("A001", "陳大文");
    }

    void open(dbReference<Member> member, bool isMember = true)
    {
        form = std::make_unique<TProductSaleForm>(TakingsMode::newRecord);
        form->isMember = isMember;
        form->prepareProductSale(member);
        ui::showWindow(form.get());
    }

    // Types the product number and Enter, which adds a line of `quantity` at the tier price.
    void addLine(const QString& id, const QString& quantity = "1")
    {
        field("quantity")->setText(quantity);
        field("id")->setText(id);
        ui::pressKey(field("id"), Qt::Key_Return);
    }

    TALEdit* field(const char* name) const { return child<TALEdit>(form.get(), name); }
    StringGrid* grid(const char* name = "grid") const { return child<StringGrid>(form.get(), name); }
    QTabWidget* pages() const { return child<QTabWidget>(form.get(), "pages"); }
    void save() const { child<QAction>(form.get(), "saveAction")->trigger(); }
    // Columns `col` of every line.
    QStringList column(int col, const char* name = "grid") const
    {
        QStringList texts;
        for (const QStringList& row : ui::gridRows(*grid(name)))
            texts << row[col];
        return texts;
    }
    void confirmReceived() const { ui::pressKey(field("receive"), Qt::Key_Return); }

    // Opens the discount picker and picks the discount named `name`, or cancels without a name.
    void pickDiscount(const QString& name = {})
    {
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_FALSE(list->showAll()->isChecked());
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (list->grid->cells(1, row) == name) {
                    list->grid->selectRow(row);
                    list->done(mrOk);
                    return;
                }
            list->reject();
        });
        child<TXiButton>(form.get(), "discountButton")->click();
        EXPECT_TRUE(pick->done);
    }

    dbReference<Member> buyer;
    std::unique_ptr<TProductSaleForm> form;
};

// The product-sale window printing a receipt on saving, with the pole display and the drawer.
class ProductSaleOutputs : public ProductSaleForm {
protected:
    void SetUp() override
    {
        ProductSaleForm::SetUp();
        outputs = std::make_unique<FrontDeskOutputs>(1);
        ASSERT_TRUE(outputs->running()) << outputs->failure().toStdString();
    }
    void TearDown() override
    {
        form.reset();
        outputs.reset();
        ProductSaleForm::TearDown();
    }

    std::unique_ptr<FrontDeskOutputs> outputs;
};
