#pragma once

#include "data/KesraBuffer.h"
#include "data/SalesRecords.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TSupplierForm;
}

// Enters or changes one supplier, and keeps the supplier categories and the purchase-order
// categories through the buttons beside their lists. The category buttons write at once without a
// commit, so that the caller's commit or rollback takes them along with the supplier; a database
// error in one rolls back and closes the dialog as cancelled. "儲存 F4" closes with mrOk without
// checks of its own: readSupplier checks, the caller checks the number's uniqueness.
//
// A new supplier is proposed the chosen supplier category's prefix and running number each time
// either list is chosen; a stored supplier keeps its number.
class TSupplierForm : public QDialog {
    Q_OBJECT

public:
    explicit TSupplierForm(QWidget* owner = nullptr);
    ~TSupplierForm() override;

    // The stored supplier being changed (set by showSupplier); none for a new one.
    dbReference<Supplier> editedSupplier;
    // Set when the dialog added, changed or deleted a supplier category.
    bool categoriesChanged = false;
    // Set when it added, changed or deleted a purchase-order category.
    bool poCategoriesChanged = false;

    void showSupplier(dbReference<Supplier> supplier);
    // Checks the entries ("類別錯誤", "名稱錯誤", "供應商錯誤": the first wrong one is told and false
    // returned) and copies them into the record; its texts live as long as the dialog.
    bool readSupplier(Supplier& supplier);
    // The step that adds a new supplier, for every window that adds one: refuses a number another
    // supplier has ("供應商編號已存在"), reads the dialog, inserts the supplier and raises its
    // category's running number. None when refused (the user was told). No commit.
    dbReference<Supplier> addSupplier();

    QString supplierNumber() const;
    // The supplier category list: its names in table order and the chosen position (-1: none).
    QStringList categoryNames() const;
    int categoryPosition() const;
    // Chooses the supplier category at that position and proposes its number.
    void chooseCategory(int position);

public slots:
    // The number proposal, run when either list is chosen.
    void categoryChange();
    void addCatClick();
    void editCatClick();
    void deleteCatClick();
    void poCategoryInsertButtonClick();
    void poCategoryUpdateButtonClick();
    void poCategoryDeleteButtonClick();
    void mailButtonClick();
    void websiteButtonClick();
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();

private:
    // Runs a category button; a failure rolls back (and is shown), and the dialog closes cancelled.
    void runCategoryButton(const std::function<void()>& button);

    std::unique_ptr<Ui::TSupplierForm> ui;
    KesraBuffer buffer;
    // The records behind the entries of the two lists, by position.
    QList<dbReference<SupplierCategory>> categoryRefs;
    QList<dbReference<PurchaseOrderCategory>> poCategoryRefs;
};
