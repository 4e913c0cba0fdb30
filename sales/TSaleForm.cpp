#include "sales/TSaleForm.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "devices/PosDevices.h"
#include "packages/DiscountUses.h"
#include "packages/Discounts.h"
#include "packages/TDiscountListForm.h"
#include "packages/TServiceListForm.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptLayout.h"
#include "sales/SaleReceipt.h"
#include "sales/Sales.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TNumPadForm.h"
#include "ui/WindowPlacement.h"
#include "ui_TSaleForm.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <algorithm>
#include <limits>

namespace {

// The whole number in the box within [lowest, highest]; raises ConversionError for any other text.
int wholeIn(const QLineEdit* field, int lowest, int highest)
{
    const std::optional<int64_t> value = typedInteger(field->text(), lowest, highest);
    if (!value)
        throw ConversionError(field->text());
    return int(*value);
}

// The amount of money in the box; raises ConversionError for any other text.
double amountIn(const QLineEdit* field)
{
    const std::optional<double> value = typedAmount(field->text());
    if (!value)
        throw ConversionError(field->text());
    return *value;
}

constexpr int minutesHighest = std::numeric_limits<int2>::max();
constexpr int markRateHighest = 100;

// "HH:MM" of a time of day given in minutes after midnight.
QString hoursMinutesText(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TSaleForm::TSaleForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TSaleForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, guarded(this, [this] { saveActionExecute(); }));
    connect(ui->cancelAction, &QAction::triggered, this, &TSaleForm::cancelActionExecute);
    connect(ui->printAction, &QAction::triggered, this, guarded(this, [this] { printActionExecute(); }));
    connect(ui->helpAction, &QAction::triggered, this, &TSaleForm::helpActionExecute);
    connect(ui->selectServiceButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectServiceButtonClick(); }));
    connect(ui->halfButton, &QAbstractButton::clicked, this, guarded(this, [this] { halfButtonClick(); }));
    connect(ui->discountButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { discountButtonClick(); }));
    connect(ui->selectEmployeeButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectEmployeeButtonClick(); }));
    connect(ui->priceLabel, &TLabel3D::clicked, this, guarded(this, [this] { priceLabelClick(); }));
    connect(ui->receiveLabel, &TLabel3D::clicked, this, guarded(this, [this] { receiveLabelClick(); }));
    connect(ui->payment, &QComboBox::activated, this, guarded(this, [this] { paymentRefresh(); }));
    ui->payment->installEventFilter(this);

    for (TALEdit* field : { ui->serviceId, ui->employeeId, ui->discount, ui->invoiceNo })
        field->SetCharCase(ecUpperCase);
    // Enter in the invoice number or the discount looks the service up again, as in its number.
    for (TALEdit* field : { ui->serviceId, ui->invoiceNo, ui->discount })
        guardedOnEnter(this, field, [this] { serviceIdEnter(); });
    guardedOnEnter(this, ui->minute, [this] { minuteEnter(); });
    guardedOnEnter(this, ui->price, [this] { priceEnter(); });
    guardedOnEnter(this, ui->employeeId, [this] { employeeIdEnter(); });
    guardedOnEnter(this, ui->receive, [this] { receiveEnter(); });

    payments = paymentMethods();
    for (const PaymentChoice& choice : payments)
        ui->payment->addItem(choice.method);
    ui->payment->setCurrentIndex(payments.isEmpty() ? -1 : 0);
    const dbDateTime now = dbDateTime::current();
    ui->transDate->setDateTime(toDateTime(now));
    ui->transTime->setText(timeOfDayText(now));
    autoPrintCount = storedAutoPrintCount();
}

TSaleForm::~TSaleForm() = default;

TXiButton* TSaleForm::saveButton() const
{
    return ui->saveButton;
}
TXiButton* TSaleForm::printButton() const
{
    return ui->printButton;
}

bool TSaleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->payment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runAction(this, [this] { paymentRefresh(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSaleForm::prepareSale(dbReference<Member> member)
{
    memberRef = member;
    dbCursor<Member> record;
    if (const Member* shown = record.at(member)) {
        ui->member->setText(QString::fromUtf8(shown->id));
        ui->memberName->setText(QString::fromUtf8(shown->chinese));
        ui->vip->setVisible(shown->vip);
    }
    ui->invoiceNo->setText(QString::number(nextSaleInvoiceNo()));
}

void TSaleForm::showSale(const Sale& sale)
{
    serviceRef = sale.service;
    dbCursor<Service> service;
    if (const Service* shown = service.at(sale.service))
        ui->serviceId->setText(QString::fromUtf8(shown->id));

    memberRef = sale.member;
    dbCursor<Member> member;
    if (const Member* shown = member.at(sale.member)) {
        ui->member->setText(QString::fromUtf8(shown->id));
        ui->vip->setVisible(shown->vip);
        ui->memberName->setText(QString::fromUtf8(shown->chinese));
    } else {
        // No member line on the receipt of a sale without a member.
        ui->member->setText(QStringLiteral("非會員"));
        ui->memberName->clear();
    }

    clearEmployee();
    showEmployee(sale.employee);

    dbCursor<DiscountUse> use;
    if (use.at(sale.discountUse)) {
        discountRef = use->discount;
        dbCursor<Discount> discount;
        if (discount.at(discountRef))
            ui->discount->setText(QString::fromUtf8(discount->name));
    }
    undiscountedPrice.reset();

    ui->transDate->setDateTime(toDateTime(sale.transDate));
    ui->transTime->setText(timeOfDayText(sale.transDate));
    ui->description->setText(QString::fromUtf8(sale.description));
    ui->refNo->setText(QString::fromUtf8(sale.refNo));
    ui->markRate->setText(QString::number(sale.markRate));
    ui->invoiceNo->setText(QString::number(sale.invoiceNo));
    showPrice(sale.price);
    ui->minute->setText(QString::number(sale.minute));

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
}

void TSaleForm::readSale(Sale& sale)
{
    sale.member = memberRef;
    sale.service = serviceRef;
    sale.employee = employeeRef;
    const dbDateTime picked = toDbDateTime(ui->transDate->dateTime());
    const std::optional<int> startTime = typedTimeOfDay(ui->transTime->text());
    if (!startTime)
        throw ConversionError(ui->transTime->text());
    dbDateTime started = picked;
    setTimeOfDay(started, hoursMinutesText(*startTime));
    sale.transDate = started;
    sale.description = buffer.add(ui->description->text().toUtf8().constData());
    sale.refNo = buffer.add(ui->refNo->text().toUtf8().constData());
    sale.price = amountIn(ui->price);
    sale.minute = int2(wholeIn(ui->minute, 0, minutesHighest));
    sale.markRate = int1(wholeIn(ui->markRate, 0, markRateHighest));
    sale.receive = amountIn(ui->receive);
    sale.invoiceNo = wholeIn(ui->invoiceNo, 0, int4Highest);
    sale.discountUse = replacedDiscountUse(sale.discountUse, memberRef, discountRef, picked);
    const int method = ui->payment->currentIndex();
    if (method < 0 || method >= payments.size()) {
        sale.payment = {};
        sale.paymentCost = 0;
    } else {
        sale.payment = payments[method].ref;
        sale.paymentCost = paymentCost(sale.payment, sale.price);
    }
}

void TSaleForm::applyService(dbReference<Service> service)
{
    dbCursor<Service> record;
    const Service* chosen = record.at(service);
    if (!chosen)
        return;
    serviceRef = service;
    ui->serviceId->setText(QString::fromUtf8(chosen->id));
    dbCursor<ServiceCategory> category;
    dbCursor<ServicePeriod> period;
    const ServiceCategory* categoryRecord = category.at(chosen->category);
    const ServicePeriod* periodRecord = period.at(chosen->period);
    ui->description->setText(QString::fromUtf8(categoryRecord ? categoryRecord->name : "") + " "
        + QString::fromUtf8(periodRecord ? periodRecord->name : ""));
    ui->minute->setText(QString::number(chosen->minute));
    setServicePrice(chosen->price);
    showStartTime(chosen->minute);
    ui->minute->selectAll();
    ui->minute->setFocus();
}

void TSaleForm::showStartTime(int minutes)
{
    const dbDateTime start = minutesBeforeNow(minutes);
    ui->transDate->setDate(toDateTime(start).date());
    ui->transTime->setText(timeOfDayText(start));
}

void TSaleForm::selectServiceButtonClick()
{
    TServiceListForm list(this);
    list.actionPanel->hide();
    if (list.exec() == mrOk)
        applyService(dbReference<Service>(list.chosenId()));
}

void TSaleForm::serviceIdEnter()
{
    dbQuery query;
    query = "id=", ui->serviceId->text();
    dbCursor<Service> service;
    if (service.select(query) > 0)
        applyService(service.currentId());
    else
        refuse(QStringLiteral("找不到服務編號."), ui->serviceId);
}

void TSaleForm::minuteEnter()
{
    dbCursor<Service> record;
    const Service* service = record.at(serviceRef);
    if (!service) {
        infoBox(QStringLiteral("請先選擇服務."), this);
        return;
    }
    const std::optional<int> minutes = typedMinutes();
    if (!minutes) {
        refuse(QStringLiteral("分鐘/次錯誤."), ui->minute);
        return;
    }
    showStartTime(*minutes);
    if (service->minute > 0 && service->price > 0) {
        setServicePrice(service->price * *minutes / service->minute);
        ui->employeeId->setFocus();
    } else {
        // A service without minutes or price leaves the price to be typed.
        ui->price->selectAll();
        ui->price->setFocus();
    }
}

void TSaleForm::halfButtonClick()
{
    dbCursor<Service> record;
    const Service* service = record.at(serviceRef);
    if (!service)
        return;
    const std::optional<int> minutes = typedMinutes();
    if (!minutes) {
        refuse(QStringLiteral("分鐘/次錯誤."), ui->minute);
        return;
    }
    ui->minute->setText(QString::number(*minutes + service->minute / 2));
    minuteEnter();
}

void TSaleForm::priceEnter()
{
    const std::optional<double> price = typedAmount(ui->price->text());
    if (!price) {
        refuse(QStringLiteral("金額錯誤."), ui->price);
        return;
    }
    // A typed price is the amount charged; a discount chosen later starts from it.
    undiscountedPrice.reset();
    ui->totalAmount->setText(formatDecimals(*price));
    paymentRefresh();
    ui->employeeId->setFocus();
}

void TSaleForm::priceLabelClick()
{
    TNumPadForm pad(this);
    if (pad.exec() != mrOk)
        return;
    ui->price->setText(pad.num()->text());
    priceEnter();
}

void TSaleForm::discountButtonClick()
{
    TDiscountListForm list(this);
    list.actionPanel->hide();
    list.showAll()->setChecked(false);
    if (list.exec() != mrOk) {
        ui->discount->clear();
        discountRef = {};
        if (undiscountedPrice) {
            const double price = *undiscountedPrice;
            undiscountedPrice.reset();
            showPrice(price);
            paymentRefresh();
        }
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
    // Another discount replaces the one chosen before: both apply to the price before any.
    const std::optional<double> price
        = undiscountedPrice ? undiscountedPrice : typedAmount(ui->price->text());
    if (!price) {
        refuse(QStringLiteral("金額錯誤."), ui->price);
        return;
    }
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = chosen;
    setServicePrice(*price);
}

void TSaleForm::setServicePrice(double undiscounted)
{
    dbCursor<Discount> discount;
    if (discount.at(discountRef)) {
        undiscountedPrice = undiscounted;
        showPrice(std::max(0.0, discountedPrice(*discount.get(), undiscounted)));
    } else {
        undiscountedPrice.reset();
        showPrice(undiscounted);
    }
    paymentRefresh();
}

void TSaleForm::showPrice(double price)
{
    ui->price->setText(formatDecimals(price));
    ui->totalAmount->setText(ui->price->text());
}

void TSaleForm::selectEmployeeButtonClick()
{
    const dbReference<Employee> picked = pickEmployee(this, RoleFilter::sale);
    clearEmployee();
    if (picked.isNull())
        return;
    showEmployee(picked);
    paymentRefresh();
}

void TSaleForm::employeeIdEnter()
{
    const QString id = ui->employeeId->text();
    clearEmployee();
    if (id.isEmpty())
        return;
    dbQuery query;
    query = "id=", id;
    dbCursor<Employee> employee;
    if (employee.select(query) == 0) {
        infoBox(QStringLiteral("找不到員工編號."), this);
        return;
    }
    showEmployee(employee.currentId());
    paymentRefresh();
}

void TSaleForm::showEmployee(dbReference<Employee> employee)
{
    dbCursor<Employee> record;
    if (!record.at(employee))
        return;
    employeeRef = employee;
    ui->employeeId->setText(QString::fromUtf8(record->id));
    ui->employee->setText(QString::fromUtf8(record->name));
}

void TSaleForm::clearEmployee()
{
    employeeRef = {};
    ui->employeeId->clear();
    ui->employee->clear();
}

void TSaleForm::paymentRefresh()
{
    const double due = typedAmount(ui->totalAmount->text()).value_or(0);
    ui->receive->setText(formatDecimals(due));
    ui->change->setText(QStringLiteral("0"));
    ui->receive->selectAll();
    ui->receive->setFocus();
    showOnCustomerDisplay(displayPort, ui->totalAmount->text(), 1);
}

void TSaleForm::receiveEnter()
{
    const std::optional<double> received = typedAmount(ui->receive->text());
    if (!received) {
        refuse(QStringLiteral("金額錯誤."), ui->receive);
        return;
    }
    const double due = typedAmount(ui->totalAmount->text()).value_or(0);
    const double change = *received - due;
    if (change < 0) {
        infoBox(QStringLiteral("收取金額不能少過總金額."), this);
        ui->receive->setText(formatDecimals(due));
        ui->change->setText(QStringLiteral("0"));
        ui->receive->selectAll();
        return;
    }
    ui->receive->setText(formatDecimals(*received));
    ui->change->setText(formatDecimals(change));
    ui->saveButton->setFocus();
    changeConfirmed = true;
}

void TSaleForm::receiveLabelClick()
{
    TNumPadForm pad(this);
    if (pad.exec() != mrOk)
        return;
    ui->receive->setText(pad.num()->text());
    receiveEnter();
}

std::optional<int> TSaleForm::typedMinutes() const
{
    const std::optional<int64_t> minutes = typedInteger(ui->minute->text(), 0, minutesHighest);
    return minutes ? std::optional<int>(int(*minutes)) : std::nullopt;
}

std::optional<TSaleForm::Refusal> TSaleForm::saveRefusal() const
{
    if (ui->description->text().trimmed().isEmpty())
        return Refusal { QStringLiteral("請輸入消費類型."), ui->description };
    if (!typedAmount(ui->price->text()))
        return Refusal { QStringLiteral("金額錯誤."), ui->price };
    if (!typedInteger(ui->markRate->text(), 0, markRateHighest))
        return Refusal { QStringLiteral("所得值分倍率錯誤."), ui->markRate };
    // Minutes, invoice number and start time are checked here too: the save passes no sale that
    // the booking could not store.
    if (!typedMinutes())
        return Refusal { QStringLiteral("分鐘/次錯誤."), ui->minute };
    if (!typedInteger(ui->invoiceNo->text(), 0, int4Highest))
        return Refusal { QStringLiteral("發票編號錯誤."), ui->invoiceNo };
    if (!typedTimeOfDay(ui->transTime->text()))
        return Refusal { QStringLiteral("時間錯誤."), ui->transTime };
    // The change must have been confirmed by Enter in the amount received after the last change
    // of the amounts; the payment refresh's "0" for the amount due received is 0 shown.
    const std::optional<double> received = typedAmount(ui->receive->text());
    const std::optional<double> due = typedAmount(ui->totalAmount->text());
    if (!received || !due || *received - *due < 0 || ui->change->text() != formatDecimals(*received - *due))
        return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    return std::nullopt;
}

void TSaleForm::saveActionExecute()
{
    if (ui->saveButton->isHidden())
        return;
    if (const std::optional<Refusal> refusal = saveRefusal()) {
        refuse(refusal->message, refusal->field);
        return;
    }
    done(mrOk);
}

void TSaleForm::bookingCommitted()
{
    if (changeConfirmed) {
        showOnCustomerDisplay(displayPort, ui->change->text(), 4);
        openCashDrawer(drawerPort);
    }
    printReceipts(autoPrintCount);
}

void TSaleForm::cancelActionExecute()
{
    done(mrCancel);
}

void TSaleForm::printActionExecute()
{
    printReceipts(1);
}

void TSaleForm::helpActionExecute()
{
    openHelpPage(HelpPage::sale);
}

SaleReceipt TSaleForm::receiptTexts() const
{
    return { .transDate = ui->transDate->dateTime(),
        .invoiceNo = ui->invoiceNo->text(),
        .member = ui->member->text(),
        .memberName = ui->memberName->text(),
        .description = ui->description->text(),
        .minute = ui->minute->text(),
        .price = ui->price->text(),
        .totalAmount = ui->totalAmount->text(),
        .payment = ui->payment->currentText(),
        .receive = ui->receive->text(),
        .employee = ui->employee->text(),
        .change = ui->change->text() };
}

void TSaleForm::printReceipts(int copies)
{
    const SaleReceipt texts = receiptTexts();
    QString error;
    // A receipt that does not print is told; the sale stays stored, and its receipt can be printed
    // again from the member's activity.
    if (!printReceiptCopies(
            copies, [&texts](ReceiptBuilder& receipt) { drawSaleReceipt(receipt, texts); }, &error))
        warningBox(error, this);
}

void TSaleForm::refuse(const QString& message, QLineEdit* field)
{
    infoBox(message, this);
    field->selectAll();
    field->setFocus();
}
