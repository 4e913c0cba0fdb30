#pragma once

#include "ui/TListBaseForm.h"

#include <memory>

namespace Ui {
class TPaymentListForm;
}

// The payment methods with their fees, in table order; adds, changes and deletes them through
// TPaymentForm, prints and exports.
class TPaymentListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 10;

    explicit TPaymentListForm(QWidget* owner = nullptr);
    ~TPaymentListForm() override;

    void refreshList() override;

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TPaymentListForm> ui;
};
