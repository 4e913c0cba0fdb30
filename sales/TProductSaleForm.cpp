#include "sales/TProductSaleForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "devices/PosDevices.h"
#include "members/TMemberListForm.h"
#include "packages/DiscountUses.h"
#include "packages/TDiscountListForm.h"
#include "platform/StringGrid.h"
#include "sales/ProductSaleReceipt.h"
#include "sales/ReceiptLayout.h"
#include "sales/TProductSaleDiscountForm.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "stock/TProductListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TNumPadForm.h"
#include "ui/WindowPlacement.h"
#include "ui_TProductSaleForm.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <algorithm>

namespace {

// Columns of the line grid and of the cash-package grid.
enum LineColumn {
    productColumn = 0,
    idColumn,
    nameColumn,
    listPriceColumn,
    unitPriceColumn,
    quantityColumn,
    amountColumn
};
enum PackageColumn { packageColumn = 0, packageDateColumn, packageIdColumn, sharedColumn, balanceColumn };

// A line holds 1 to this many units.
constexpr int largestLineQuantity = 127;

const char* const lineHeaders[] = { "ID", "貨品編號", "貨品名稱", "原價", "單價", "數量", "總金額" };
const int lineWidths[] = { 1, 150, 220, 80, 80, 80, 100 };
const char* const packageHeaders[] = { "ID", "日期", "套票編號", "共用", "剩金額" };
const int packageWidths[] = { 1, 75, 80, 40, 70 };

// The whole number of the text within [lowest, highest]; raises ConversionError for any other text.
int wholeIn(const QString& text, int lowest, int highest)
{
    const std::optional<int64_t> value = typedInteger(text, lowest, highest);
    if (!value)
        throw ConversionError(text);
    return int(*value);
}

// The amount of money of the text; raises ConversionError for any other text.
double amountIn(const QString& text)
{
    const std::optional<double> value = typedAmount(text);
    if (!value)
        throw ConversionError(text);
    return *value;
}

constexpr int markRateHighest = 100;

template <std::size_t N>
void setUpGrid(StringGrid* grid, const char* const (&headers)[N], const int (&widths)[N])
{
    grid->setColCount(int(N));
    grid->setRowCount(1);
    for (int col = 0; col < int(N); ++col) {
        grid->setCell(col, 0, QString::fromUtf8(headers[col]));
        grid->setColWidth(col, widths[col]);
    }
}

} // namespace

TProductSaleForm::TProductSaleForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TProductSaleForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, guarded(this, [this] { saveActionExecute(); }));
    connect(ui->cancelAction, &QAction::triggered, this, &TProductSaleForm::cancelActionExecute);
    connect(ui->printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(ui->helpAction, &QAction::triggered, this, &TProductSaleForm::helpActionExecute);
    connect(
        ui->addItemButton, &QAbstractButton::clicked, this, guarded(this, [this] { addItemButtonClick(); }));
    connect(ui->selectProductButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectProductButtonClick(); }));
    connect(ui->discountButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { discountButtonClick(); }));
    connect(ui->selectEmployeeButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectEmployeeButtonClick(); }));
    connect(ui->selectEmployee2Button, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectEmployee2ButtonClick(); }));
    connect(ui->selectUserButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectUserButtonClick(); }));
    connect(ui->receiveLabel, &TLabel3D::clicked, this, guarded(this, [this] { receiveLabelClick(); }));
    connect(ui->payment, &QComboBox::activated, this, guarded(this, [this] { paymentChange(); }));
    connect(ui->user, &QComboBox::editTextChanged, this, guarded(this, [this] { userChange(); }));
    connect(ui->packageBuyGrid, &StringGrid::cellClicked, this,
        [this](int, int row) { runAction(this, [this, row] { packageBuyGridSelectCell(row); }); });
    connect(ui->grid, &StringGrid::cellDoubleClicked, this, guarded(this, [this] { gridDblClick(); }));
    connect(ui->deleteItem, &QAction::triggered, this, guarded(this, [this] { deleteItemClick(); }));
    ui->grid->addAction(ui->deleteItem);
    ui->grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->payment->installEventFilter(this);

    setUpGrid(ui->grid, lineHeaders, lineWidths);
    ui->grid->setColumnsSizable(true);
    for (int col = listPriceColumn; col <= amountColumn; ++col)
        ui->grid->setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    setUpGrid(ui->packageBuyGrid, packageHeaders, packageWidths);

    for (TALEdit* field : { ui->invoiceNo, ui->id })
        field->SetCharCase(ecUpperCase);
    for (TALEdit* field : { ui->id, ui->name, ui->discount })
        guardedOnEnter(this, field, [this] { idEnter(); });
    for (TALEdit* field :
        { ui->refNo, ui->change, ui->member, ui->memberName, ui->quantityLeft, ui->english, ui->chinese })
        guardedOnEnter(this, field, [this] { focusNextChild(); });
    guardedOnEnter(this, ui->price, [this] { ui->quantity->setFocus(); });
    guardedOnEnter(this, ui->quantity, [this] { addItemButtonClick(); });
    guardedOnEnter(this, ui->receive, [this] { receiveEnter(); });
    guardedOnEnter(this, ui->employeeId, [this] { employeeIdEnter(firstEmployee()); });
    guardedOnEnter(this, ui->employeeId2, [this] { employeeIdEnter(secondEmployee()); });

    payments = paymentMethods();
    for (const PaymentChoice& choice : payments)
        ui->payment->addItem(choice.method);
    ui->payment->setCurrentIndex(payments.isEmpty() ? -1 : 0);
    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
    ui->pages->setCurrentIndex(0);
    autoPrintCount = storedAutoPrintCount();
}

TProductSaleForm::~TProductSaleForm() = default;

TXiButton* TProductSaleForm::saveButton() const
{
    return ui->saveButton;
}
TXiButton* TProductSaleForm::printButton() const
{
    return ui->printButton;
}

bool TProductSaleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->payment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runAction(this, [this] { paymentChange(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TProductSaleForm::prepareProductSale(dbReference<Member> member)
{
    memberRef = member;
    dbCursor<Member> record;
    if (const Member* shown = record.at(member)) {
        ui->member->setText(QString::fromUtf8(shown->id));
        ui->memberName->setText(QString::fromUtf8(shown->chinese));
        ui->vip->setVisible(shown->vip);
    }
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
            addPackageRow(*packages.get(), packages.currentId(), packages->priceLeft);
        while (packages.gotoNext());
    }
    if (ui->packageBuyGrid->rowCount() < 2) {
        ui->pages->setTabVisible(1, false);
        return;
    }
    ui->packageBuyGrid->selectRow(1);
    ui->sharePanel->setVisible(ui->packageBuyGrid->cells(sharedColumn, 1) == QStringLiteral("是"));
}

void TProductSaleForm::addPackageRow(const PackageBuy& package, dbReference<PackageBuy> ref, double balance)
{
    StringGrid* grid = ui->packageBuyGrid;
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    grid->setCell(packageColumn, row, QString::number(ref.getOid()));
    grid->setCell(packageDateColumn, row, QString::fromUtf8(toDateText(package.transDate)));
    grid->setCell(packageIdColumn, row, QString::fromUtf8(package.id));
    grid->setCell(sharedColumn, row, package.isShare ? QStringLiteral("是") : QStringLiteral("否"));
    grid->setCell(balanceColumn, row, formatMoney(balance));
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
    clearEmployee(firstEmployee());
    clearEmployee(secondEmployee());
    showEmployee(firstEmployee(), sale.employee);
    showEmployee(secondEmployee(), sale.employee2);

    memberRef = sale.member;
    dbCursor<Member> member;
    if (const Member* shown = member.at(sale.member)) {
        ui->member->setText(QString::fromUtf8(shown->id));
        ui->memberName->setText(QString::fromUtf8(shown->chinese));
        ui->vip->setVisible(shown->vip);
    } else {
        ui->member->setText(QStringLiteral("非會員"));
        ui->memberName->clear();
    }

    dbCursor<DiscountUse> use;
    if (use.at(sale.discountUse)) {
        discountRef = use->discount;
        dbCursor<Discount> discount;
        if (discount.at(discountRef))
            ui->discount->setText(QString::fromUtf8(discount->name));
    }

    ui->transDate->setDateTime(toDateTime(sale.transDate));
    ui->refNo->setText(QString::fromUtf8(sale.refNo));
    ui->markRate->setText(formatMoney(sale.markRate));
    ui->invoiceNo->setText(formatMoney(sale.invoiceNo));
    ui->totalAmount->setText(formatDecimals(sale.price));
    ui->totalQuantity->setText(QString::number(sale.quantity));

    const auto method = std::find_if(payments.cbegin(), payments.cend(),
        [&sale](const PaymentChoice& choice) { return choice.ref == sale.payment; });
    if (method != payments.cend()) {
        ui->payment->setCurrentIndex(int(method - payments.cbegin()));
        ui->receive->setText(formatDecimals(sale.receive));
        ui->change->setText(formatDecimals(sale.receive - sale.price));
    } else {
        // Edited again, a sale stored without a method keeps none.
        ui->payment->setCurrentIndex(-1);
    }

    dbCursor<PackageBuy> package;
    if (package.at(sale.packageBuy)) {
        // The balance before this sale, so that the receipt shows what it leaves.
        addPackageRow(*package.get(), sale.packageBuy, package->priceLeft + sale.price);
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
        appendLine(item->product, sold ? QString::fromUtf8(sold->id) : QString(),
            sold ? QString::fromUtf8(sold->name) : QString(), sold ? sold->salePrice : 0, item->price,
            item->quantity);
    }
    storedSale = true;
}

void TProductSaleForm::readProductSale(ProductSale& sale)
{
    sale.employee = employeeRef;
    sale.employee2 = employee2Ref;
    sale.member = memberRef;
    sale.transDate = toDbDateTime(ui->transDate->dateTime());
    sale.refNo = buffer.add(ui->refNo->text().toUtf8().constData());
    sale.price = amountIn(ui->totalAmount->text());
    sale.quantity = wholeIn(ui->totalQuantity->text(), 0, int4Highest);
    sale.receive = amountIn(ui->receive->text());
    sale.markRate = int1(wholeIn(ui->markRate->text(), 0, markRateHighest));
    sale.invoiceNo = wholeIn(ui->invoiceNo->text(), 0, int4Highest);
    sale.discountUse = replacedDiscountUse(sale.discountUse, memberRef, discountRef, sale.transDate);

    const int method = ui->payment->currentIndex();
    if (packagePageActive() || method < 0 || method >= payments.size()) {
        sale.payment = {};
        sale.paymentCost = 0;
    } else {
        sale.payment = payments[method].ref;
        sale.paymentCost = paymentCost(sale.payment, sale.price);
    }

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
    QList<ProductSaleLine> lines;
    const StringGrid* grid = ui->grid;
    for (int row = 1; row < grid->rowCount(); ++row)
        lines.append({ dbReference<Product>(grid->cells(productColumn, row).toLongLong()),
            wholeIn(grid->cells(quantityColumn, row), 1, largestLineQuantity),
            amountIn(grid->cells(unitPriceColumn, row)) });
    return lines;
}

QStringList TProductSaleForm::listTexts() const
{
    return { QString::fromUtf8(toDateText(toDbDateTime(ui->transDate->dateTime()))), ui->invoiceNo->text(),
        ui->totalQuantity->text(), ui->totalAmount->text() };
}

double TProductSaleForm::tierPrice(const Product& product) const
{
    if (!ui->vip->isHidden() && product.packagePrice > 0)
        return product.packagePrice;
    if (isMember && product.memberPrice > 0)
        return product.memberPrice;
    return product.salePrice;
}

void TProductSaleForm::showProduct()
{
    dbCursor<Product> product;
    if (!product.at(productRef))
        return;
    ui->id->setText(QString::fromUtf8(product->id));
    ui->name->setText(QString::fromUtf8(product->name));
    ui->price->setText(formatDecimals(tierPrice(*product.get())));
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
            paymentChange();
        return;
    }
    dbQuery query;
    query = "id=", ui->id->text();
    dbCursor<Product> product;
    if (product.select(query) == 0) {
        refuse(QStringLiteral("找不到貨品編號."), ui->id);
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
        refuse(QStringLiteral("數值錯誤."), ui->quantity);
        return;
    }
    // A quantity below 1 adds nothing, silently.
    if (*quantity < 1) {
        ui->quantity->selectAll();
        ui->quantity->setFocus();
        return;
    }
    const std::optional<double> price = typedAmount(ui->price->text());
    if (!price) {
        refuse(QStringLiteral("數值錯誤."), ui->price);
        return;
    }
    if (*quantity > largestLineQuantity) {
        refuse(QStringLiteral("數量不能多個127."), ui->quantity);
        return;
    }
    const std::optional<int64_t> stock = typedInteger(ui->quantityLeft->text(), int4Lowest, int4Highest);
    if (!stock) {
        refuse(QStringLiteral("數值錯誤."), ui->quantityLeft);
        return;
    }
    // Each line is checked against the stock alone, not less the lines already in the window.
    if (*stock < *quantity) {
        refuse(QStringLiteral("數量不足."), ui->quantity);
        return;
    }
    appendLine(productRef, ui->id->text(), ui->name->text(), product->salePrice, *price, int(*quantity));
    sumLines();
    ui->quantity->setText(QStringLiteral("1"));
    ui->id->clear();
    productRef = {};
    paymentChange();
    ui->id->setFocus();
}

void TProductSaleForm::appendLine(dbReference<Product> product, const QString& id, const QString& name,
    double listPrice, double unitPrice, int quantity)
{
    StringGrid* grid = ui->grid;
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    grid->setCell(productColumn, row, QString::number(product.getOid()));
    grid->setCell(idColumn, row, id);
    grid->setCell(nameColumn, row, name);
    grid->setCell(listPriceColumn, row, formatDecimals(listPrice));
    grid->setCell(unitPriceColumn, row, formatDecimals(unitPrice));
    grid->setCell(quantityColumn, row, QString::number(quantity));
    grid->setCell(amountColumn, row, formatDecimals(quantity * unitPrice));
}

void TProductSaleForm::sumLines()
{
    double amount = 0;
    long long quantity = 0;
    const StringGrid* grid = ui->grid;
    for (int row = 1; row < grid->rowCount(); ++row) {
        amount += parseRealText(grid->cells(amountColumn, row));
        quantity += parseIntText(grid->cells(quantityColumn, row));
    }
    ui->totalAmount->setText(formatDecimals(amount));
    ui->totalQuantity->setText(QString::number(quantity));
}

void TProductSaleForm::deleteItemClick()
{
    StringGrid* grid = ui->grid;
    const int row = grid->selection().top;
    if (row < 1 || row >= grid->rowCount())
        return;
    if (!confirmBox(QStringLiteral("刪除 '") + grid->cells(nameColumn, row) + QStringLiteral("' 嗎?"), this))
        return;
    grid->removeRow(row);
    sumLines();
    paymentChange();
}

void TProductSaleForm::gridDblClick()
{
    StringGrid* grid = ui->grid;
    const int row = grid->selection().top;
    if (row < 1 || row >= grid->rowCount())
        return;
    TProductSaleDiscountForm dialog(this);
    dialog.showLine(grid->cells(nameColumn, row), grid->cells(quantityColumn, row),
        grid->cells(listPriceColumn, row), grid->cells(unitPriceColumn, row), grid->cells(amountColumn, row));
    if (dialog.exec() != mrOk)
        return;
    grid->setCell(unitPriceColumn, row, formatDecimals(dialog.discountPrice()));
    grid->setCell(quantityColumn, row, QString::number(dialog.quantity()));
    grid->setCell(amountColumn, row, formatDecimals(dialog.amount()));
    sumLines();
    paymentChange();
}

void TProductSaleForm::discountButtonClick()
{
    if (ui->totalAmount->text() == QStringLiteral("0"))
        return;
    TDiscountListForm list(this);
    list.actionPanel->hide();
    list.showAll()->setChecked(false);
    if (list.exec() != mrOk) {
        ui->discount->clear();
        discountRef = {};
        restoreTierPrices();
        paymentChange();
        return;
    }
    const dbReference<Discount> chosen(list.chosenId());
    dbCursor<Discount> discount;
    if (!discount.at(chosen))
        return;
    if (discount->oneOnly && memberHasUsedDiscount(memberRef, chosen)) {
        infoBox(QStringLiteral("這優惠只可以享用一次, 這會員已經享用過, 不能再享用."), this);
        return;
    }
    if (!spreadDiscount(*discount.get()))
        return;
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = chosen;
    paymentChange();
}

void TProductSaleForm::restoreTierPrices()
{
    StringGrid* grid = ui->grid;
    dbCursor<Product> product;
    for (int row = 1; row < grid->rowCount(); ++row) {
        if (!product.at(dbReference<Product>(grid->cells(productColumn, row).toLongLong())))
            continue;
        const double price = tierPrice(*product.get());
        grid->setCell(unitPriceColumn, row, formatDecimals(price));
        grid->setCell(
            amountColumn, row, formatDecimals(parseIntText(grid->cells(quantityColumn, row)) * price));
    }
    sumLines();
}

bool TProductSaleForm::spreadDiscount(const Discount& discount)
{
    StringGrid* grid = ui->grid;
    // Each line's amount before the discount, from its product's current price: the shop price
    // in full for a discount that starts from it, else the tier price as shown.
    QList<double> bases;
    double sum = 0;
    dbCursor<Product> product;
    for (int row = 1; row < grid->rowCount(); ++row) {
        const int quantity = parseIntText(grid->cells(quantityColumn, row));
        double base = parseRealText(grid->cells(amountColumn, row));
        if (product.at(dbReference<Product>(grid->cells(productColumn, row).toLongLong())))
            base = discount.originalPrice
                ? quantity * product->salePrice
                : parseRealText(formatDecimals(quantity * tierPrice(*product.get())));
        bases.append(base);
        sum += base;
    }
    // Nothing to share the discount in proportion to.
    if (sum <= 0)
        return false;
    for (int row = 1; row < grid->rowCount(); ++row) {
        const double base = bases[row - 1];
        const double discounted = discount.fixedPrice > 0
            ? discount.fixedPrice * base / sum
            : (100 - discount.ratio) * (base - discount.fixed * base / sum) * 0.01;
        // A fixed amount off larger than the sale makes it free, never a refund.
        const double amount = std::max(0.0, discounted);
        const int quantity = parseIntText(grid->cells(quantityColumn, row));
        grid->setCell(amountColumn, row, formatDecimals(amount));
        grid->setCell(unitPriceColumn, row, formatDecimals(quantity > 0 ? amount / quantity : 0));
    }
    sumLines();
    return true;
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

void TProductSaleForm::paymentChange()
{
    if (ui->payment->currentIndex() < payments.size()) {
        ui->receive->setText(formatDecimals(typedAmount(ui->totalAmount->text()).value_or(0)));
        ui->change->setText(QStringLiteral("0"));
    }
    if (packagePageActive())
        return;
    ui->receive->selectAll();
    ui->receive->setFocus();
    showOnCustomerDisplay(displayPort, ui->totalAmount->text(), 1);
}

void TProductSaleForm::receiveEnter()
{
    const std::optional<double> due = typedAmount(ui->totalAmount->text());
    if (!due) {
        refuse(QStringLiteral("數值錯誤."), ui->totalAmount);
        return;
    }
    const std::optional<double> received = typedAmount(ui->receive->text());
    if (!received) {
        refuse(QStringLiteral("數值錯誤."), ui->receive);
        return;
    }
    const double change = *received - *due;
    if (change < 0) {
        infoBox(QStringLiteral("收取金額不能少過總金額."), this);
        ui->receive->setText(formatDecimals(*due));
        ui->change->setText(QStringLiteral("0"));
        ui->receive->selectAll();
        return;
    }
    ui->receive->setText(formatDecimals(*received));
    ui->change->setText(formatDecimals(change));
    ui->saveButton->setFocus();
    changeConfirmed = true;
}

void TProductSaleForm::receiveLabelClick()
{
    TNumPadForm pad(this);
    if (pad.exec() != mrOk)
        return;
    ui->receive->setText(pad.num()->text());
    receiveEnter();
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
    TMemberListForm list(this);
    list.actionPanel->hide();
    if (list.exec() != mrOk)
        return;
    dbCursor<Member> member;
    if (!member.at(dbReference<Member>(list.chosenId())))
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

TProductSaleForm::EmployeeBoxes TProductSaleForm::firstEmployee()
{
    return { ui->employeeId, ui->employee, &employeeRef };
}

TProductSaleForm::EmployeeBoxes TProductSaleForm::secondEmployee()
{
    return { ui->employeeId2, ui->employee2, &employee2Ref };
}

void TProductSaleForm::selectEmployeeButtonClick()
{
    pickEmployeeInto(firstEmployee());
}

void TProductSaleForm::selectEmployee2ButtonClick()
{
    pickEmployeeInto(secondEmployee());
}

void TProductSaleForm::pickEmployeeInto(const EmployeeBoxes& boxes)
{
    const dbReference<Employee> picked = pickEmployee(this, RoleFilter::saleProduct);
    clearEmployee(boxes);
    if (picked.isNull())
        return;
    showEmployee(boxes, picked);
    paymentChange();
}

void TProductSaleForm::employeeIdEnter(const EmployeeBoxes& boxes)
{
    const QString id = boxes.id->text();
    clearEmployee(boxes);
    if (id.isEmpty())
        return;
    dbQuery query;
    query = "id=", id;
    dbCursor<Employee> employee;
    if (employee.select(query) == 0) {
        infoBox(QStringLiteral("找不到員工編號."), this);
        return;
    }
    showEmployee(boxes, employee.currentId());
    paymentChange();
}

void TProductSaleForm::showEmployee(const EmployeeBoxes& boxes, dbReference<Employee> employee)
{
    dbCursor<Employee> record;
    if (!record.at(employee))
        return;
    *boxes.ref = employee;
    boxes.id->setText(QString::fromUtf8(record->id));
    boxes.name->setText(QString::fromUtf8(record->name));
}

void TProductSaleForm::clearEmployee(const EmployeeBoxes& boxes)
{
    *boxes.ref = {};
    boxes.id->clear();
    boxes.name->clear();
}

std::optional<TProductSaleForm::Refusal> TProductSaleForm::saveRefusal()
{
    if (ui->grid->rowCount() < 2)
        return Refusal { QStringLiteral("請選擇貨品."), ui->id };
    if (!typedInteger(ui->markRate->text(), 0, markRateHighest))
        return Refusal { QStringLiteral("所得值分倍率錯誤."), ui->markRate };
    // The totals are stored as typed: they must be numbers before anything prints.
    const std::optional<double> due = typedAmount(ui->totalAmount->text());
    if (!due)
        return Refusal { QStringLiteral("數值錯誤."), ui->totalAmount };
    if (!typedInteger(ui->totalQuantity->text(), 0, int4Highest))
        return Refusal { QStringLiteral("數值錯誤."), ui->totalQuantity };
    if (packagePageActive()) {
        const int row = selectedPackageRow();
        const std::optional<double> balance
            = row >= 1 ? typedAmount(ui->packageBuyGrid->cells(balanceColumn, row)) : std::nullopt;
        if (!balance || *due > *balance)
            return Refusal { QStringLiteral("現金套票金額不足."), ui->totalAmount };
    } else {
        const std::optional<double> received = typedAmount(ui->receive->text());
        if (!received || *received - *due < 0 || ui->change->text() != formatDecimals(*received - *due))
            return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    }
    const QString user = ui->user->currentText().toUpper();
    if (!user.isEmpty()) {
        ui->user->setEditText(user);
        dbQuery query;
        query = "id=", user;
        if (!recordExists<Member>(query))
            return Refusal { QStringLiteral("找不到會員編號 '") + user + QStringLiteral("'"),
                ui->user->lineEdit() };
    }
    // Checked here so that the save passes no sale the booking could not store.
    if (!typedInteger(ui->invoiceNo->text(), 0, int4Highest))
        return Refusal { QStringLiteral("發票編號錯誤."), ui->invoiceNo };
    return std::nullopt;
}

void TProductSaleForm::saveActionExecute()
{
    if (ui->saveButton->isHidden())
        return;
    if (const std::optional<Refusal> refusal = saveRefusal()) {
        refuse(refusal->message, refusal->field);
        return;
    }
    done(mrOk);
}

void TProductSaleForm::bookingCommitted()
{
    // A sale paid from a cash package takes no money: no change, no drawer.
    if (changeConfirmed && !packagePageActive()) {
        showOnCustomerDisplay(displayPort, ui->change->text(), 4);
        openCashDrawer(drawerPort);
    }
    printReceipts(autoPrintCount);
}

void TProductSaleForm::cancelActionExecute()
{
    done(mrCancel);
}

void TProductSaleForm::printActionExecute()
{
    printReceipts(1);
}

void TProductSaleForm::helpActionExecute()
{
    openHelpPage(HelpPage::productSale);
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
        const double balance = row >= 1 ? parseRealText(ui->packageBuyGrid->cells(balanceColumn, row)) : 0;
        texts.balance = formatNumberGrouped(balance - parseRealText(texts.totalAmount), false);
    }
    return texts;
}

void TProductSaleForm::printReceipts(int copies)
{
    const ProductSaleReceipt texts = receiptTexts();
    QString error;
    // A receipt that does not print is told; the sale stays stored and can be printed again.
    if (!printReceiptCopies(
            copies, [&texts](ReceiptBuilder& receipt) { drawProductSaleReceipt(receipt, texts); }, &error))
        warningBox(error, this);
}

void TProductSaleForm::refuse(const QString& message, QLineEdit* field)
{
    infoBox(message, this);
    field->selectAll();
    field->setFocus();
}
