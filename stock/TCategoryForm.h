#pragma once

#include "data/KesraBuffer.h"
#include "data/SalesRecords.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TCategoryForm;
class TPaymentCategoryForm;
}

// Enters or changes a supplier category: its name, the prefix of its suppliers' numbers and the
// running number the next one gets. "儲存" closes with mrOk once a name is typed and the running
// number is a whole number; the name's uniqueness is the caller's to check.
class TCategoryForm : public QDialog {
    Q_OBJECT

public:
    explicit TCategoryForm(QWidget* owner = nullptr);
    ~TCategoryForm() override;

    void showCategory(const SupplierCategory& category);
    // Copies the dialog into the record; its texts live as long as the dialog.
    void readCategory(SupplierCategory& category);
    QString categoryName() const;

public slots:
    void uSaveClick();

private:
    std::unique_ptr<Ui::TCategoryForm> ui;
    KesraBuffer buffer;
};

// Enters or changes a purchase-order category: its name, payment method and cash mark. "儲存"
// closes with mrOk once a name is typed; the name's uniqueness is the caller's to check.
class TPaymentCategoryForm : public QDialog {
    Q_OBJECT

public:
    explicit TPaymentCategoryForm(QWidget* owner = nullptr);
    ~TPaymentCategoryForm() override;

    void showCategory(const PurchaseOrderCategory& category);
    // Copies the dialog into the record; its texts live as long as the dialog.
    void readCategory(PurchaseOrderCategory& category);
    QString categoryName() const;

public slots:
    void uSaveClick();

private:
    std::unique_ptr<Ui::TPaymentCategoryForm> ui;
    KesraBuffer buffer;
};
