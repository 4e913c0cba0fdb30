#include "members/TMemberActivityForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "members/MemberActivity.h"
#include "members/PointsRule.h"
#include "members/Renewal.h"
#include "packages/TPackageBuyForm.h"
#include "packages/TPackageUseForm.h"
#include "platform/StringGrid.h"
#include "sales/TProductSaleForm.h"
#include "sales/TSaleForm.h"
#include "ui/ActionGuard.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TMemberActivityForm.h"

#include <QMenu>
#include <QSignalBlocker>

namespace {

QString dateText(dbDateTime date)
{
    return QString::fromUtf8(toDateText(date));
}

void showDate(TDatePicker* picker, dbDateTime date)
{
    picker->setDateTime(date.isValid() ? toDateTime(date) : picker->minimumDateTime());
}

// Appends a row of texts, column 0 first.
void appendRow(StringGrid* grid, const QStringList& texts)
{
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    for (int col = 0; col < texts.size(); ++col)
        grid->setCell(col, row, texts[col]);
}

// Walks the member's records of one kind, newest first.
template <class T, class Visit> void forEachOfMember(dbReference<Member> member, Visit visit)
{
    dbCursor<T> cursor;
    dbQuery query;
    query = "member=", member, "order by transDate desc";
    if (cursor.select(query) > 0) {
        do
            visit(*cursor.get(), QString::number(cursor.currentOid()));
        while (cursor.gotoNext());
    }
}

// Shows a stored record read-only in its own window: nothing is saved or printed by itself.
template <class Form, class T, class Show> void viewRecord(QWidget* owner, dbReference<T> ref, Show show)
{
    dbCursor<T> cursor;
    const T* record = cursor.at(ref);
    if (!record)
        return;
    Form form(owner);
    form.printButton()->hide();
    form.autoPrintCount = 0;
    show(form, *record);
    form.saveButton()->hide();
    form.exec();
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
    for (TALEdit* field : { ui->id, ui->english, ui->chinese, ui->hkid })
        field->setOnKeyPress([this](QChar& key) { idKeyPress(key); });

    popupMenu = new QMenu(this);
    popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    deleteAction = popupMenu->addAction(QStringLiteral("刪除記錄"));
    deleteAction->setObjectName(QStringLiteral("deleteItem"));
    printAction = popupMenu->addAction(QStringLiteral("列印資料"));
    printAction->setObjectName(QStringLiteral("printButton"));
    connect(deleteAction, &QAction::triggered, this, &TMemberActivityForm::deleteItemClick);
    connect(printAction, &QAction::triggered, this, guarded(this, [this] { printButtonClick(); }));

    setUpGrid(ui->packageBuyGrid,
        { { "日期", 75 }, { "套票編號", 80 }, { "服務", 80 }, { "套票類型", 180 }, { "共用", 40 }, { "分鐘", 60 },
            { "金額", 60 }, { "所剩分鐘", 60 }, { "所剩金額", 60 } });
    setUpGrid(ui->packageUseGrid,
        { { "日期", 75 }, { "使用類別", 80 }, { "消費類型", 200 }, { "員工", 90 }, { "享用者", 100 },
            { "分鐘/次/量", 80 }, { "金額", 70 }, { "TIME", 0 } });
    setUpGrid(ui->saleGrid,
        { { "日期", 75 }, { "發票編號", 70 }, { "消費類型", 200 }, { "優惠", 160 }, { "員工", 100 }, { "分鐘/次", 50 },
            { "金額", 50 } });
    setUpGrid(ui->productSaleGrid, { { "日期", 75 }, { "銷售編號", 80 }, { "員工", 120 }, { "優惠", 300 }, { "金額", 100 } });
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

StringGrid* TMemberActivityForm::packageBuyGrid() const { return ui->packageBuyGrid; }
StringGrid* TMemberActivityForm::packageUseGrid() const { return ui->packageUseGrid; }
StringGrid* TMemberActivityForm::saleGrid() const { return ui->saleGrid; }
StringGrid* TMemberActivityForm::productSaleGrid() const { return ui->productSaleGrid; }
StringGrid* TMemberActivityForm::discountUseGrid() const { return ui->discountUseGrid; }
StringGrid* TMemberActivityForm::beautyUseGrid() const { return ui->beautyUseGrid; }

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
        ui->halfYearPanel->setVisible(!shown->vip);
        showDate(ui->visitDate, shown->visitDate);
        showDate(ui->renewDate, renewalDueDate(shown->renewDate));
    }
    listPackageBuys();
    listSales();
    listProductSales();
    listDiscountUses();
    listBeautyUses();
    ui->markLeft->setText(formatMoney(pointsLeft(member)));
    mainDatabase.commit();
}

void TMemberActivityForm::listPackageBuys()
{
    ActivityNames names;
    // Rows come in before their texts: the uses are listed once the grid is full.
    const QSignalBlocker quiet(ui->packageBuyGrid);
    forEachOfMember<PackageBuy>(memberRef, [&](const PackageBuy& p, const QString& oid) {
        appendRow(ui->packageBuyGrid,
            { oid, dateText(p.transDate), QString::fromUtf8(p.id), names.serviceCategory(p.service),
                QString::fromUtf8(p.description), p.isShare ? QStringLiteral("是") : QStringLiteral("否"),
                QString::number(p.minute), formatMoney(p.price), QString::number(p.minuteLeft),
                formatMoney(p.priceLeft) });
    });
    if (ui->packageBuyGrid->rowCount() > 1) {
        ui->packageBuyGrid->selectRow(1);
        packageBuyGridSelectCell(1);
    }
}

void TMemberActivityForm::listSales()
{
    ActivityNames names;
    forEachOfMember<Sale>(memberRef, [&](const Sale& s, const QString& oid) {
        appendRow(ui->saleGrid,
            { oid, dateText(s.transDate), QString::number(s.invoiceNo), QString::fromUtf8(s.description),
                names.discountOfUse(s.discountUse), names.employee(s.employee), QString::number(s.minute),
                formatMoney(s.price) });
    });
}

void TMemberActivityForm::listProductSales()
{
    ActivityNames names;
    forEachOfMember<ProductSale>(memberRef, [&](const ProductSale& s, const QString& oid) {
        appendRow(ui->productSaleGrid,
            { oid, dateText(s.transDate), QString::number(s.invoiceNo), names.employee(s.employee),
                names.discountOfUse(s.discountUse), formatMoney(s.price) });
    });
}

void TMemberActivityForm::listDiscountUses()
{
    forEachOfMember<DiscountUse>(memberRef, [&](const DiscountUse& u, const QString& oid) {
        dbCursor<Discount> discount;
        const Discount* used = discount.at(u.discount);
        appendRow(ui->discountUseGrid,
            { oid, dateText(u.transDate), QString::fromUtf8(used ? used->name : u.description),
                discountUseSource(dbReference<DiscountUse>(oid.toLongLong())) });
    });
}

void TMemberActivityForm::listBeautyUses()
{
    forEachOfMember<BeautyUse>(memberRef, [&](const BeautyUse& u, const QString& oid) {
        dbCursor<Beauty> beauty;
        const Beauty* good = beauty.at(u.beauty);
        appendRow(ui->beautyUseGrid,
            { oid, dateText(u.transDate), good ? QString::fromUtf8(good->name) : QString(),
                u.complete ? QStringLiteral("是") : QStringLiteral("否") });
    });
}

void TMemberActivityForm::packageBuyGridSelectCell(int row)
{
    if (row < 1 || row >= ui->packageBuyGrid->rowCount())
        return;
    const dbReference<PackageBuy> purchase(ui->packageBuyGrid->cells(0, row).toLongLong());
    ui->packageUseGrid->clearRows();
    listedPackageNumber = ui->packageBuyGrid->cells(2, row);
    ActivityNames names;
    for (const QStringList& texts : purchaseUseRows(purchase, names))
        appendRow(ui->packageUseGrid, texts);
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
        if (grid->cells(useKindColumn, row) == productSaleKind) {
            viewProductSale(dbReference<ProductSale>(oid));
        } else {
            dbCursor<PackageUse> uses;
            if (const PackageUse* use = uses.at(dbReference<PackageUse>(oid))) {
                TPackageUseForm form(this);
                form.showPackageUse(*use);
                form.saveButton()->hide();
                form.exec();
            }
        }
    } else if (grid == ui->saleGrid) {
        viewSale(dbReference<Sale>(oid));
    } else if (grid == ui->productSaleGrid) {
        viewProductSale(dbReference<ProductSale>(oid));
    } else if (grid == ui->discountUseGrid) {
        dbQuery madeWith;
        madeWith = "discountUse=", dbReference<DiscountUse>(oid), "order by _oid";
        dbCursor<PackageBuy> purchases;
        dbCursor<Sale> sales;
        dbCursor<ProductSale> productSales;
        if (purchases.select(madeWith) > 0)
            viewPackageBuy(purchases.currentId());
        else if (sales.select(madeWith) > 0)
            viewSale(sales.currentId());
        else if (productSales.select(madeWith) > 0)
            viewProductSale(productSales.currentId());
    }
}

void TMemberActivityForm::productSaleGridMouseDown(StringGrid* grid)
{
    targetGrid = grid;
}

void TMemberActivityForm::idKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    focusNextChild();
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
