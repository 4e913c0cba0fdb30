#include "sales/TSaleForm.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/BuyerBoxes.h"
#include "packages/DiscountUses.h"
#include "packages/Discounts.h"
#include "packages/Services.h"
#include "packages/TDiscountListForm.h"
#include "packages/TServiceListForm.h"
#include "sales/ReceiptBuilder.h"
#include "sales/SaleReceipt.h"
#include "sales/Sales.h"
#include "staff/Employees.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/NumberPad.h"
#include "ui/WindowPlacement.h"
#include "ui_TSaleForm.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int minutesHighest = std::numeric_limits<int2>::max();
constexpr int markRateHighest = 100;

} // namespace

TSaleForm::TSaleForm(TakingsMode mode, QWidget* owner)
    : TTakingsBaseForm(mode, owner)
    , ui(std::make_unique<Ui::TSaleForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    setUpTakings(*ui,
        { .cancelButton = ui->cancelButton,
            .receivedLabel = ui->receiveLabel,
            .employeeRole = RoleFilter::sale,
            .helpPage = HelpPage::sale,
            .dueRefusal = QStringLiteral("金額錯誤."),
            .receivedRefusal = QStringLiteral("金額錯誤.") });
    connect(ui->selectServiceButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectServiceButtonClick(); }));
    connect(ui->halfButton, &QAbstractButton::clicked, this, guarded(this, [this] { halfButtonClick(); }));
    connect(ui->discountButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { discountButtonClick(); }));
    connect(ui->priceLabel, &TLabel3D::clicked, this, guarded(this, [this] { priceLabelClick(); }));

    for (TALEdit* field : { ui->serviceId, ui->employeeId, ui->discount, ui->invoiceNo })
        field->SetCharCase(ecUpperCase);
    // Enter in the invoice number or the discount looks the service up again, as in its number.
    for (TALEdit* field : { ui->serviceId, ui->invoiceNo, ui->discount })
        guardedOnEnter(this, field, [this] { serviceIdEnter(); });
    guardedOnEnter(this, ui->minute, [this] { minuteEnter(); });
    guardedOnEnter(this, ui->price, [this] { priceEnter(); });

    const dbDateTime now = dbDateTime::current();
    ui->transDate->setDateTime(toDateTime(now));
    ui->transTime->setText(timeOfDayText(now));
    start.opened(ui->transDate->date());
}

TSaleForm::~TSaleForm() = default;

TTakingsBaseForm::Takings TSaleForm::takings(TakingsStep step)
{
    return { step == TakingsStep::save ? saveRefusal() : numbersRefusal(),
        receiptOf(receiptTexts(), drawSaleReceipt) };
}

void TSaleForm::prepareSale(dbReference<Member> member)
{
    memberRef = member;
    showBuyer(member, ui->member, ui->memberName, ui->vip);
    ui->invoiceNo->setText(QString::number(nextSaleInvoiceNo()));
}

void TSaleForm::showSale(const Sale& sale)
{
    serviceRef = sale.service;
    dbCursor<Service> service;
    if (const Service* shown = service.at(sale.service))
        ui->serviceId->setText(QString::fromUtf8(shown->id));

    memberRef = sale.member;
    // No member line on the receipt of a sale without a member.
    showBuyer(sale.member, ui->member, ui->memberName, ui->vip);
    discountRef = discountOfUse(sale.discountUse);
    ui->discount->setText(nameOf(discountRef));
    undiscountedPrice.reset();

    // Its minutes and service entered again move only its time of day, as long as the start they
    // give lies before now.
    start.showStored(toDateTime(sale.transDate).date());
    ui->transDate->setDateTime(toDateTime(sale.transDate));
    ui->transTime->setText(timeOfDayText(sale.transDate));
    ui->description->setText(QString::fromUtf8(sale.description));
    ui->refNo->setText(QString::fromUtf8(sale.refNo));
    ui->markRate->setText(QString::number(sale.markRate));
    ui->invoiceNo->setText(QString::number(sale.invoiceNo));
    showPrice(sale.price);
    ui->minute->setText(QString::number(sale.minute));
    // Edited again, a sale stored without a method keeps none.
    showTakings({ .method = sale.payment, .received = sale.receive, .employee = sale.employee });
}

void TSaleForm::readSale(Sale& sale)
{
    sale.member = memberRef;
    sale.service = serviceRef;
    const std::optional<dbDateTime> started = startMoment();
    if (!started)
        throw ConversionError(ui->transTime->text());
    sale.transDate = *started;
    sale.description = buffer.add(ui->description->text().toUtf8().constData());
    sale.refNo = buffer.add(ui->refNo->text().toUtf8().constData());
    sale.price = checkedPaidAmountIn(ui->price);
    sale.minute = int2(checkedInteger(ui->minute->text(), 0, minutesHighest));
    sale.markRate = int1(checkedInteger(ui->markRate->text(), 0, markRateHighest));
    sale.receive = checkedPaidAmountIn(ui->receive);
    sale.invoiceNo = int4(checkedInteger(ui->invoiceNo->text(), 0, int4Highest));
    sale.discountUse = replacedDiscountUse(sale.discountUse, memberRef, discountRef, *started);
    const TakingsRead paid = readTakings(sale.price);
    sale.payment = paid.method;
    sale.paymentCost = paid.paymentCost;
    sale.employee = paid.employee;
}

void TSaleForm::applyService(dbReference<Service> service)
{
    dbCursor<Service> record;
    const Service* chosen = record.at(service);
    if (!chosen)
        return;
    serviceRef = service;
    ui->serviceId->setText(QString::fromUtf8(chosen->id));
    ui->description->setText(nameOf(chosen->category) + " " + nameOf(chosen->period));
    ui->minute->setText(QString::number(chosen->minute));
    setServicePrice(chosen->price);
    showStartTime(chosen->minute);
    ui->minute->selectAll();
    ui->minute->setFocus();
}

void TSaleForm::showStartTime(int minutes)
{
    const QDateTime moment = start.startOf(minutes, ui->transDate->date());
    ui->transDate->setDateTime(moment);
    ui->transTime->setText(timeOfDayText(toDbDateTime(moment)));
}

std::optional<dbDateTime> TSaleForm::startMoment() const
{
    return momentAt(ui->transDate->dateTime(), ui->transTime->text());
}

void TSaleForm::selectServiceButtonClick()
{
    const dbReference<Service> picked = pickService(this);
    if (!picked.isNull())
        applyService(picked);
}

void TSaleForm::serviceIdEnter()
{
    const dbReference<Service> numbered = serviceNumbered(ui->serviceId, this);
    if (!numbered.isNull())
        applyService(numbered);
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
        refuseBox(ui->minute, QStringLiteral("分鐘/次錯誤."));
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
        refuseBox(ui->minute, QStringLiteral("分鐘/次錯誤."));
        return;
    }
    ui->minute->setText(QString::number(*minutes + service->minute / 2));
    minuteEnter();
}

void TSaleForm::priceEnter()
{
    const std::optional<double> price = paidAmountIn(ui->price);
    if (!price) {
        refuseBox(ui->price, QStringLiteral("金額錯誤."));
        return;
    }
    // A typed price is the amount charged; a discount chosen later starts from it.
    undiscountedPrice.reset();
    showTotal(*price);
    ui->employeeId->setFocus();
}

void TSaleForm::priceLabelClick()
{
    if (typeOnNumberPad(ui->price, this))
        priceEnter();
}

void TSaleForm::discountButtonClick()
{
    const DiscountPick pick = pickDiscountFor(this, memberRef, true);
    if (pick.cancelled) {
        ui->discount->clear();
        discountRef = {};
        if (undiscountedPrice) {
            const double price = *undiscountedPrice;
            undiscountedPrice.reset();
            showAmount(ui->price, price);
            showTotal(price);
        }
        return;
    }
    dbCursor<Discount> discount;
    if (!discount.at(pick.discount))
        return;
    // Another discount replaces the one chosen before: both apply to the price before any.
    const std::optional<double> price = undiscountedPrice ? undiscountedPrice : paidAmountIn(ui->price);
    if (!price) {
        refuseBox(ui->price, QStringLiteral("金額錯誤."));
        return;
    }
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = pick.discount;
    setServicePrice(*price);
}

void TSaleForm::setServicePrice(double undiscounted)
{
    dbCursor<Discount> discount;
    if (discount.at(discountRef)) {
        undiscountedPrice = undiscounted;
        showWorkedOutAmount(ui->price, std::max(0.0, discountedPrice(*discount.get(), undiscounted)));
    } else {
        undiscountedPrice.reset();
        showWorkedOutAmount(ui->price, undiscounted);
    }
    showTotal(*heldFigure(ui->price));
}

void TSaleForm::showPrice(double price)
{
    showAmount(ui->price, price);
    showAmount(ui->totalAmount, price);
}

void TSaleForm::showTotal(double total)
{
    showAmount(ui->totalAmount, total);
    refreshPayment();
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
    if (std::optional<Refusal> refusal = numbersRefusal())
        return refusal;
    // The change must have been confirmed by Enter in the amount received after the last change
    // of the amounts; the payment refresh's "0" for the amount due received is 0 shown.
    if (!changeAgrees())
        return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    return std::nullopt;
}

std::optional<TSaleForm::Refusal> TSaleForm::numbersRefusal() const
{
    if (!paidAmountIn(ui->price))
        return Refusal { QStringLiteral("金額錯誤."), ui->price };
    if (std::optional<Refusal> refusal = unconfirmedPrice(ui->price, ui->totalAmount))
        return refusal;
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
    if (!paidAmountIn(ui->receive))
        return Refusal { QStringLiteral("收取或找贖金額錯誤."), ui->receive };
    return std::nullopt;
}

SaleReceipt TSaleForm::receiptTexts() const
{
    const std::optional<dbDateTime> moment = startMoment();
    return { .transDate = moment ? toDateTime(*moment) : ui->transDate->dateTime(),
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
