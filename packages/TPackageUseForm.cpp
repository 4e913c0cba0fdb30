#include "packages/TPackageUseForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/TMemberListForm.h"
#include "packages/PackageUseReceipt.h"
#include "packages/PackageUses.h"
#include "packages/TServiceListForm.h"
#include "platform/StringGrid.h"
#include "sales/ReceiptBuilder.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TPackageUseForm.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <limits>

namespace {

// Columns of the purchase grid.
enum PurchaseColumn {
    colId,
    colDate,
    colNumber,
    colService,
    colDescription,
    colShared,
    colMinute,
    colPrice,
    colMinuteLeft,
    colPriceLeft
};

struct GridColumn {
    const char* caption;
    int width;
};

const GridColumn purchaseColumns[]
    = { { "ID", 1 }, { "日期", 75 }, { "套票編號", 80 }, { "服務", 80 }, { "套票類型", 180 }, { "共用", 40 },
          { "分鐘/次", 60 }, { "金額", 60 }, { "剩分鐘/次", 60 }, { "剩金額", 60 } };

// An amount as plain number text: no grouping, no trailing zeros.
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// The minutes typed, a whole number that a use can hold; negatives are read so that the save
// can name them.
std::optional<int> typedMinutes(const QString& text)
{
    const std::optional<int64_t> value
        = typedInteger(text, std::numeric_limits<int2>::min(), std::numeric_limits<int2>::max());
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// The amount typed; negatives are read so that the save can name them.
std::optional<double> typedPrice(const QString& text)
{
    return typedDecimal(text, -amountHighest, amountHighest);
}

template <class T> QString nameOf(dbReference<T> ref)
{
    dbCursor<T> cursor;
    const T* record = cursor.at(ref);
    return record ? QString::fromUtf8(record->name) : QString();
}

void onEnterKey(TALEdit* box, const std::function<void()>& onEnter)
{
    box->setOnKeyPress([onEnter](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        onEnter();
    });
}

} // namespace

TPackageUseForm::TPackageUseForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPackageUseForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this,
        [this] { runAction(this, [this] { saveActionExecute(); }); });
    connect(ui->cancelAction, &QAction::triggered, this, &TPackageUseForm::cancelActionExecute);
    connect(ui->printAction, &QAction::triggered, this,
        [this] { runAction(this, [this] { printActionExecute(); }); });
    connect(ui->helpAction, &QAction::triggered, this, &TPackageUseForm::helpActionExecute);

    StringGrid* grid = ui->packageBuyGrid;
    grid->setColCount(int(std::size(purchaseColumns)));
    for (int col = 0; col < grid->colCount(); ++col) {
        grid->setCell(col, 0, purchaseColumns[col].caption);
        grid->setColWidth(col, purchaseColumns[col].width);
    }
    connect(grid, &StringGrid::currentRowChanged, this,
        [this](int row) { runAction(this, [this, row] { packageBuyGridSelectCell(row); }); });
    ui->shareGrid->setColCount(2);
    ui->shareGrid->setCell(0, 0, QStringLiteral("會員編號"));
    ui->shareGrid->setColWidth(0, 150);
    ui->shareGrid->setCell(1, 0, QStringLiteral("套票編號"));
    connect(ui->shareGrid, &StringGrid::cellDoubleClicked, this, &TPackageUseForm::shareGridDblClick);

    auto step = [this](void (TPackageUseForm::*handler)()) {
        return [this, handler] { runAction(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(ui->selectServiceButton, &QAbstractButton::clicked, this,
        step(&TPackageUseForm::selectServiceButtonClick));
    connect(ui->selectEmployeeButton, &QAbstractButton::clicked, this,
        step(&TPackageUseForm::selectEmployeeButtonClick));
    connect(
        ui->selectUserButton, &QAbstractButton::clicked, this, step(&TPackageUseForm::selectUserButtonClick));
    onEnterKey(ui->serviceId, step(&TPackageUseForm::serviceIdKeyPress));
    onEnterKey(ui->minute, step(&TPackageUseForm::minuteKeyPress));
    onEnterKey(ui->employeeId, step(&TPackageUseForm::employeeIdKeyPress));
    for (TALEdit* box : { ui->serviceId, ui->employeeId })
        box->SetCharCase(ecUpperCase);

    auto* userBox = new TALEdit(ui->user);
    userBox->SetCharCase(ecUpperCase);
    ui->user->setLineEdit(userBox);
    ui->user->setInsertPolicy(QComboBox::NoInsert);
    connect(ui->user, &QComboBox::editTextChanged, this, step(&TPackageUseForm::userChange));

    ui->transTime->setInputMask(QStringLiteral("99:99;_"));
    const dbDateTime now = dbDateTime::current();
    ui->transDate->setDateTime(toDateTime(now));
    ui->transTime->setText(timeOfDayText(now));
    ui->sharePanel->hide();
}

TPackageUseForm::~TPackageUseForm() = default;

StringGrid* TPackageUseForm::packageBuyGrid() const
{
    return ui->packageBuyGrid;
}
StringGrid* TPackageUseForm::shareGrid() const
{
    return ui->shareGrid;
}
TXiButton* TPackageUseForm::saveButton() const
{
    return ui->saveButton;
}
TXiButton* TPackageUseForm::printButton() const
{
    return ui->printButton;
}

void TPackageUseForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown)
        return;
    shown = true;
    runAction(this, [this] { FormShow(); });
}

void TPackageUseForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (sharedOnly)
        placeSharedOnly();
}

void TPackageUseForm::FormShow()
{
    packageBuyGridSelectCell(chosenRow());
}

int TPackageUseForm::chosenRow() const
{
    return ui->packageBuyGrid->selection().top;
}

bool TPackageUseForm::hasOwnPackages() const
{
    return ui->packageBuyGrid->rowCount() > 1;
}

bool TPackageUseForm::hasSharedPackages() const
{
    return ui->shareGrid->rowCount() > 1;
}

dbReference<PackageBuy> TPackageUseForm::chosenPurchase() const
{
    const int row = chosenRow();
    return row > 0 ? dbReference<PackageBuy>(ui->packageBuyGrid->cells(colId, row).toLongLong())
                   : dbReference<PackageBuy>();
}

QString TPackageUseForm::chosenShareOwner() const
{
    const int row = ui->shareGrid->selection().top;
    return row > 0 ? ui->shareGrid->cells(0, row) : QString();
}

double TPackageUseForm::cellNumber(int col) const
{
    return parseRealText(ui->packageBuyGrid->cells(col, chosenRow()));
}

bool TPackageUseForm::chosenIsMinutesPackage() const
{
    return ui->packageBuyGrid->cells(colMinute, chosenRow()) != QStringLiteral("0");
}

void TPackageUseForm::addPurchaseRow(
    dbReference<PackageBuy> ref, const PackageBuy& purchase, int minuteLeft, double priceLeft)
{
    StringGrid* grid = ui->packageBuyGrid;
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    const QString cells[] = { QString::number(ref.getOid()),
        QString::fromUtf8(toDateText(purchase.transDate)), QString::fromUtf8(purchase.id),
        serviceCategoryName(purchase.service), QString::fromUtf8(purchase.description),
        purchase.isShare ? QStringLiteral("是") : QStringLiteral("否"), QString::number(purchase.minute),
        formatMoney(purchase.price), QString::number(minuteLeft), formatMoney(priceLeft) };
    for (int col = 0; col < int(std::size(cells)); ++col)
        grid->setCell(col, row, cells[col]);
}

void TPackageUseForm::preparePackageUse(dbReference<Member> member)
{
    storedUse = false;
    memberRef = member;
    QString number;
    {
        dbCursor<Member> members;
        if (const Member* owner = members.at(member)) {
            number = QString::fromUtf8(owner->id);
            ui->member->setText(number);
            ui->memberName->setText(QString::fromUtf8(owner->chinese));
        }
    }

    dbQuery own;
    own = "member=", member, "and (minuteLeft>0 or priceLeft>0) and expireDate>=", dbDateTime::current(),
    "order by transDate desc";
    dbCursor<PackageBuy> purchases;
    if (purchases.select(own) > 0) {
        do
            addPurchaseRow(
                purchases.currentId(), *purchases.get(), purchases->minuteLeft, purchases->priceLeft);
        while (purchases.gotoNext());
        ui->packageBuyGrid->selectRow(1);
    }

    if (number.trimmed().isEmpty())
        return;
    dbQuery shared;
    shared = "(minuteLeft>0 or priceLeft>0) and (shareUser1=", number, "or shareUser2=", number, ")";
    if (purchases.select(shared) > 0) {
        StringGrid* grid = ui->shareGrid;
        dbCursor<Member> owners;
        do {
            const Member* owner = owners.at(purchases->member);
            const int row = grid->rowCount();
            grid->setRowCount(row + 1);
            grid->setCell(0, row, owner ? QString::fromUtf8(owner->id) : QString());
            grid->setCell(1, row, QString::fromUtf8(purchases->id));
        } while (purchases.gotoNext());
    }
}

void TPackageUseForm::showSharedOnly()
{
    sharedOnly = true;
    // The buttons follow their actions: hidden actions take their buttons (and keys) away.
    for (QAction* action : { ui->saveAction, ui->printAction, ui->helpAction }) {
        action->setEnabled(false);
        action->setVisible(false);
    }
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        part->setVisible(part == ui->sharedPackages || part == ui->cancelButton);
    placeSharedOnly();
}

void TPackageUseForm::placeSharedOnly()
{
    // The shared packages fill the window above the cancel button, which keeps its corner.
    QRect area = rect().adjusted(8, 8, -8, -8);
    const QSize button = ui->cancelButton->size();
    ui->cancelButton->move(area.right() + 1 - button.width(), area.bottom() + 1 - button.height());
    area.setBottom(ui->cancelButton->y() - 8);
    ui->sharedPackages->setGeometry(area);
}

void TPackageUseForm::packageBuyGridSelectCell(int row)
{
    if (row < 1 || storedUse || sharedOnly)
        return;
    StringGrid* grid = ui->packageBuyGrid;
    dbCursor<PackageBuy> purchases;
    const PackageBuy* purchase = purchases.at(dbReference<PackageBuy>(grid->cells(colId, row).toLongLong()));
    if (!purchase)
        return;
    ui->user->clear();
    ui->user->setEditText(QString());
    for (const char* shareUser : { purchase->shareUser1, purchase->shareUser2 })
        if (*shareUser)
            ui->user->addItem(QString::fromUtf8(shareUser));
    ui->user->setEditText(QString());

    ui->id->setText(grid->cells(colNumber, row));
    ui->service->setText(grid->cells(colService, row));
    ui->description->setText(grid->cells(colDescription, row));
    ui->minute->setText(QStringLiteral("0"));
    ui->sharePanel->setVisible(grid->cells(colShared, row) == QStringLiteral("是"));

    dbCursor<Service> services;
    const Service* bound = services.at(purchase->service);
    if (bound) {
        ui->serviceId->setText(QString::fromUtf8(bound->id));
        if (chosenIsMinutesPackage()) {
            const double minutesLeft = cellNumber(colMinuteLeft);
            ui->minute->setText(QString::number(bound->minute < minutesLeft ? bound->minute : minutesLeft));
            // The price of one service's minutes at the package's rate, capped at what is left.
            const double amount = cellNumber(colPrice) * bound->minute / cellNumber(colMinute);
            ui->price->setText(
                cellNumber(colPriceLeft) < amount ? grid->cells(colPriceLeft, row) : formatMoney(amount));
        } else {
            ui->price->setText(plainNumber(bound->price));
        }
        serviceRef = purchase->service;
        ui->selectServiceButton->hide();
        ui->serviceId->setEnabled(false);
        startAt(bound->minute);
    } else {
        ui->selectServiceButton->show();
        ui->serviceId->setEnabled(true);
        if (const Service* chosen = services.at(serviceRef)) {
            showService(*chosen);
            ui->price->setText(plainNumber(chosen->price));
            ui->minute->setText(QString::number(chosen->minute));
        }
    }
    ui->minute->selectAll();
    ui->minute->setFocus();
}

void TPackageUseForm::shareGridDblClick(int, int row)
{
    if (row > 0 && ui->shareGrid->selection().top > 0)
        done(mrYes);
}

void TPackageUseForm::showService(const Service& service)
{
    ui->serviceId->setText(QString::fromUtf8(service.id));
    ui->service->setText(nameOf(service.category));
    ui->description->setText(nameOf(service.period) + QStringLiteral(" 分鐘: ")
        + QString::number(service.minute) + QStringLiteral(" 價格: ") + formatMoney(service.price));
}

void TPackageUseForm::selectServiceButtonClick()
{
    if (chosenRow() < 1)
        return;
    TServiceListForm picker(this);
    picker.actionPanel->hide();
    if (picker.exec() != mrOk)
        return;
    serviceRef = dbReference<Service>(picker.chosenId());
    showChosenService();
}

void TPackageUseForm::serviceIdKeyPress()
{
    dbQuery query;
    query = "id=", ui->serviceId->text();
    dbCursor<Service> services;
    if (services.select(query) == 0) {
        infoBox(QStringLiteral("找不到服務編號."), this);
        ui->serviceId->selectAll();
        ui->serviceId->setFocus();
        return;
    }
    serviceRef = services.currentId();
    showChosenService();
}

void TPackageUseForm::showChosenService()
{
    dbCursor<Service> services;
    const Service* service = services.at(serviceRef);
    if (!service)
        return;
    showService(*service);
    const std::optional<int> typed = typedMinutes(ui->minute->text());
    int minutes = typed.value_or(0);
    if (minutes == 0) {
        minutes = service->minute;
        ui->minute->setText(QString::number(minutes));
        startAt(minutes);
    }
    if (chosenRow() > 0 && chosenIsMinutesPackage())
        ui->price->setText(formatMoney(cellNumber(colPrice) * minutes / cellNumber(colMinute)));
    else
        ui->price->setText(plainNumber(service->price));
    if (ui->employeePanel->isVisible())
        ui->employeeId->setFocus();
}

void TPackageUseForm::startAt(int minutes)
{
    // A use is shown as ending now; one begun before midnight is dated the day before.
    const dbDateTime start = minutesBeforeNow(minutes);
    ui->transDate->setDateTime(toDateTime(start));
    ui->transTime->setText(timeOfDayText(start));
}

void TPackageUseForm::minuteKeyPress()
{
    const int row = chosenRow();
    if (row < 1)
        return;
    const std::optional<int> typed = typedMinutes(ui->minute->text());
    if (!typed)
        return;
    const int minutes = *typed;
    const double bought = cellNumber(colMinute);
    if (bought < 1) {
        dbCursor<Service> services;
        const Service* service = services.at(serviceRef);
        if (service && service->minute > 0)
            ui->price->setText(formatMoney(service->price * minutes / service->minute));
    } else {
        if (minutes > bought) {
            infoBox(QStringLiteral("分鐘不足."), this);
            ui->minute->selectAll();
            return;
        }
        const double amount = minutes * (cellNumber(colPrice) / bought);
        ui->price->setText(cellNumber(colPriceLeft) > amount ? formatMoney(amount)
                                                             : ui->packageBuyGrid->cells(colPriceLeft, row));
    }
    startAt(minutes);
    focusNextChild();
}

void TPackageUseForm::takeEmployee(dbReference<Employee> employee)
{
    dbCursor<Employee> employees;
    const Employee* record = employees.at(employee);
    employeeRef = record ? employee : dbReference<Employee>();
    ui->employeeId->setText(record ? QString::fromUtf8(record->id) : QString());
    ui->employee->setText(record ? QString::fromUtf8(record->name) : QString());
}

void TPackageUseForm::selectEmployeeButtonClick()
{
    takeEmployee(pickEmployee(this, RoleFilter::usePackage));
}

void TPackageUseForm::employeeIdKeyPress()
{
    if (ui->employeeId->text().isEmpty()) {
        takeEmployee({});
        return;
    }
    dbQuery query;
    query = "id=", ui->employeeId->text();
    dbCursor<Employee> employees;
    if (employees.select(query) == 0) {
        infoBox(QStringLiteral("找不到員工編號."), this);
        takeEmployee({});
        return;
    }
    takeEmployee(employees.currentId());
    ui->minute->setFocus();
}

void TPackageUseForm::selectUserButtonClick()
{
    TMemberListForm picker(this);
    picker.actionPanel->hide();
    if (picker.exec() != mrOk)
        return;
    dbCursor<Member> members;
    if (const Member* user = members.at(dbReference<Member>(picker.chosenId()))) {
        ui->user->setEditText(QString::fromUtf8(user->id));
        ui->english->setText(QString::fromUtf8(user->english));
        ui->chinese->setText(QString::fromUtf8(user->chinese));
    }
}

void TPackageUseForm::userChange()
{
    showUserNames(ui->user->currentText());
}

void TPackageUseForm::showUserNames(const QString& number)
{
    // The names belong to the number shown: none without a member's number, so that the window
    // never reads as if someone other than the stored user had used the package.
    dbCursor<Member> members;
    bool found = false;
    if (!number.isEmpty()) {
        dbQuery query;
        query = "id=", number;
        found = members.select(query) > 0;
    }
    ui->english->setText(found ? QString::fromUtf8(members->english) : QString());
    ui->chinese->setText(found ? QString::fromUtf8(members->chinese) : QString());
}

QString TPackageUseForm::balanceRefusal(double price, int minutes) const
{
    if (price == 0 && minutes == 0)
        return QStringLiteral("金額和分鐘不能等於零.");
    if (chosenRow() > 0) {
        if (chosenIsMinutesPackage() && cellNumber(colMinuteLeft) < minutes)
            return QStringLiteral("分鐘不足.");
        if (cellNumber(colPriceLeft) < price)
            return QStringLiteral("金額不足.");
    }
    const QString user = ui->user->currentText();
    if (!user.isEmpty()) {
        dbQuery query;
        query = "id=", user;
        if (!recordExists<Member>(query))
            return QStringLiteral("找不到會員編號 '") + user + QStringLiteral("'");
    }
    return {};
}

void TPackageUseForm::saveActionExecute()
{
    if (ui->saveButton->isHidden())
        return;
    // A row deselected (Ctrl+click) leaves no purchase to book the use on.
    if (chosenRow() < 1) {
        infoBox(QStringLiteral("請選擇要使用的套票."), this);
        return;
    }
    if (ui->description->text().isEmpty()) {
        infoBox(QStringLiteral("請輸入消費類型."), this);
        return;
    }
    if (numbersRefused())
        return;
    ui->user->setEditText(ui->user->currentText().toUpper());
    const QString refusal = balanceRefusal(*typedPrice(ui->price->text()), *typedMinutes(ui->minute->text()));
    if (!refusal.isEmpty()) {
        infoBox(refusal, this);
        return;
    }
    done(mrOk);
}

bool TPackageUseForm::numbersRefused()
{
    const auto refuse = [this](TALEdit* box, const QString& message) {
        infoBox(message, this);
        box->setFocus();
        box->selectAll();
        return true;
    };
    const std::optional<int> minutes = typedMinutes(ui->minute->text());
    if (!minutes)
        return refuse(ui->minute, QStringLiteral("使用分鐘/次錯誤."));
    const std::optional<double> price = typedPrice(ui->price->text());
    if (!price)
        return refuse(ui->price, QStringLiteral("使用金額錯誤."));
    if (!typedTimeOfDay(ui->transTime->text()))
        return refuse(ui->transTime, QStringLiteral("時間錯誤."));
    if (*minutes < 0 || *price < 0)
        return refuse(*minutes < 0 ? ui->minute : ui->price, QStringLiteral("金額和分鐘不能負數."));
    return false;
}

void TPackageUseForm::cancelActionExecute()
{
    done(mrCancel);
}

void TPackageUseForm::readPackageUse(PackageUse& use)
{
    auto text = [this](const QString& value) { return buffer.add(value.toUtf8().constData()); };
    use.employee = employeeRef;
    use.member = memberRef;
    use.service = serviceRef;
    use.transDate = toDbDateTime(ui->transDate->dateTime());
    setTimeOfDay(use.transDate, ui->transTime->text());
    use.id = text(ui->id->text());
    use.remark = text(ui->remark->toPlainText());
    use.user = text(ui->user->currentText());
    use.price = typedPrice(ui->price->text()).value_or(0);
    use.minute = int2(typedMinutes(ui->minute->text()).value_or(0));
}

void TPackageUseForm::showPackageUse(const PackageUse& use)
{
    storedUse = true;
    takeEmployee(use.employee);
    memberRef = use.member;
    {
        dbCursor<Member> members;
        if (const Member* owner = members.at(use.member)) {
            ui->member->setText(QString::fromUtf8(owner->id));
            ui->memberName->setText(QString::fromUtf8(owner->chinese));
        } else {
            ui->member->clear();
        }
    }
    ui->transDate->setDateTime(toDateTime(use.transDate));
    ui->transTime->setText(timeOfDayText(use.transDate));
    ui->id->setText(QString::fromUtf8(use.id));
    ui->remark->setPlainText(QString::fromUtf8(use.remark));
    const QString user = QString::fromUtf8(use.user);

    serviceRef = use.service;
    dbCursor<PackageBuy> purchases;
    const PackageBuy* purchase = purchases.at(purchaseOfUse(use.member, use.id));
    if (purchase) {
        const int minuteLeft
            = purchase->minute > 0 ? purchase->minuteLeft + use.minute : purchase->minuteLeft;
        addPurchaseRow(purchases.currentId(), *purchase, minuteLeft, purchase->priceLeft + use.price);
        ui->packageBuyGrid->selectRow(1);
        dbCursor<Service> services;
        if (const Service* bound = services.at(purchase->service)) {
            ui->serviceId->setText(QString::fromUtf8(bound->id));
            ui->service->setText(nameOf(bound->category));
            serviceRef = purchase->service;
            ui->selectServiceButton->setEnabled(false);
            ui->serviceId->setEnabled(false);
            ui->description->setText(QString::fromUtf8(purchase->description));
        } else if (const Service* used = services.at(use.service)) {
            showService(*used);
        } else {
            ui->service->setText(serviceCategoryName({}));
        }
        ui->sharePanel->setVisible(purchase->isShare);
        if (purchase->isShare)
            for (const char* shareUser : { purchase->shareUser1, purchase->shareUser2 })
                if (*shareUser)
                    ui->user->addItem(QString::fromUtf8(shareUser));
    } else {
        // Nothing to change the use against: the window only shows it.
        ui->saveButton->hide();
    }
    ui->user->setEditText(user);
    ui->price->setText(formatMoney(use.price));
    ui->minute->setText(QString::number(use.minute));
}

std::optional<PackageUseReceipt> TPackageUseForm::receiptTexts() const
{
    const int row = chosenRow();
    const std::optional<double> price = typedPrice(ui->price->text());
    const std::optional<int> minutes = typedMinutes(ui->minute->text());
    if (row < 1 || !price || !minutes)
        return std::nullopt;
    PackageUseReceipt texts;
    texts.transDate = ui->transDate->dateTime();
    texts.id = ui->id->text();
    texts.member = ui->member->text();
    texts.memberName = ui->memberName->text();
    texts.service = ui->service->text();
    texts.description = ui->description->text();
    texts.minute = ui->minute->text();
    texts.price = ui->price->text();
    // A cash package's minutes are never lowered by a use.
    const int minuteLeft = int(cellNumber(colMinuteLeft));
    texts.minuteLeft = QString::number(chosenIsMinutesPackage() ? minuteLeft - *minutes : minuteLeft);
    texts.priceLeft = formatMoney(cellNumber(colPriceLeft) - *price);
    texts.employee = ui->employee->text();
    return texts;
}

void TPackageUseForm::printActionExecute()
{
    if (chosenRow() < 1 || numbersRefused())
        return;
    const std::optional<PackageUseReceipt> texts = receiptTexts();
    if (!texts)
        return;
    QString error;
    if (!printReceiptCopies(
            1, [&texts](ReceiptBuilder& receipt) { drawPackageUseReceipt(receipt, *texts); }, &error))
        warningBox(error, this);
}

void TPackageUseForm::helpActionExecute()
{
    openHelpPage(HelpPage::usePackage);
}
