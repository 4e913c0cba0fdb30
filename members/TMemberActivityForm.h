#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class ReceiptBuilder;
class StringGrid;
struct Member;
struct PackageBuy;
namespace Ui {
class TMemberActivityForm;
}

// One member's history ("會員消費資料"): the member's identity and points, and on five tabs the
// package purchases with the uses of the selected one, the single sales, the product sales, the
// discount uses and the beauty goods. Opening it recomputes and commits the half-year points.
// A double click opens a record read-only in its own window; the buttons and the popup menu of
// every grid ("刪除記錄", "列印資料") delete with the right each needs (asked at every delete),
// toggle a beauty good's used-up mark, print a list and reprint the day's receipts. Each change
// is committed at once and adjusts the rows it touches; nothing is re-read. "關閉 Esc" stores the
// remark (the caller commits it); closing by the frame does not.
//
//   TMemberActivityForm activity(this);
//   activity.loadMemberActivity(member);
//   activity.exec();
//   mainDatabase.commit();
class TMemberActivityForm : public QDialog {
    Q_OBJECT

public:
    explicit TMemberActivityForm(QWidget* owner = nullptr);
    ~TMemberActivityForm() override;

    // Fills the window for the member and commits its recomputed half-year points. Once, before
    // the window shows.
    void loadMemberActivity(dbReference<Member> member);

    dbReference<Member> memberRef;
    // The grid that last got a right-button press or a double click: the popup menu acts on it.
    StringGrid* targetGrid = nullptr;

    StringGrid* packageBuyGrid() const;
    StringGrid* packageUseGrid() const;
    StringGrid* saleGrid() const;
    StringGrid* productSaleGrid() const;
    StringGrid* discountUseGrid() const;
    StringGrid* beautyUseGrid() const;
    QMenu* PopupMenu1() const { return popupMenu; }
    QAction* deleteItem() const { return deleteAction; }
    QAction* printButton() const { return printAction; }

    // Removes the row of the discount use with this object identifier, if it is listed.
    void removeDiscountUseRow(oid_t use);

public slots:
    // Lists the uses and paid product sales of the purchase in row `row` of the purchase grid.
    void packageBuyGridSelectCell(int row);
    // The read-only view of the target grid's selected record.
    void packageBuyGridDblClick();
    // A right-button press on a grid: it becomes the popup target.
    void productSaleGridMouseDown(StringGrid* grid);
    void deleteItemClick();
    void printButtonClick();
    void completeBeautyButtonClick();
    void deleteBeautyButtonClick();
    void deletePackageBuyButtonClick();
    void deleteDiscountButtonClick();
    void deletePackageUseButtonClick();
    void deleteSaleButtonClick();
    void deleteProductSaleButtonClick();
    void printSaleButtonClick();
    void printPackageBuyButtonClick();
    void printPackageUseButtonClick();
    void helpActionExecute();
    void cancelActionExecute();

private:
    void setUpGrid(StringGrid* grid, const QList<std::pair<const char*, int>>& columns);
    // Runs `change` under the action guard on the grid's selected data row; nothing without one.
    void onSelectedRow(StringGrid* grid, const std::function<void(StringGrid* grid, int row)>& change);
    // Whether the person at the keyboard has right `bit`; shows the refusal when not.
    bool hasRight(int bit);
    // The half-year points for a member who is not VIP, "VIP 會員" for one who is.
    void showHalfYearPanel(bool visible);
    // Shows the member's mark and half-year points as stored, after a delete changed them.
    void showPointsAfterDelete();
    // Rewrites the minutes, amount and balance columns of a purchase row from its stored record.
    void refreshPurchaseRow(int row, int firstColumn);
    // Prints one receipt drawn by `draw` with today's date text and the member line.
    using DayReceipt = std::function<void(ReceiptBuilder&, const QString& today, const QString& memberLine)>;
    void reprint(const DayReceipt& draw);

    std::unique_ptr<Ui::TMemberActivityForm> ui;
    QMenu* popupMenu;
    QAction* deleteAction;
    QAction* printAction;
    // The package number of the purchase whose uses are listed.
    QString listedPackageNumber;
    KesraBuffer texts;
};
