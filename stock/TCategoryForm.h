#pragma once

#include "data/KesraBuffer.h"
#include "data/SalesRecords.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class QComboBox;

namespace Ui {
class TCategoryForm;
class TPaymentCategoryForm;
}

// Enters or changes a supplier category: its name, the prefix of its suppliers' numbers and the
// running number the next one gets. "儲存" closes with mrOk once a name is typed and the running
// number is a whole number from 0 that fits its field; the name's uniqueness is the caller's to check.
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
    std::optional<int4> typedCount() const;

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

// A drop-down list of the categories of a kind (SupplierCategory, PurchaseOrderCategory) with the
// records behind its entries, by position, kept by the windows that change categories through the
// buttons beside the list. The buttons write without a commit and show their own messages.

// Fills the list with every category's name in table order; no entry chosen.
template <class Kind> void fillCategoryBox(QComboBox* box, QList<dbReference<Kind>>& refs);
// Shows the category dialog until a category with a new name is stored or it is cancelled; the
// list is refilled with the new category chosen. True when one was added.
template <class Kind> bool addCategoryToBox(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner);
// Changes the chosen category ("請先選擇要更改的類別." without one) through the dialog; the list is
// refilled keeping the position. True when it was changed.
template <class Kind> bool editCategoryInBox(QComboBox* box, QList<dbReference<Kind>>& refs, QWidget* owner);
// Asks, then removes the chosen category through `remove` (its refusal text shown); after a
// removal or the answer No the list is refilled with its first entry chosen.
enum class CategoryDeletion { Stopped, Declined, Removed };
template <class Kind>
CategoryDeletion deleteCategoryFromBox(
    QComboBox* box, QList<dbReference<Kind>>& refs, QString (*remove)(dbReference<Kind>), QWidget* owner);
