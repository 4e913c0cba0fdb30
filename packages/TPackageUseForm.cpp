#include "packages/TPackageUseForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/ReferredNames.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/Members.h"
#include "members/TMemberListForm.h"
#include "packages/PackageUseReceipt.h"
#include "packages/PackageUseRules.h"
#include "packages/PackageUses.h"
#include "packages/Services.h"
#include "packages/TServiceListForm.h"
#include "platform/StringGrid.h"
#include "sales/ReceiptBuilder.h"
#include "staff/EmployeeChoice.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionButtons.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TPackageUseForm.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <algorithm>

TPackageUseForm::TPackageUseForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPackageUseForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    bindActionButtons(this,
        { { ui->saveButton, ui->saveAction, guarded(this, [this] { saveActionExecute(); }) },
            { ui->cancelButton, ui->cancelAction, [this] { cancelActionExecute(); } },
            { ui->printButton, ui->printAction, guarded(this, [this] { printActionExecute(); }) },
            { ui->helpButton, ui->helpAction, [this] { helpActionExecute(); } } });

    setUpPurchaseGrid(*ui->packageBuyGrid);
    connect(ui->packageBuyGrid, &StringGrid::currentRowChanged, this,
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
    connect(
        ui->selectUserButton, &QAbstractButton::clicked, this, step(&TPackageUseForm::selectUserButtonClick));
    ui->serviceId->setOnEnter(step(&TPackageUseForm::serviceIdKeyPress));
    ui->minute->setOnEnter(step(&TPackageUseForm::minuteKeyPress));
    for (TALEdit* box : { ui->serviceId, ui->employeeId })
        box->SetCharCase(ecUpperCase);
    employee = std::make_unique<EmployeeChoice>(
        this, ui->employeeId, ui->employee, [this] { return pickEmployee(this, RoleFilter::usePackage); });
    // Enter on a number found goes on to the minutes; the picker stays where it is.
    guardedOnEnter(this, ui->employeeId, [this] {
        if (employee->lookUp())
            ui->minute->setFocus();
    });
    connect(ui->selectEmployeeButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { employee->pick(); }));

    auto* userBox = new TALEdit(ui->user);
    userBox->SetCharCase(ecUpperCase);
    ui->user->setLineEdit(userBox);
    ui->user->setInsertPolicy(QComboBox::NoInsert);
    connect(ui->user, &QComboBox::editTextChanged, this, step(&TPackageUseForm::userChange));

    ui->transTime->setInputMask(QStringLiteral("99:99;_"));
    const dbDateTime now = dbDateTime::current();
    ui->transDate->setDateTime(toDateTime(now));
    ui->transTime->setText(timeOfDayText(now));
    start.opened(ui->transDate->date());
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
dbReference<Employee> TPackageUseForm::employeeRef() const
{
    return employee->ref();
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
    return row > 0 ? dbReference<PackageBuy>(ui->packageBuyGrid->cells(PurchaseColumn::id, row).toLongLong())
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
    return ui->packageBuyGrid->cells(PurchaseColumn::minute, chosenRow()) != QStringLiteral("0");
}

void TPackageUseForm::preparePackageUse(dbReference<Member> member)
{
    storedUse = false;
    memberRef = member;
    // Each list is read in one pass with the names it shows.
    QString number;
    ReferredNames names;
    if (const std::optional<ReferredNames::MemberNames> owner = names.member(member)) {
        number = owner->number;
        ui->member->setText(number);
        ui->memberName->setText(owner->chinese);
    }

    dbQuery own;
    own = "member=", member, "and (minuteLeft>0 or priceLeft>0) and expireDate>=", dbDateTime::current(),
    "order by transDate desc";
    StringGrid* grid = ui->packageBuyGrid;
    forEachRecord<PackageBuy>(own, { "service.category.name" },
        [grid](const PackageBuy& purchase, dbReference<PackageBuy> ref, const dbReferredTexts& category) {
            appendPurchaseRow(*grid, ref, purchase,
                serviceCategoryText(purchase.service, category.found("service.category.name")),
                purchase.minuteLeft, purchase.priceLeft);
        });
    if (grid->rowCount() > 1)
        grid->selectRow(1);

    if (number.trimmed().isEmpty())
        return;
    dbQuery shared;
    shared = "(minuteLeft>0 or priceLeft>0) and (shareUser1=", number, "or shareUser2=", number, ")";
    forEachRecord<PackageBuy>(shared, { "member.id" },
        [grid = ui->shareGrid](
            const PackageBuy& purchase, dbReference<PackageBuy>, const dbReferredTexts& owner) {
            const int row = grid->rowCount();
            grid->setRowCount(row + 1);
            grid->setCell(0, row, owner.text("member.id"));
            grid->setCell(1, row, QString::fromUtf8(purchase.id));
        });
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
    const PackageBuy* purchase
        = purchases.at(dbReference<PackageBuy>(grid->cells(PurchaseColumn::id, row).toLongLong()));
    if (!purchase)
        return;
    ui->user->clear();
    ui->user->setEditText(QString());
    for (const char* shareUser : { purchase->shareUser1, purchase->shareUser2 })
        if (*shareUser)
            ui->user->addItem(QString::fromUtf8(shareUser));
    ui->user->setEditText(QString());

    ui->id->setText(grid->cells(PurchaseColumn::number, row));
    ui->service->setText(grid->cells(PurchaseColumn::service, row));
    ui->description->setText(grid->cells(PurchaseColumn::description, row));
    ui->minute->setText(QStringLiteral("0"));
    ui->sharePanel->setVisible(grid->cells(PurchaseColumn::shared, row) == QStringLiteral("是"));

    dbCursor<Service> services;
    const Service* bound = services.at(purchase->service);
    if (bound) {
        ui->serviceId->setText(QString::fromUtf8(bound->id));
        if (chosenIsMinutesPackage()) {
            const double minutesLeft = cellNumber(PurchaseColumn::minuteLeft);
            ui->minute->setText(QString::number(bound->minute < minutesLeft ? bound->minute : minutesLeft));
            // The price of one service's minutes at the package's rate, capped at what is left.
            const double amount
                = cellNumber(PurchaseColumn::price) * bound->minute / cellNumber(PurchaseColumn::minute);
            showWorkedOutCents(ui->price, std::min(amount, cellNumber(PurchaseColumn::priceLeft)));
        } else {
            showWorkedOutCents(ui->price, bound->price);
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
            showWorkedOutCents(ui->price, chosen->price);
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
    ui->description->setText(servicePackageType(service, formatMoney(service.price)));
}

void TPackageUseForm::selectServiceButtonClick()
{
    if (chosenRow() < 1)
        return;
    const dbReference<Service> picked = pickService(this);
    if (picked.isNull())
        return;
    serviceRef = picked;
    showChosenService();
}

void TPackageUseForm::serviceIdKeyPress()
{
    const dbReference<Service> numbered = serviceNumbered(ui->serviceId, this);
    if (numbered.isNull())
        return;
    serviceRef = numbered;
    showChosenService();
}

void TPackageUseForm::showChosenService()
{
    dbCursor<Service> services;
    const Service* service = services.at(serviceRef);
    if (!service)
        return;
    showService(*service);
    const std::optional<int> typed = typedUseMinutes(ui->minute->text());
    int minutes = typed.value_or(0);
    if (minutes == 0) {
        minutes = service->minute;
        ui->minute->setText(QString::number(minutes));
        startAt(minutes);
    }
    if (chosenRow() > 0 && chosenIsMinutesPackage())
        showWorkedOutCents(
            ui->price, cellNumber(PurchaseColumn::price) * minutes / cellNumber(PurchaseColumn::minute));
    else
        showWorkedOutCents(ui->price, service->price);
    if (ui->employeePanel->isVisible())
        ui->employeeId->setFocus();
}

void TPackageUseForm::startAt(int minutes)
{
    // A use is shown as ending now.
    const QDateTime moment = start.startOf(minutes, ui->transDate->date());
    ui->transDate->setDateTime(moment);
    ui->transTime->setText(timeOfDayText(toDbDateTime(moment)));
}

std::optional<dbDateTime> TPackageUseForm::startMoment() const
{
    return momentAt(ui->transDate->dateTime(), ui->transTime->text());
}

std::optional<double> TPackageUseForm::typedPrice() const
{
    if (const std::optional<double> held = heldFigure(ui->price))
        return held;
    return typedUseAmount(ui->price->text());
}

void TPackageUseForm::minuteKeyPress()
{
    const int row = chosenRow();
    if (row < 1)
        return;
    const std::optional<int> typed = typedUseMinutes(ui->minute->text());
    if (!typed)
        return;
    const int minutes = *typed;
    const double bought = cellNumber(PurchaseColumn::minute);
    if (bought < 1) {
        dbCursor<Service> services;
        const Service* service = services.at(serviceRef);
        if (service && service->minute > 0)
            showWorkedOutCents(ui->price, service->price * minutes / service->minute);
    } else {
        if (minutes > bought) {
            infoBox(QStringLiteral("分鐘不足."), this);
            ui->minute->selectAll();
            return;
        }
        // The price of the minutes at the package's rate, capped at what is left.
        const double amount = minutes * (cellNumber(PurchaseColumn::price) / bought);
        showWorkedOutCents(ui->price, std::min(amount, cellNumber(PurchaseColumn::priceLeft)));
    }
    startAt(minutes);
    focusNextChild();
}

void TPackageUseForm::selectUserButtonClick()
{
    dbCursor<Member> members;
    if (const Member* user = members.at(pickMember(this))) {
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
    std::optional<UseBalance> balance;
    if (chosenRow() > 0)
        balance = UseBalance { chosenIsMinutesPackage(), cellNumber(PurchaseColumn::minuteLeft),
            cellNumber(PurchaseColumn::priceLeft) };
    const QString refusal = useBalanceRefusal(price, minutes, balance);
    return refusal.isEmpty() ? unknownMemberRefusal(ui->user->currentText()) : refusal;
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
    const QString refusal = balanceRefusal(*typedPrice(), *typedUseMinutes(ui->minute->text()));
    if (!refusal.isEmpty()) {
        infoBox(refusal, this);
        return;
    }
    done(mrOk);
}

bool TPackageUseForm::numbersRefused()
{
    const auto refuse = [](TALEdit* box, const QString& message) {
        refuseBox(box, message);
        return true;
    };
    const std::optional<int> minutes = typedUseMinutes(ui->minute->text());
    if (!minutes)
        return refuse(ui->minute, QStringLiteral("使用分鐘/次錯誤."));
    const std::optional<double> price = typedPrice();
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
    use.employee = employee->ref();
    use.member = memberRef;
    use.service = serviceRef;
    const std::optional<dbDateTime> started = startMoment();
    if (!started)
        throw ConversionError(ui->transTime->text());
    use.transDate = *started;
    use.id = text(ui->id->text());
    use.remark = text(ui->remark->toPlainText());
    use.user = text(ui->user->currentText());
    use.price = typedPrice().value_or(0);
    use.minute = int2(typedUseMinutes(ui->minute->text()).value_or(0));
}

void TPackageUseForm::showPackageUse(const PackageUse& use)
{
    storedUse = true;
    start.showStored(toDateTime(use.transDate).date());
    employee->show(use.employee);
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
        appendPurchaseRow(*ui->packageBuyGrid, purchases.currentId(), *purchase,
            ReferredNames().serviceCategory(purchase->service), minuteLeft, purchase->priceLeft + use.price);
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
            ui->service->setText(ReferredNames().serviceCategory({}));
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
    showCents(ui->price, use.price);
    ui->minute->setText(QString::number(use.minute));
}

std::optional<PackageUseReceipt> TPackageUseForm::receiptTexts() const
{
    const int row = chosenRow();
    const std::optional<double> price = typedPrice();
    const std::optional<int> minutes = typedUseMinutes(ui->minute->text());
    const std::optional<dbDateTime> started = startMoment();
    if (row < 1 || !price || !minutes || !started)
        return std::nullopt;
    PackageUseReceipt texts;
    texts.transDate = toDateTime(*started);
    texts.id = ui->id->text();
    texts.member = ui->member->text();
    texts.memberName = ui->memberName->text();
    texts.service = ui->service->text();
    texts.description = ui->description->text();
    texts.minute = ui->minute->text();
    texts.price = ui->price->text();
    // A cash package's minutes are never lowered by a use.
    const int minuteLeft = int(cellNumber(PurchaseColumn::minuteLeft));
    texts.minuteLeft = QString::number(chosenIsMinutesPackage() ? minuteLeft - *minutes : minuteLeft);
    texts.priceLeft = formatMoney(cellNumber(PurchaseColumn::priceLeft) - *price);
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
    printReceiptsTold(
        1, [&texts](ReceiptBuilder& receipt) { drawPackageUseReceipt(receipt, *texts); }, this);
}

void TPackageUseForm::helpActionExecute()
{
    openHelpPage(HelpPage::usePackage);
}
