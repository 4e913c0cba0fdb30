/*
 * Fixture that stores a member, a service, payment methods and employees, opens the single-sale
 * window for that member and lets tests work it through child widgets found by name. Edits come
 * first, then the save; only after an accepted save does readSale fill the record that is booked
 * and committed.
 */
#pragma once

#include "SaleTest.h"
#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "packages/TDiscountListForm.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <memory>

class SaleWindow : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        chan = addMember("A001", "陳大文", 1000);
        facial = addService("FA01", 60, 600);
        cash = addPayment("現金");
        visa = addPayment("VISA", 3, 2.5);
        may = addEmployee("E1", "陳美");
        addEmployee("E2", "李雪", false);
        // Created in new-record mode once the records it offers are stored; prepareSale then ties
        // it to the member before it is shown.
        form = std::make_unique<TSaleForm>(TakingsMode::newRecord);
        form->prepareSale(chan);
        ui::showWindow(form.get());
    }
    void TearDown() override
    {
        // Destroyed before the base fixture is torn down, so the window never outlives its data.
        form.reset();
        SaleTest::TearDown();
    }

    TALEdit* field(const char* name) const { return child<TALEdit>(form.get(), name); }
    QString text(const char* name) const { return field(name)->text(); }
    QComboBox* payment() const { return child<QComboBox>(form.get(), "payment"); }
    bool hasFocus(const char* name) const
    {
        return QApplication::focusWidget() == form->findChild<QWidget*>(name);
    }
    void typeEnter(const char* name, const QString& typed)
    {
        field(name)->setText(typed);
        ui::pressKey(field(name), Qt::Key_Return);
    }
    void click(const char* button) { child<TXiButton>(form.get(), button)->click(); }
    // Goes through the QAction, whose trigger does nothing while the action is disabled, so a
    // disabled save stays a save that did not happen.
    void save() { child<QAction>(form.get(), "saveAction")->trigger(); }

    // "選擇優惠" and the discount named `name` in the picker; an empty name cancels the picker.
    void chooseDiscount(const QString& name) { chooseDiscount(*form, name); }
    // Static and given its window, so a test can also drive a second sale beside the fixture's
    // own.
    static void chooseDiscount(TSaleForm& sale, const QString& name)
    {
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_FALSE(list->showAll()->isChecked()) << "only the discounts valid now";
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (!name.isEmpty() && list->grid->cells(1, row) == name) {
                    ui::clickCell(*list->grid, 1, row);
                    return;
                }
            list->reject();
        });
        child<TXiButton>(&sale, "discountButton")->click();
        EXPECT_TRUE(pick->done);
    }

    // Saves `sale`, which closes it, and books what it holds as the front desk does; a null
    // reference when the save is refused.
    static dbReference<Sale> saveAndBook(TSaleForm& sale)
    {
        child<QAction>(&sale, "saveAction")->trigger();
        // A non-fatal check with an explicit return, because GoogleTest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_EQ(sale.result(), mrOk) << "the save was refused";
        if (sale.result() != mrOk)
            return {};
        // readSale runs inside the booking and fills the record being stored; the commit follows
        // before the reference is handed out.
        const dbReference<Sale> booked = bookSale([&sale](Sale& record) { sale.readSale(record); });
        mainDatabase.commit();
        return booked;
    }

    dbReference<Member> chan;
    dbReference<Service> facial;
    dbReference<Payment> cash, visa;
    dbReference<Employee> may;
    std::unique_ptr<TSaleForm> form;
};
