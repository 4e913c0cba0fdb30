// The member activity window's changes and printouts: deletes, the used-up toggle of beauty goods,
// the list print and the reprints of the day's receipts.
#include "members/TMemberActivityForm.h"

#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "members/ActivityReceipts.h"
#include "members/MemberActivity.h"
#include "packages/DiscountUses.h"
#include "packages/PackageBuys.h"
#include "packages/PackageUses.h"
#include "platform/StringGrid.h"
#include "sales/ProductSales.h"
#include "sales/ReceiptBuilder.h"
#include "sales/Sales.h"
#include "staff/EmployeeRights.h"
#include "staff/TEmployeeLoginForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/TPrintPreviewForm.h"
#include "ui_TMemberActivityForm.h"

#include <QGroupBox>
#include <QSignalBlocker>

namespace {

// The rights each delete needs (bits of Employee.permission).
constexpr int packageBuyRight = 5;
constexpr int packageUseRight = 6;
constexpr int saleRight = 7;
constexpr int productSaleRight = 8;
constexpr int discountUseRight = 9;
constexpr int beautyRight = 10;

QString plainReal(double value)
{
    return QString::number(value, 'g', 15);
}

QString quoted(const char* before, const QString& text)
{
    return QString::fromUtf8(before) + QStringLiteral(" '") + text + QStringLiteral("' 嗎?");
}

} // namespace

bool TMemberActivityForm::hasRight(int bit)
{
    if ((askPermissions(this).value_or(0) & permissionBits[bit]) != 0)
        return true;
    infoBox(QStringLiteral("沒有使用這功能的權限."), this);
    return false;
}

void TMemberActivityForm::showPointsAfterDelete()
{
    dbCursor<Member> members;
    if (const Member* member = members.at(memberRef)) {
        ui->mark->setText(plainReal(member->mark));
        ui->halfYearMark->setText(plainReal(member->halfYearMark));
        ui->halfYearPanel->setVisible(!member->vip);
    }
}

void TMemberActivityForm::refreshPurchaseRow(int row, int firstColumn)
{
    dbCursor<PackageBuy> purchases;
    const PackageBuy* purchase = purchases.at(dbReference<PackageBuy>(ui->packageBuyGrid->cells(0, row).toLongLong()));
    if (!purchase)
        return;
    const QString texts[] = { QString::number(purchase->minute), formatMoney(purchase->price),
        QString::number(purchase->minuteLeft), formatMoney(purchase->priceLeft) };
    for (int col = firstColumn; col <= 9; ++col)
        ui->packageBuyGrid->setCell(col, row, texts[col - 6]);
}

void TMemberActivityForm::removeDiscountUseRow(oid_t use)
{
    if (use == 0)
        return;
    StringGrid* grid = ui->discountUseGrid;
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (grid->cells(0, row).toLongLong() == use) {
            grid->removeRow(row);
            return;
        }
    }
}

void TMemberActivityForm::deleteItemClick()
{
    StringGrid* grid = targetGrid;
    if (grid == ui->beautyUseGrid)
        deleteBeautyButtonClick();
    else if (grid == ui->discountUseGrid)
        deleteDiscountButtonClick();
    else if (grid == ui->packageBuyGrid)
        deletePackageBuyButtonClick();
    else if (grid == ui->packageUseGrid)
        deletePackageUseButtonClick();
    else if (grid == ui->saleGrid)
        deleteSaleButtonClick();
    else if (grid == ui->productSaleGrid)
        deleteProductSaleButtonClick();
}

void TMemberActivityForm::completeBeautyButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->beautyUseGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        dbCursor<BeautyUse> uses(dbCursorForUpdate);
        BeautyUse* use = uses.at(dbReference<BeautyUse>(grid->cells(0, row).toLongLong()));
        if (!use)
            return;
        const QString name = grid->cells(2, row);
        if (!confirmBox(QStringLiteral("更改美容貨品 '") + name
                    + (use->complete ? QStringLiteral("' 為未用完嗎?") : QStringLiteral("' 為用完嗎?")),
                this))
            return;
        use->complete = !use->complete;
        grid->setCell(3, row, use->complete ? QStringLiteral("是") : QStringLiteral("否"));
        uses.update();
        mainDatabase.commit();
    });
}

void TMemberActivityForm::deleteBeautyButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->beautyUseGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (!confirmBox(quoted("刪除美容貨品", grid->cells(2, row)), this) || !hasRight(beautyRight))
            return;
        dbCursor<BeautyUse> uses(dbCursorForUpdate);
        if (uses.at(dbReference<BeautyUse>(grid->cells(0, row).toLongLong())))
            uses.remove();
        mainDatabase.commit();
        grid->removeRow(row);
    });
}

void TMemberActivityForm::deletePackageBuyButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->packageBuyGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (!hasRight(packageBuyRight) || !confirmBox(quoted("刪除購買套票編號", grid->cells(2, row)), this))
            return;
        const dbReference<PackageBuy> purchase(grid->cells(0, row).toLongLong());
        oid_t discountUse = 0;
        {
            dbCursor<PackageBuy> purchases;
            if (const PackageBuy* stored = purchases.at(purchase))
                discountUse = stored->discountUse.getOid();
        }
        const QString refusal = deletePackageBuy(purchase);
        if (!refusal.isEmpty()) {
            infoBox(refusal, this);
            return;
        }
        showPointsAfterDelete();
        mainDatabase.commit();
        grid->removeRow(row);
        removeDiscountUseRow(discountUse);
    });
}

void TMemberActivityForm::deleteDiscountButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->discountUseGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (grid->cells(0, row).isEmpty()) {
            infoBox(QStringLiteral("無法刪除."), this);
            return;
        }
        if (!hasRight(discountUseRight) || !confirmBox(quoted("刪除使用優惠", grid->cells(2, row)), this))
            return;
        const bool removed = deleteDiscountUse(dbReference<DiscountUse>(grid->cells(0, row).toLongLong()),
            [this](const QString& question) { return confirmBox(question, this); });
        if (!removed)
            return;
        mainDatabase.commit();
        grid->removeRow(row);
    });
}

void TMemberActivityForm::deletePackageUseButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->packageUseGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (grid->cells(useKindColumn, row) != packageUseKind) {
            infoBox(QStringLiteral("這是銷售貨品套票使用的記錄, 不能在此刪除."), this);
            return;
        }
        if (!confirmBox(quoted("刪除使用套票編號", listedPackageNumber), this) || !hasRight(packageUseRight))
            return;
        const QString refusal = deletePackageUse(dbReference<PackageUse>(grid->cells(0, row).toLongLong()));
        if (!refusal.isEmpty()) {
            infoBox(refusal, this);
            return;
        }
        grid->removeRow(row);
        const int purchaseRow = ui->packageBuyGrid->selection().top;
        if (purchaseRow >= 1)
            refreshPurchaseRow(purchaseRow, 6);
        mainDatabase.commit();
    });
}

void TMemberActivityForm::deleteSaleButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->saleGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (!confirmBox(quoted("刪除單次銷售", grid->cells(2, row)), this) || !hasRight(saleRight))
            return;
        const dbReference<Sale> sale(grid->cells(0, row).toLongLong());
        oid_t discountUse = 0;
        {
            dbCursor<Sale> sales;
            if (const Sale* stored = sales.at(sale))
                discountUse = stored->discountUse.getOid();
        }
        deleteSale(sale);
        showPointsAfterDelete();
        mainDatabase.commit();
        grid->removeRow(row);
        removeDiscountUseRow(discountUse);
    });
}

void TMemberActivityForm::deleteProductSaleButtonClick()
{
    runAction(this, [this] {
        StringGrid* grid = ui->productSaleGrid;
        const int row = grid->selection().top;
        if (row < 1)
            return;
        if (!confirmBox(quoted("刪除銷售貨品", grid->cells(2, row)), this) || !hasRight(productSaleRight))
            return;
        const dbReference<ProductSale> sale(grid->cells(0, row).toLongLong());
        oid_t paidFrom = 0;
        oid_t discountUse = 0;
        {
            dbCursor<ProductSale> sales;
            if (const ProductSale* stored = sales.at(sale)) {
                paidFrom = stored->packageBuy.getOid();
                discountUse = stored->discountUse.getOid();
            }
        }
        deleteProductSale(sale);
        showPointsAfterDelete();
        grid->removeRow(row);
        removeDiscountUseRow(discountUse);
        // The purchase it was paid from gets its balance back: that purchase becomes the selected
        // one, so that its uses are listed and a following use delete or reprint reads its row.
        StringGrid* purchases = ui->packageBuyGrid;
        for (int purchaseRow = 1; paidFrom != 0 && purchaseRow < purchases->rowCount(); ++purchaseRow) {
            if (purchases->cells(0, purchaseRow).toLongLong() != paidFrom)
                continue;
            refreshPurchaseRow(purchaseRow, 8);
            const QSignalBlocker quiet(purchases);
            purchases->selectRow(purchaseRow);
            packageBuyGridSelectCell(purchaseRow);
            break;
        }
        mainDatabase.commit();
    });
}

void TMemberActivityForm::printButtonClick()
{
    StringGrid* grid = targetGrid;
    if (!grid)
        return;
    auto* box = qobject_cast<QGroupBox*>(grid->parentWidget());
    TPrintPreviewForm preview(this);
    preview.printReportHeading(box ? box->title() : QString(), QStringLiteral("會員編號: ") + ui->id->text(),
        QStringLiteral("會員名稱: ") + ui->chinese->text());
    preview.printGridToPreview(50, 150, *grid, -1);
    preview.exec();
}

void TMemberActivityForm::reprint(const DayReceipt& draw)
{
    runAction(this, [this, &draw] {
        const QString today = QString::fromUtf8(toDateText(dbDateTime::current()));
        const QString memberLine = receiptMemberLine(ui->id->text(), ui->chinese->text(), ui->english->text());
        QString error;
        if (!printReceiptCopies(1, [&](ReceiptBuilder& receipt) { draw(receipt, today, memberLine); }, &error))
            warningBox(error, this);
    });
}

void TMemberActivityForm::printSaleButtonClick()
{
    reprint([this](ReceiptBuilder& receipt, const QString& today, const QString& memberLine) {
        drawDaySalesReceipt(receipt, *ui->saleGrid, today, memberLine);
    });
}

void TMemberActivityForm::printPackageBuyButtonClick()
{
    reprint([this](ReceiptBuilder& receipt, const QString& today, const QString& memberLine) {
        drawDayPackageBuysReceipt(receipt, *ui->packageBuyGrid, today, memberLine);
    });
}

void TMemberActivityForm::printPackageUseButtonClick()
{
    reprint([this](ReceiptBuilder& receipt, const QString& today, const QString& memberLine) {
        drawDayPackageUsesReceipt(receipt, *ui->packageBuyGrid, today, memberLine);
    });
}
