#include "sales/TProductSaleForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/BuyerBoxes.h"
#include "members/Members.h"
#include "members/TMemberListForm.h"
#include "packages/DiscountUses.h"
#include "packages/Services.h"
#include "packages/TDiscountListForm.h"
#include "platform/StringGrid.h"
#include "sales/ProductSaleLines.h"
#include "sales/ProductSaleReceipt.h"
#include "sales/TProductSaleDiscountForm.h"
#include "staff/Employees.h"
#include "stock/TProductListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TProductSaleForm.h"

#include <QAction>

namespace {

constexpr int markRateHighest = 100;

} // namespace

TProductSaleForm::TProductSaleForm(TakingsMode mode, QWidget* owner)
    : TTakingsBaseForm(mode, owner)
    , ui(std::make_unique<Ui::TProductSaleForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    // Paid from a cash package, the package page hides the payment's boxes: the sale is then not
    // paid by a method (no focus on the amount received, no display, no drawer, no fee).
    setUpTakings(*ui,
        { .cancelButton = ui->cancelButton,
            .receivedLabel = ui->receiveLabel,
            .secondEmployee = Setup::Employee { ui->employeeId2, ui->employee2, ui->selectEmployee2Button },
            .employeeRole = RoleFilter::saleProduct,
            .helpPage = HelpPage::productSale,
            .dueRefusal = QStringLiteral("數值錯誤."),
            .receivedRefusal = QStringLiteral("數值錯誤.") });
    connect(
        ui->addItemButton, &QAbstractButton::clicked, this, guarded(this, [this] { addItemButtonClick(); }));
    connect(ui->selectProductButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectProductButtonClick(); }));
    connect(ui->discountButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { discountButtonClick(); }));
    connect(ui->selectUserButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectUserButtonClick(); }));
    connect(ui->user, &QComboBox::editTextChanged, this, guarded(this, [this] { userChange(); }));
    connect(ui->packageBuyGrid, &StringGrid::cellClicked, this,
        [this](int, int row) { runAction(this, [this, row] { packageBuyGridSelectCell(row); }); });
    connect(ui->grid, &StringGrid::cellDoubleClicked, this, guarded(this, [this] { gridDblClick(); }));
    connect(ui->deleteItem, &QAction::triggered, this, guarded(this, [this] { deleteItemClick(); }));
    ui->grid->addAction(ui->deleteItem);
    ui->grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    lines = std::make_unique<SaleLineGrid>(*ui->grid);
    setUpPackageGrid(*ui->packageBuyGrid);

    for (TALEdit* field : { ui->invoiceNo, ui->id })
        field->SetCharCase(ecUpperCase);
    for (TALEdit* field : { ui->id, ui->name, ui->discount })
        guardedOnEnter(this, field, [this] { idEnter(); });
    for (TALEdit* field :
        { ui->refNo, ui->change, ui->member, ui->memberName, ui->quantityLeft, ui->english, ui->chinese })
        guardedOnEnter(this, field, [this] { focusNextChild(); });
    guardedOnEnter(this, ui->price, [this] { ui->quantity->setFocus(); });
    guardedOnEnter(this, ui->quantity, [this] { addItemButtonClick(); });

    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
    ui->pages->setCurrentIndex(0);
}

TProductSaleForm::~TProductSaleForm() = default;

TTakingsBaseForm::Takings TProductSaleForm::takings(TakingsStep step)
{
    return { step == TakingsStep::save ? saveRefusal() : printRefusal(),
        receiptOf(receiptTexts(), drawProductSaleReceipt) };
}

void TProductSaleForm::prepareProductSale(dbReference<Member> member)
{
    memberRef = member;
    showBuyer(member, ui->member, ui->memberName, ui->vip);
    listCashPackages(member);
    storedSale = false;
    ui->invoiceNo->setText(QString::number(nextProductSaleInvoiceNo()));
}

void TProductSaleForm::listCashPackages(dbReference<Member> member)
{
    dbQuery query;
    query = "member=", member, "and minute=0 and priceLeft>0 and expireDate>=", dbDateTime::current(),
    "order by transDate desc";
    dbCursor<PackageBuy> packages;
    if (packages.select(query) > 0) {
        do
            appendPackageRow(*ui->packageBuyGrid, *packages.get(), packages.currentId(), packages->priceLeft);
        while (packages.gotoNext());
    }
    if (ui->packageBuyGrid->rowCount() < 2) {
        ui->pages->setTabVisible(1, false);
        return;
    }
    ui->packageBuyGrid->selectRow(1);
    ui->sharePanel->setVisible(ui->packageBuyGrid->cells(packageSharedColumn, 1) == QStringLiteral("是"));
}

void TProductSaleForm::showSharers(const PackageBuy& package)
{
    ui->sharePanel->setVisible(package.isShare);
    ui->user->clear();
    ui->user->clearEditText();
    for (const char* sharer : { package.shareUser1, package.shareUser2 })
        if (*sharer)
            ui->user->addItem(QString::fromUtf8(sharer));
    ui->user->setCurrentIndex(-1);
    ui->user->clearEditText();
}

void TProductSaleForm::showProductSale(const ProductSale& sale)
{
    memberRef = sale.member;
    showBuyer(sale.member, ui->member, ui->memberName, ui->vip);
    discountRef = discountOfUse(sale.discountUse);
    ui->discount->setText(nameOf(discountRef));

    ui->transDate->setDateTime(toDateTime(sale.transDate));
    ui->refNo->setText(QString::fromUtf8(sale.refNo));
    ui->markRate->setText(formatMoney(sale.markRate));
    ui->invoiceNo->setText(formatMoney(sale.invoiceNo));
    showAmount(ui->totalAmount, sale.price);
    ui->totalQuantity->setText(QString::number(sale.quantity));
    // Edited again, a sale stored without a method keeps none.
    showTakings({ .method = sale.payment,
        .received = sale.receive,
        .employee = sale.employee,
        .secondEmployee = sale.employee2 });

    dbCursor<PackageBuy> package;
    if (package.at(sale.packageBuy)) {
        // The balance before this sale, so that the receipt shows what it leaves.
        appendPackageRow(
            *ui->packageBuyGrid, *package.get(), sale.packageBuy, package->priceLeft + sale.price);
        ui->packageBuyGrid->selectRow(1);
        showSharers(*package.get());
        ui->pages->setCurrentIndex(1);
        dbCursor<Member> user;
        if (user.at(sale.user)) {
            ui->user->setEditText(QString::fromUtf8(user->id));
            ui->english->setText(QString::fromUtf8(user->english));
            ui->chinese->setText(QString::fromUtf8(user->chinese));
        }
    } else {
        ui->pages->setTabVisible(1, false);
    }

    dbCursor<ProductSaleItem> item;
    dbCursor<Product> product;
    for (dbReference<ProductSaleItem> line : sale.items) {
        if (!item.at(line))
            continue;
        const Product* sold = product.at(item->product);
        lines->appendStored({ .ref = item->product,
                                .id = sold ? QString::fromUtf8(sold->id) : QString(),
                                .name = sold ? QString::fromUtf8(sold->name) : QString(),
                                .listPrice = sold ? sold->salePrice : 0 },
            item->price, item->quantity);
    }
    storedSale = true;
}

void TProductSaleForm::readProductSale(ProductSale& sale)
{
    sale.member = memberRef;
    sale.transDate = toDbDateTime(ui->transDate->dateTime());
    sale.refNo = buffer.add(ui->refNo->text().toUtf8().constData());
    sale.price = checkedPaidAmountIn(ui->totalAmount);
    sale.quantity = int4(checkedInteger(ui->totalQuantity->text(), 0, int4Highest));
    sale.receive = checkedPaidAmountIn(ui->receive);
    sale.markRate = int1(checkedInteger(ui->markRate->text(), 0, markRateHighest));
    sale.invoiceNo = int4(checkedInteger(ui->invoiceNo->text(), 0, int4Highest));
    sale.discountUse = replacedDiscountUse(sale.discountUse, memberRef, discountRef, sale.transDate);
    const TakingsRead paid = readTakings(sale.price);
    sale.payment = paid.method;
    sale.paymentCost = paid.paymentCost;
    sale.employee = paid.employee;
    sale.employee2 = paid.secondEmployee;

    sale.packageBuy = {};
    sale.user = {};
    if (!packagePageActive())
        return;
    const int row = selectedPackageRow();
    if (row >= 1)
        sale.packageBuy = dbReference<PackageBuy>(ui->packageBuyGrid->cells(packageColumn, row).toLongLong());
    const QString user = ui->user->currentText().toUpper();
    if (user.isEmpty())
        return;
    dbQuery query;
    query = "id=", user;
    dbCursor<Member> member;
    if (member.select(query) > 0)
        sale.user = member.currentId();
}

QList<ProductSaleLine> TProductSaleForm::saleLines() const
{
    return lines->lines();
}

double TProductSaleForm::tierPrice(const Product& product) const
{
    return ::tierPrice(product, !ui->vip->isHidden(), isMember);
}

void TProductSaleForm::showProduct()
{
    dbCursor<Product> product;
    if (!product.at(productRef))
        return;
    ui->id->setText(QString::fromUtf8(product->id));
    ui->name->setText(QString::fromUtf8(product->name));
    ui->price->setText(amountBoxText(tierPrice(*product.get())));
    ui->quantityLeft->setText(QString::number(product->quantity));
    ui->quantity->setFocus();
}

void TProductSaleForm::selectProductButtonClick()
{
    TProductListForm picker(this);
    picker.grid->setColWidth(TProductListForm::averageCostColumn, 0);
    picker.grid->setColWidth(TProductListForm::amountColumn, 0);
    picker.grid->setColumnsSizable(false);
    picker.actionPanel->hide();
    if (picker.exec() != mrOk)
        return;
    productRef = dbReference<Product>(picker.chosenId());
    showProduct();
}

void TProductSaleForm::idEnter()
{
    const QString id = ui->id->text().trimmed();
    if (id.isEmpty()) {
        if (packagePageActive())
            ui->packageBuyGrid->setFocus();
        else
            refreshPayment();
        return;
    }
    dbQuery query;
    query = "id=", ui->id->text();
    dbCursor<Product> product;
    if (product.select(query) == 0) {
        refuseBox(ui->id, QStringLiteral("找不到貨品編號."));
        return;
    }
    productRef = product.currentId();
    showProduct();
    addItemButtonClick();
}

void TProductSaleForm::addItemButtonClick()
{
    dbCursor<Product> product;
    if (!product.at(productRef)) {
        infoBox(QStringLiteral("請先選擇貨品."), this);
        return;
    }
    const std::optional<int64_t> quantity = typedInteger(ui->quantity->text(), int4Lowest, int4Highest);
    if (!quantity) {
        refuseBox(ui->quantity, QStringLiteral("數值錯誤."));
        return;
    }
    // A quantity below 1 adds nothing, silently.
    if (*quantity < 1) {
        ui->quantity->selectAll();
        ui->quantity->setFocus();
        return;
    }
    const std::optional<double> price = typedPaidAmount(ui->price->text());
    if (!price) {
        refuseBox(ui->price, QStringLiteral("數值錯誤."));
        return;
    }
    if (*quantity > largestLineQuantity) {
        refuseBox(ui->quantity, QStringLiteral("數量不能多個127."));
        return;
    }
    const std::optional<int64_t> stock = typedInteger(ui->quantityLeft->text(), int4Lowest, int4Highest);
    if (!stock) {
        refuseBox(ui->quantityLeft, QStringLiteral("數值錯誤."));
        return;
    }
    // Each line is checked against the stock alone, not less the lines already in the window.
    if (*stock < *quantity) {
        refuseBox(ui->quantity, QStringLiteral("數量不足."));
        return;
    }
    // The sale's total stays within the money bound: fewer units fit.
    if (!amountWithin(*quantity * *price, lines->roomFor())) {
        refuseBox(ui->quantity, QStringLiteral("數值錯誤."));
        return;
    }
    lines->append({ .ref = productRef,
                      .id = ui->id->text(),
                      .name = ui->name->text(),
                      .listPrice = product->salePrice },
        *price, int(*quantity));
    sumLines();
    ui->quantity->setText(QStringLiteral("1"));
    ui->id->clear();
    productRef = {};
    ui->id->setFocus();
}

void TProductSaleForm::sumLines()
{
    // The total of lines that hold stored figures holds their sum; else it is what it shows.
    const LineTotals totals = lines->totals();
    if (lines->holdsStoredFigures())
        showAmount(ui->totalAmount, totals.amount);
    else
        showWorkedOutAmount(ui->totalAmount, totals.amount);
    ui->totalQuantity->setText(QString::number(totals.quantity));
    refreshPayment();
}

void TProductSaleForm::deleteItemClick()
{
    StringGrid* grid = ui->grid;
    const int row = grid->selection().top;
    if (row < 1 || row >= grid->rowCount())
        return;
    if (!confirmBox(
            QStringLiteral("刪除 '") + grid->cells(saleLineNameColumn, row) + QStringLiteral("' 嗎?"), this))
        return;
    lines->remove(row);
    sumLines();
}

void TProductSaleForm::gridDblClick()
{
    StringGrid* grid = ui->grid;
    const int row = grid->selection().top;
    if (row < 1 || row >= grid->rowCount())
        return;
    TProductSaleDiscountForm dialog(this);
    dialog.showLine(grid->cells(saleLineNameColumn, row), grid->cells(saleLineQuantityColumn, row),
        grid->cells(saleLineListPriceColumn, row), grid->cells(saleLineUnitPriceColumn, row),
        grid->cells(saleLineAmountColumn, row), lines->roomFor(row));
    if (dialog.exec() != mrOk)
        return;
    lines->change(row, dialog.discountPrice(), dialog.quantity());
    sumLines();
}

void TProductSaleForm::discountButtonClick()
{
    if (ui->totalAmount->text() == QStringLiteral("0"))
        return;
    auto priceOf = [this](const Product& product) { return tierPrice(product); };
    const DiscountPick pick = pickDiscountFor(this, memberRef, true);
    // Lines whose total would pass the money bound are refused by the total's message.
    auto refusePastTheBound = [this] { refuseBox(ui->totalAmount, QStringLiteral("數值錯誤.")); };
    if (pick.cancelled) {
        if (!lines->price(priceOf)) {
            refusePastTheBound();
            return;
        }
        ui->discount->clear();
        discountRef = {};
        sumLines();
        return;
    }
    dbCursor<Discount> discount;
    if (!discount.at(pick.discount))
        return;
    switch (lines->spread(*discount.get(), priceOf)) {
    case SaleLineGrid::Spread::nothingToSpreadOver:
        return;
    case SaleLineGrid::Spread::pastTheBound:
        refusePastTheBound();
        return;
    case SaleLineGrid::Spread::done:
        break;
    }
    sumLines();
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = pick.discount;
}

bool TProductSaleForm::packagePageActive() const
{
    return ui->pages->currentIndex() == 1;
}

int TProductSaleForm::selectedPackageRow() const
{
    const int row = ui->packageBuyGrid->selection().top;
    return row >= 1 && row < ui->packageBuyGrid->rowCount() ? row : 0;
}

void TProductSaleForm::packageBuyGridSelectCell(int row)
{
    if (row < 1 || storedSale)
        return;
    dbCursor<PackageBuy> package;
    if (package.at(dbReference<PackageBuy>(ui->packageBuyGrid->cells(packageColumn, row).toLongLong())))
        showSharers(*package.get());
}

void TProductSaleForm::selectUserButtonClick()
{
    dbCursor<Member> member;
    if (!member.at(pickMember(this)))
        return;
    ui->user->setEditText(QString::fromUtf8(member->id));
    ui->english->setText(QString::fromUtf8(member->english));
    ui->chinese->setText(QString::fromUtf8(member->chinese));
}

void TProductSaleForm::userChange()
{
    const QString user = ui->user->currentText();
    if (user.isEmpty())
        return;
    dbQuery query;
    query = "id=", user;
    dbCursor<Member> member;
    if (member.select(query) == 0)
        return;
    ui->english->setText(QString::fromUtf8(member->english));
    ui->chinese->setText(QString::fromUtf8(member->chinese));
}

std::optional<TProductSaleForm::Refusal> TProductSaleForm::totalsRefusal() const
{
    if (!typedInteger(ui->markRate->text(), 0, markRateHighest))
        return Refusal { QStringLiteral("所得值分倍率錯誤."), ui->markRate };
    // The totals are stored as shown: they must be numbers before anything prints.
    if (!paidAmountIn(ui->totalAmount))
        return Refusal { QStringLiteral("數值錯誤."), ui->totalAmount };
    if (!typedInteger(ui->totalQuantity->text(), 0, int4Highest))
        return Refusal { QStringLiteral("數值錯誤."), ui->totalQuantity };
    return std::nullopt;
}

std::optional<TProductSaleForm::Refusal> TProductSaleForm::invoiceNoRefusal() const
{
    if (!typedInteger(ui->invoiceNo->text(), 0, int4Highest))
        return Refusal { QStringLiteral("發票編號錯誤."), ui->invoiceNo };
    return std::nullopt;
}

std::optional<TProductSaleForm::Refusal> TProductSaleForm::saveRefusal()
{
    if (ui->grid->rowCount() < 2)
        return Refusal { QStringLiteral("請選擇貨品."), ui->id };
    if (std::optional<Refusal> refusal = totalsRefusal())
        return refusal;
    const double due = *paidAmountIn(ui->totalAmount);
    if (packagePageActive()) {
        const int row = selectedPackageRow();
        const std::optional<double> balance
            = row >= 1 ? typedAmount(ui->packageBuyGrid->cells(packageBalanceColumn, row)) : std::nullopt;
        if (!balance || due > *balance)
            return Refusal { QStringLiteral("現金套票金額不足."), ui->totalAmount };
    } else if (!changeAgrees()) {
        return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    }
    const QString user = ui->user->currentText().toUpper();
    if (!user.isEmpty())
        ui->user->setEditText(user);
    if (const QString unknown = unknownMemberRefusal(user); !unknown.isEmpty())
        return Refusal { unknown, ui->user->lineEdit() };
    // Checked here so that the save passes no sale the booking could not store.
    return invoiceNoRefusal();
}

std::optional<TProductSaleForm::Refusal> TProductSaleForm::printRefusal() const
{
    // A receipt shows only numbers the save would take.
    if (std::optional<Refusal> refusal = totalsRefusal())
        return refusal;
    if (!packagePageActive() && !paidAmountIn(ui->receive))
        return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    return invoiceNoRefusal();
}

ProductSaleReceipt TProductSaleForm::receiptTexts() const
{
    ProductSaleReceipt texts { .transDate = ui->transDate->dateTime(),
        .invoiceNo = ui->invoiceNo->text(),
        .memberName = ui->memberName->text(),
        .items = receiptItemsOf(*ui->grid),
        .totalAmount = ui->totalAmount->text(),
        .fromPackage = packagePageActive(),
        .balance = {},
        .payment = ui->payment->currentText(),
        .receive = ui->receive->text(),
        .change = ui->change->text(),
        .employee = ui->employee->text() };
    if (texts.fromPackage) {
        const int row = selectedPackageRow();
        const double balance
            = row >= 1 ? parseRealText(ui->packageBuyGrid->cells(packageBalanceColumn, row)) : 0;
        texts.balance = formatNumberGrouped(balance - paidAmountIn(ui->totalAmount).value_or(0), false);
    }
    return texts;
}
