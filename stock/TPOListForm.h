#pragma once

#include "ui/TListBaseForm.h"

#include <memory>

namespace Ui {
class TPOListForm;
}

class TPOForm;
struct PurchaseOrderFilter;

// The purchase orders of a date range ("採購貨品列表"), filtered by order category, number, remark
// and state, with their line sums. Orders are added and changed through TPOForm, whose stock
// receipt is committed with the order or rolled back with the window; "注銷 F4" takes an order's
// receipts back out of stock and removes it. Prints, exports and opens the printout layout
// ("採購單設定"). Always maximised; not a picker.
class TPOListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 17;

    explicit TPOListForm(QWidget* owner = nullptr);
    ~TPOListForm() override;

    void refreshList() override;

public slots:
    void receiptButtonClick();

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    // The category filter: "所有" and every order category's name; chooses `chosen` (or "所有").
    void fillCategories(const QString& chosen = {});
    // After the window changed the order categories: the filter takes them and the window's one.
    void followCategories(const TPOForm& dialog);
    PurchaseOrderFilter filter() const;

    std::unique_ptr<Ui::TPOListForm> ui;
};
