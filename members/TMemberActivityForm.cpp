#include "members/TMemberActivityForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "members/ActivityReceipts.h"
#include "members/MemberActivity.h"
#include "members/PointsRule.h"
#include "members/Renewal.h"
#include "packages/DiscountUses.h"
#include "packages/PackageBuys.h"
#include "packages/PackageUses.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "platform/StringGrid.h"
#include "sales/ProductSales.h"
#include "sales/ReceiptBuilder.h"
#include "sales/Sales.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "sales/TTakingsBaseForm.h"
#include "staff/EmployeeRights.h"
#include "staff/TEmployeeLoginForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TPrintPreviewForm.h"
#include "ui/WindowPlacement.h"
#include "ui_TMemberActivityForm.h"

#include <QGroupBox>
#include <QMenu>
#include <QSignalBlocker>
#include <type_traits>

namespace {

void showDate(TDatePicker* picker, dbDateTime date)
{
    picker->setDateTime(date.isValid() ? toDateTime(date) : picker->minimumDateTime());
}

// The window that shows a record read-only: a takings window (a purchase or a sale) opened for a
// view, which prints nothing by itself and has no print button; the use window without its save
// button, keeping its print button so that a use receipt can be printed from the view.
template <class Form> Form viewWindow(QWidget* owner)
{
    if constexpr (std::is_base_of_v<TTakingsBaseForm, Form>)
        return Form(TakingsMode::view, owner);
    else
        return Form(owner);
}

// Shows a stored record read-only in its own window: nothing is saved.
template <class Form, class T, class Show> void viewRecord(QWidget* owner, dbReference<T> ref, Show show)
{
    Form form = viewWindow<Form>(owner);
    {
        dbCursor<T> cursor;
        const T* record = cursor.at(ref);
        if (!record)
            return;
        show(form, *record);
    }
    if constexpr (!std::is_base_of_v<TTakingsBaseForm, Form>)
        form.saveButton()->hide();
    form.exec();
}

// The rights each delete needs (bits of Employee.permission).
constexpr int packageBuyRight = 5;
constexpr int packageUseRight = 6;
constexpr int saleRight = 7;
constexpr int productSaleRight = 8;
constexpr int discountUseRight = 9;
constexpr int beautyRight = 10;

QString quoted(const char* before, const QString& text)
{
    return QString::fromUtf8(before) + QStringLiteral(" '") + text + QStringLiteral("' 嗎?");
}

// The discount use a stored purchase or sale was made with; 0 without one or when it is gone.
template <class T> oid_t discountUseOf(dbReference<T> ref)
{
    dbCursor<T> cursor;
    const T* stored = cursor.at(ref);
    return stored ? stored->discountUse.getOid() : 0;
}

} // namespace

TMemberActivityForm::TMemberActivityForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TMemberActivityForm>())
{
    ui->setupUi(this);
    ui->helpButton->setAction(ui->helpAction);
    ui->uCancel->setAction(ui->cancelAction);
    connect(ui->helpAction, &QAction::triggered, this, &TMemberActivityForm::helpActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, guarded(this, [this] { cancelActionExecute(); }));

    popupMenu = new QMenu(this);
    popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    deleteAction = popupMenu->addAction(QStringLiteral("刪除記錄"));
    deleteAction->setObjectName(QStringLiteral("deleteItem"));
    printAction = popupMenu->addAction(QStringLiteral("列印資料"));
    printAction->setObjectName(QStringLiteral("printButton"));
    connect(deleteAction, &QAction::triggered, this, &TMemberActivityForm::deleteItemClick);
    connect(printAction, &QAction::triggered, this, guarded(this, [this] { printButtonClick(); }));

    setUpGrid(ui->packageBuyGrid,
        { { "日期", 75 }, { "套票編號", 80 }, { "服務", 80 }, { "套票類型", 180 }, { "共用", 40 },
            { "分鐘", 60 }, { "金額", 60 }, { "所剩分鐘", 60 }, { "所剩金額", 60 } });
    setUpGrid(ui->packageUseGrid,
        { { "日期", 75 }, { "使用類別", 80 }, { "消費類型", 200 }, { "員工", 90 }, { "享用者", 100 },
            { "分鐘/次/量", 80 }, { "金額", 70 }, { "TIME", 0 } });
    setUpGrid(ui->saleGrid,
        { { "日期", 75 }, { "發票編號", 70 }, { "消費類型", 200 }, { "優惠", 160 }, { "員工", 100 },
            { "分鐘/次", 50 }, { "金額", 50 } });
    setUpGrid(ui->productSaleGrid,
        { { "日期", 75 }, { "銷售編號", 80 }, { "員工", 120 }, { "優惠", 300 }, { "金額", 100 } });
    setUpGrid(ui->discountUseGrid, { { "日期", 75 }, { "優惠名稱", 400 }, { "優惠類別", 200 } });
    setUpGrid(ui->beautyUseGrid, { { "日期", 80 }, { "名稱", 500 }, { "用完", 100 } });
    connect(ui->packageBuyGrid, &StringGrid::currentRowChanged, this,
        [this](int row) { runAction(this, [this, row] { packageBuyGridSelectCell(row); }); });

    const std::pair<TXiButton*, void (TMemberActivityForm::*)()> buttons[] = {
        { ui->completeBeautyButton, &TMemberActivityForm::completeBeautyButtonClick },
        { ui->deleteBeautyButton, &TMemberActivityForm::deleteBeautyButtonClick },
        { ui->deletePackageBuyButton, &TMemberActivityForm::deletePackageBuyButtonClick },
        { ui->deleteDiscountButton, &TMemberActivityForm::deleteDiscountButtonClick },
        { ui->deletePackageUseButton, &TMemberActivityForm::deletePackageUseButtonClick },
        { ui->deleteSaleButton, &TMemberActivityForm::deleteSaleButtonClick },
        { ui->deleteProductSaleButton, &TMemberActivityForm::deleteProductSaleButtonClick },
        { ui->printSaleButton, &TMemberActivityForm::printSaleButtonClick },
        { ui->printPackageBuyButton, &TMemberActivityForm::printPackageBuyButtonClick },
        { ui->printPackageUseButton, &TMemberActivityForm::printPackageUseButtonClick },
    };
    for (auto [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });

    maximiseOnSmallScreen(this);
    ui->PageControl1->setCurrentIndex(0);
}

TMemberActivityForm::~TMemberActivityForm() = default;

void TMemberActivityForm::setUpGrid(StringGrid* grid, const QList<std::pair<const char*, int>>& columns)
{
    grid->setColCount(int(columns.size()) + 1);
    grid->setCell(0, 0, QStringLiteral("ID"));
    grid->setColWidth(0, 1);
    for (int col = 1; col <= columns.size(); ++col) {
        grid->setCell(col, 0, QString::fromUtf8(columns[col - 1].first));
        grid->setColWidth(col, columns[col - 1].second);
    }
    grid->setRowHeight(20);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        productSaleGridMouseDown(grid);
        popupMenu->popup(grid->mapToGlobal(at));
    });
    connect(grid, &StringGrid::cellDoubleClicked, this, guarded(this, [this, grid] {
        targetGrid = grid;
        packageBuyGridDblClick();
    }));
}

StringGrid* TMemberActivityForm::packageBuyGrid() const
{
    return ui->packageBuyGrid;
}
StringGrid* TMemberActivityForm::packageUseGrid() const
{
    return ui->packageUseGrid;
}
StringGrid* TMemberActivityForm::saleGrid() const
{
    return ui->saleGrid;
}
StringGrid* TMemberActivityForm::productSaleGrid() const
{
    return ui->productSaleGrid;
}
StringGrid* TMemberActivityForm::discountUseGrid() const
{
    return ui->discountUseGrid;
}
StringGrid* TMemberActivityForm::beautyUseGrid() const
{
    return ui->beautyUseGrid;
}

void TMemberActivityForm::loadMemberActivity(dbReference<Member> member)
{
    memberRef = member;
    const dbDateTime now = dbDateTime::current();
    recomputeHalfYearMark(member, now);
    {
        dbCursor<Member> members;
        const Member* shown = members.at(member);
        if (!shown)
            return;
        ui->id->setText(QString::fromUtf8(shown->id));
        ui->english->setText(QString::fromUtf8(shown->english));
        ui->chinese->setText(QString::fromUtf8(shown->chinese));
        ui->hkid->setText(QString::fromUtf8(shown->hkid));
        ui->remark->setPlainText(QString::fromUtf8(shown->remark));
        ui->mark->setText(formatMoney(shown->mark));
        ui->halfYearMark->setText(formatMoney(shown->halfYearMark));
        showHalfYearPanel(!shown->vip);
        showDate(ui->visitDate, shown->visitDate);
        showDate(ui->renewDate, renewalDueDate(shown->renewDate));
    }
    ReferredNames names;
    {
        // The uses of the newest purchase are listed once, here.
        const QSignalBlocker quiet(ui->packageBuyGrid);
        ui->packageBuyGrid->setDataRows(memberPackageBuyRows(member, names));
        if (ui->packageBuyGrid->rowCount() > 1) {
            ui->packageBuyGrid->selectRow(1);
            packageBuyGridSelectCell(1);
        }
    }
    ui->saleGrid->setDataRows(memberSaleRows(member, names));
    ui->productSaleGrid->setDataRows(memberProductSaleRows(member, names));
    ui->discountUseGrid->setDataRows(memberDiscountUseRows(member));
    ui->beautyUseGrid->setDataRows(memberBeautyUseRows(member));
    ui->markLeft->setText(formatMoney(pointsLeft(member)));
    mainDatabase.commit();
}

void TMemberActivityForm::packageBuyGridSelectCell(int row)
{
    if (row < 1 || row >= ui->packageBuyGrid->rowCount())
        return;
    const dbReference<PackageBuy> purchase(ui->packageBuyGrid->cells(0, row).toLongLong());
    ui->packageUseGrid->clearRows();
    listedPackageNumber = ui->packageBuyGrid->cells(2, row);
    ReferredNames names;
    ui->packageUseGrid->setDataRows(purchaseUseRows(purchase, names));
}

void TMemberActivityForm::packageBuyGridDblClick()
{
    StringGrid* grid = targetGrid;
    if (!grid)
        return;
    const int row = grid->selection().top;
    if (row < 1)
        return;
    const oid_t oid = grid->cells(0, row).toLongLong();
    auto viewPackageBuy = [this](dbReference<PackageBuy> ref) {
        viewRecord<TPackageBuyForm>(
            this, ref, [](TPackageBuyForm& f, const PackageBuy& p) { f.showPackageBuy(p); });
    };
    auto viewSale = [this](dbReference<Sale> ref) {
        viewRecord<TSaleForm>(this, ref, [](TSaleForm& f, const Sale& s) { f.showSale(s); });
    };
    auto viewProductSale = [this](dbReference<ProductSale> ref) {
        viewRecord<TProductSaleForm>(
            this, ref, [](TProductSaleForm& f, const ProductSale& s) { f.showProductSale(s); });
    };
    if (grid == ui->packageBuyGrid) {
        viewPackageBuy(dbReference<PackageBuy>(oid));
    } else if (grid == ui->packageUseGrid) {
        if (grid->cells(useKindColumn, row) == productSaleKind)
            viewProductSale(dbReference<ProductSale>(oid));
        else
            viewRecord<TPackageUseForm>(this, dbReference<PackageUse>(oid),
                [](TPackageUseForm& f, const PackageUse& u) { f.showPackageUse(u); });
    } else if (grid == ui->saleGrid) {
        viewSale(dbReference<Sale>(oid));
    } else if (grid == ui->productSaleGrid) {
        viewProductSale(dbReference<ProductSale>(oid));
    } else if (grid == ui->discountUseGrid) {
        const DiscountUseOrigin origin = discountUseOrigin(dbReference<DiscountUse>(oid));
        if (!origin.purchase.isNull())
            viewPackageBuy(origin.purchase);
        else if (!origin.sale.isNull())
            viewSale(origin.sale);
        else if (!origin.productSale.isNull())
            viewProductSale(origin.productSale);
    }
}

void TMemberActivityForm::productSaleGridMouseDown(StringGrid* grid)
{
    targetGrid = grid;
}

void TMemberActivityForm::helpActionExecute()
{
    openHelpPage(HelpPage::activity);
}

void TMemberActivityForm::cancelActionExecute()
{
    dbCursor<Member> members(dbCursorForUpdate);
    if (Member* member = members.at(memberRef)) {
        member->remark = texts.add(ui->remark->toPlainText().trimmed().toUtf8().constData());
        members.update();
    }
    done(mrCancel);
}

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
        ui->mark->setText(plainNumberText(member->mark));
        ui->halfYearMark->setText(plainNumberText(member->halfYearMark));
        showHalfYearPanel(!member->vip);
    }
}

void TMemberActivityForm::showHalfYearPanel(bool visible)
{
    // "VIP 會員" takes the place of the half-year points.
    ui->halfYearPanel->setVisible(visible);
    ui->Label1->setVisible(!visible);
}

void TMemberActivityForm::refreshPurchaseRow(int row, int firstColumn)
{
    dbCursor<PackageBuy> purchases;
    const PackageBuy* purchase
        = purchases.at(dbReference<PackageBuy>(ui->packageBuyGrid->cells(0, row).toLongLong()));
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

void TMemberActivityForm::onSelectedRow(StringGrid* grid, const std::function<void(StringGrid*, int)>& change)
{
    runAction(this, [&] {
        const int row = grid->selection().top;
        if (row >= 1)
            change(grid, row);
    });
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
    onSelectedRow(ui->beautyUseGrid, [this](StringGrid* grid, int row) {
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
    onSelectedRow(ui->beautyUseGrid, [this](StringGrid* grid, int row) {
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
    onSelectedRow(ui->packageBuyGrid, [this](StringGrid* grid, int row) {
        if (!hasRight(packageBuyRight) || !confirmBox(quoted("刪除購買套票編號", grid->cells(2, row)), this))
            return;
        const dbReference<PackageBuy> purchase(grid->cells(0, row).toLongLong());
        const oid_t discountUse = discountUseOf(purchase);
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
    onSelectedRow(ui->discountUseGrid, [this](StringGrid* grid, int row) {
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
    onSelectedRow(ui->packageUseGrid, [this](StringGrid* grid, int row) {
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
    onSelectedRow(ui->saleGrid, [this](StringGrid* grid, int row) {
        if (!confirmBox(quoted("刪除單次銷售", grid->cells(2, row)), this) || !hasRight(saleRight))
            return;
        const dbReference<Sale> sale(grid->cells(0, row).toLongLong());
        const oid_t discountUse = discountUseOf(sale);
        deleteSale(sale);
        showPointsAfterDelete();
        mainDatabase.commit();
        grid->removeRow(row);
        removeDiscountUseRow(discountUse);
    });
}

void TMemberActivityForm::deleteProductSaleButtonClick()
{
    onSelectedRow(ui->productSaleGrid, [this](StringGrid* grid, int row) {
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
        const QString memberLine
            = receiptMemberLine(ui->id->text(), ui->chinese->text(), ui->english->text());
        printReceiptsTold(
            1, [&](ReceiptBuilder& receipt) { draw(receipt, today, memberLine); }, this);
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
