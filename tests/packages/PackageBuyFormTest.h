#pragma once

#include "PackagesTest.h"
#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/XiButton.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageBuyForm.h"

#include <QAction>
#include <QCheckBox>

#include <memory>
#include <string>

class PackageBuyWindow : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        chan = addMember("A001", "陳大文");
        lee = addMember("A002", "李小明");
    }

    struct NewPurchase {
        dbReference<Member> member;
        std::string id;
        dbDateTime transDate;
        int invoiceNo = 0;
    };
    static dbReference<PackageBuy> addPurchase(const NewPurchase& p)
    {
        PackageBuy purchase;
        purchase.member = p.member;
        purchase.id = p.id.c_str();
        purchase.transDate = p.transDate;
        purchase.invoiceNo = p.invoiceNo;
        const dbReference<PackageBuy> ref = insert(purchase);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Package> addOffer(double price, double priceFree, int day, const char* description)
    {
        Package offer;
        offer.price = price;
        offer.priceFree = priceFree;
        offer.day = int2(day);
        offer.description = description;
        const dbReference<Package> ref = insert(offer);
        mainDatabase.commit();
        return ref;
    }

    static TALEdit* box(const QWidget& form, const char* name) { return child<TALEdit>(&form, name); }
    static QString text(const QWidget& form, const char* name) { return box(form, name)->text(); }
    static void enter(const QWidget& form, const char* name)
    {
        ui::pressKey(box(form, name), Qt::Key_Return);
    }
    static void type(const QWidget& form, const char* name, const QString& value)
    {
        box(form, name)->setText(value);
        enter(form, name);
    }
    static void trigger(const QWidget& form, const char* action) { child<QAction>(&form, action)->trigger(); }
    static dbDateTime expiry(const QWidget& form)
    {
        return toDbDateTime(child<TDatePicker>(&form, "expireDate")->dateTime());
    }

    // Picks the row of a picker whose cell in `col` is `text`; an empty text cancels the picker.
    template <class List>
    static std::shared_ptr<ModalHandle> pickRow(int col, const QString& text, bool picksOnItsOwn = true)
    {
        return onNextModal<List>([col, text, picksOnItsOwn](List* list) {
            EXPECT_FALSE(list->actionPanel->isVisible());
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (!text.isEmpty() && list->grid->cells(col, row) == text)
                    ui::clickCell(*list->grid, col, row);
            EXPECT_EQ(list->isVisible(), !picksOnItsOwn || text.isEmpty());
            if (list->isVisible())
                list->reject();
        });
    }

    // Chooses the discount named `name` in the discount picker; an empty name cancels it.
    void chooseDiscount(QWidget& form, const QString& name)
    {
        auto pick = onNextModal<TDiscountListForm>([name](TDiscountListForm* list) {
            EXPECT_FALSE(list->showAll()->isChecked()) << "only discounts valid now";
            for (int row = 1; row < list->grid->rowCount(); ++row)
                if (list->grid->cells(1, row) == name)
                    ui::clickCell(*list->grid, 1, row);
            if (list->isVisible())
                list->reject();
        });
        child<TXiButton>(&form, "discountButton")->click();
        EXPECT_TRUE(pick->done);
    }

    dbReference<Member> chan, lee;
};
