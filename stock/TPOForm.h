#pragma once

#include "data/KesraBuffer.h"
#include "data/SalesRecords.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class StringGrid;
class TALEdit;
class TProductListForm;
struct PurchaseEntry;
namespace Ui {
class TPOForm;
}

// One purchase order, entered or edited ("採購貨品表格"): its category, number, date, supplier and
// remark, and its lines, whose goods go into stock the moment a line is added, changed or removed
// (stock/PurchaseLines.h). The lines, the stock and a supplier added through "加入" are written at
// once without a commit: the caller commits them with the stored order, and closing the window
// without a successful save rolls them back. Only the category buttons commit, and they refuse
// while a line exists. A database error rolls back and closes the window as cancelled.
//
//   New:   TPOForm form(this); form.setOrderNumber(n);
//   Edit:  TPOForm form(this); form.showPurchaseOrder(stored);
//   while (form.exec() == mrOk) { read with readPurchaseOrder (false: show again after
//   form.saved = false), store, commit; }  otherwise the window has rolled back.
class TPOForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int widthType = 16;

    explicit TPOForm(QWidget* owner = nullptr);
    ~TPOForm() override;

    // Set by a successful save; the caller may clear it before showing the window again.
    bool saved = false;
    // Set when the window added, changed or deleted a purchase-order category.
    bool categoriesChanged = false;
    dbReference<Supplier> supplierRef;
    // The stored order being edited: its lines follow the window's; none for a new order.
    std::optional<PurchaseOrder> editedOrder;

    void setOrderNumber(const QString& number);
    // Fills the window from a stored order and edits it from now on.
    void showPurchaseOrder(const PurchaseOrder& order);
    // Copies the window into the record (its texts live as long as the window); false after
    // telling the user what is wrong.
    bool readPurchaseOrder(PurchaseOrder& order);
    // Makes the supplier the order's supplier; refused (and told) when it is marked removed.
    void setSupplier(dbReference<Supplier> supplier);

    // The chosen category; none without one.
    dbReference<PurchaseOrderCategory> chosenCategory() const;
    // The lines in the order of the grid, and the grid.
    const QList<dbReference<PurchaseItem>>& orderLines() const { return lines; }
    StringGrid* itemList() const;
    QAction* printAction() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    // "列印 F11": the order's pages on the purchase-order layout, one print job each.
    void printActionExecute();
    void helpActionExecute();
    void addCatClick();
    void editCatClick();
    void deleteCatClick();
    void categoryChange();
    void selectButtonClick();
    void addSupplierButtonClick();
    void insertItemButtonClick();
    void updateItemButtonClick();
    void deleteItemButtonClick();
    void inAllButtonClick();

protected:
    // Closing without a successful save rolls the database back.
    void done(int result) override;

private:
    // Runs a user action; a database error rolls back (and is shown) and closes the window.
    void run(const std::function<void()>& action);
    // Opens a window that may roll the database back on an error of its own: this window then
    // closes as cancelled, for its lines are gone, and false is returned.
    bool runOpening(const std::function<void()>& open);

    // The checks that saving and reading share, in order: a category, a number, a line (else the
    // message `withoutLines`); false after telling the user.
    bool entriesComplete(bool categoryChosen, const char* withoutLines);
    void refillCategories();
    void chooseCategory(dbReference<PurchaseOrderCategory> category);
    // The category buttons refuse ("銷售中不能用此功能.") while a line exists.
    bool refusedWithLines();
    void showSupplierFields(const Supplier& supplier);
    void supplierIdEnter();
    void productNumberEnter(TALEdit* field);
    void quantityEnter();
    // The entry quantity, a whole number that fits its field; nothing after telling the user.
    std::optional<int> typedEntryQuantity();
    // Runs a line operation; one that would take a quantity past its field is refused, with its
    // message, before it wrote anything, and false is returned.
    bool stockMoved(const std::function<void()>& move);
    // Adds or merges a line; false when it was refused and nothing changed.
    bool addItem(const PurchaseEntry& entry);
    void showLine(int row);
    void showTotals();
    void showRemain(std::optional<int> stock);
    int selectedLineRow() const;

    std::unique_ptr<Ui::TPOForm> ui;
    KesraBuffer buffer;
    QList<dbReference<PurchaseOrderCategory>> categoryRefs;
    QList<dbReference<PurchaseItem>> lines;
    std::unique_ptr<TProductListForm> productPicker;
};
