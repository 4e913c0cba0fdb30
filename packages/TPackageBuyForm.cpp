#include "packages/TPackageBuyForm.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "members/BuyerBoxes.h"
#include "members/Members.h"
#include "members/TMemberListForm.h"
#include "packages/DiscountUses.h"
#include "packages/Discounts.h"
#include "packages/PackageBuyReceipt.h"
#include "packages/PackageBuyRules.h"
#include "packages/PackageBuys.h"
#include "packages/Services.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TServiceListForm.h"
#include "sales/PaymentMethods.h"
#include "sales/ReceiptBuilder.h"
#include "staff/Employees.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/NumberPad.h"
#include "ui/WindowPlacement.h"
#include "ui_TPackageBuyForm.h"

#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr int minutesLimit = std::numeric_limits<int2>::max();

// A box whose text is not a number of its kind; what() is the message the window shows for it.
struct WrongNumber : std::runtime_error {
    WrongNumber(TALEdit* box, const QString& message)
        : std::runtime_error(message.toStdString())
        , box(box)
    {
    }
    TALEdit* box;
};

} // namespace

TPackageBuyForm::TPackageBuyForm(TakingsMode mode, QWidget* owner)
    : TTakingsBaseForm(mode, owner)
    , ui(std::make_unique<Ui::TPackageBuyForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    setUpTakings(*ui,
        { .cancelButton = ui->uCancel,
            .receivedLabel = ui->Label27,
            .secondEmployee = Setup::Employee { ui->employeeId2, ui->employee2, ui->selectEmployee2Button },
            .employeeRole = RoleFilter::buyPackage,
            .helpPage = HelpPage::buyPackage,
            .dueRefusal = buyNumberMessage(BuyNumber::totalAmount),
            .receivedRefusal = buyNumberMessage(BuyNumber::receive) });
    auto step = [this](void (TPackageBuyForm::*handler)()) {
        return [this, handler] { runStep([this, handler] { (this->*handler)(); }); };
    };
    connect(ui->selectServiceButton, &QAbstractButton::clicked, this,
        step(&TPackageBuyForm::selectServiceButtonClick));
    connect(ui->addItemButton, &QAbstractButton::clicked, this, step(&TPackageBuyForm::addItemButtonClick));
    connect(ui->selectPackageButton, &QAbstractButton::clicked, this,
        step(&TPackageBuyForm::selectPackageButtonClick));
    connect(ui->cancelButton, &QAbstractButton::clicked, this, step(&TPackageBuyForm::cancelButtonClick));
    connect(ui->share1Button, &QAbstractButton::clicked, this, step(&TPackageBuyForm::share1ButtonClick));
    connect(ui->share2Button, &QAbstractButton::clicked, this, step(&TPackageBuyForm::share2ButtonClick));
    connect(ui->discountButton, &QAbstractButton::clicked, this, step(&TPackageBuyForm::discountButtonClick));
    connect(ui->Label4, &TLabel3D::clicked, this, step(&TPackageBuyForm::Label4Click));
    connect(ui->isShare, &QCheckBox::toggled, this, &TPackageBuyForm::isShareClick);
    connect(ui->transDate, &QDateTimeEdit::dateTimeChanged, this, &TPackageBuyForm::transDateChange);

    ui->price->setOnEnter(step(&TPackageBuyForm::priceKeyPress));
    for (TALEdit* box : { ui->time, ui->markRate })
        box->setOnEnter(step(&TPackageBuyForm::timeKeyPress));
    for (TALEdit* box : { ui->serviceId, ui->discount, ui->invoiceNo, ui->packageDescription })
        box->setOnEnter(step(&TPackageBuyForm::serviceIdKeyPress));
    for (TALEdit* box : { ui->serviceId, ui->packageDescription, ui->discount, ui->invoiceNo, ui->employeeId,
             ui->employeeId2 })
        box->SetCharCase(ecUpperCase);

    ui->vip->hide();
    ui->usedPanel->setHidden(newMode());
    ui->timePanel->hide();
    ui->minutePanel->hide();
    ui->sharePanel->hide();

    const dbDateTime now = dbDateTime::current();
    {
        const QSignalBlocker quiet(ui->transDate);
        ui->transDate->setDateTime(toDateTime(now));
    }
    ui->expireDate->setDateTime(toDateTime(newPackageExpiry(now)));
    showAmountDue();
}

TPackageBuyForm::~TPackageBuyForm() = default;

TTakingsBaseForm::Takings TPackageBuyForm::takings(TakingsStep step)
{
    return { step == TakingsStep::save ? saveRefusal() : numbersRefusal(),
        receiptOf(receiptTexts(), drawPackageBuyReceipt) };
}

QString TPackageBuyForm::packageNumber() const
{
    return ui->id->text();
}

bool TPackageBuyForm::newMode() const
{
    return mode() == TakingsMode::newRecord;
}

void TPackageBuyForm::runStep(const std::function<void()>& step)
{
    runAction(this, [&] {
        try {
            step();
        } catch (const WrongNumber& wrong) {
            refuseBox(wrong.box, QString::fromStdString(wrong.what()));
        }
    });
}

TALEdit* TPackageBuyForm::numberBox(BuyNumber number) const
{
    switch (number) {
    case BuyNumber::price:
        return ui->price;
    case BuyNumber::markRate:
        return ui->markRate;
    case BuyNumber::time:
        return ui->time;
    case BuyNumber::minute:
        return ui->minute;
    case BuyNumber::minuteFree:
        return ui->minuteFree;
    case BuyNumber::priceFree:
        return ui->priceFree;
    case BuyNumber::priceLeft:
        return ui->priceLeft;
    case BuyNumber::minuteLeft:
        return ui->minuteLeft;
    case BuyNumber::invoiceNo:
        return ui->invoiceNo;
    case BuyNumber::totalAmount:
        return ui->totalAmount;
    case BuyNumber::receive:
        return ui->receive;
    }
    Q_UNREACHABLE();
}

std::optional<double> TPackageBuyForm::numberIn(BuyNumber number) const
{
    const TALEdit* box = numberBox(number);
    if (const std::optional<double> held = heldFigure(box))
        return held;
    return typedBuyNumber(number, box->text());
}

double TPackageBuyForm::valueOf(BuyNumber number) const
{
    const std::optional<double> value = numberIn(number);
    if (!value)
        throw WrongNumber(numberBox(number), buyNumberMessage(number));
    return *value;
}

int TPackageBuyForm::wholeValueOf(BuyNumber number) const
{
    return int(valueOf(number));
}

TTakingsBaseForm::Refusal TPackageBuyForm::wrongNumber(BuyNumber number) const
{
    return Refusal { buyNumberMessage(number), numberBox(number) };
}

std::optional<TTakingsBaseForm::Refusal> TPackageBuyForm::numbersRefusal() const
{
    for (BuyNumber number : checkedBuyNumbers(ui->timePanel->isVisible(), newMode()))
        if (!numberIn(number))
            return wrongNumber(number);
    return unconfirmedPrice(ui->price, ui->totalAmount);
}

void TPackageBuyForm::preparePackageBuy(dbReference<Member> member)
{
    memberRef = member;
    showBuyer(member, ui->member, ui->chinese, ui->vip);
    ui->id->setText(proposedPackageNumber(member));
    if (const std::optional<int> invoiceNo = proposedPackageInvoiceNo())
        ui->invoiceNo->setText(QString::number(*invoiceNo));
}

void TPackageBuyForm::showPackageBuy(const PackageBuy& purchase)
{
    memberRef = purchase.member;
    showBuyer(purchase.member, ui->member, ui->chinese, ui->vip);

    serviceRef = purchase.service;
    const bool serviceMayBeChosen = purchase.service.isNull() && purchase.minute > 0;
    ui->selectServiceButton->setEnabled(serviceMayBeChosen);
    ui->serviceId->setEnabled(serviceMayBeChosen);
    dbCursor<Service> services;
    if (const Service* service = services.at(purchase.service)) {
        ui->serviceId->setText(QString::fromUtf8(service->id));
        ui->service->setText(nameOf(service->category));
    } else {
        ui->service->setText(QStringLiteral("任何服務"));
    }
    discountRef = discountOfUse(purchase.discountUse);
    ui->discount->setText(nameOf(discountRef));

    {
        const QSignalBlocker quiet(ui->transDate);
        ui->transDate->setDateTime(toDateTime(purchase.transDate));
    }
    ui->expireDate->setDateTime(toDateTime(purchase.expireDate));
    ui->id->setText(QString::fromUtf8(purchase.id));
    ui->description->setText(QString::fromUtf8(purchase.description));
    ui->refNo->setText(QString::fromUtf8(purchase.refNo));
    ui->remark->setPlainText(QString::fromUtf8(purchase.remark));
    ui->isShare->setChecked(purchase.isShare);
    ui->sharePanel->setVisible(purchase.isShare);
    ui->shareUser1->setText(QString::fromUtf8(purchase.shareUser1));
    ui->shareUser2->setText(QString::fromUtf8(purchase.shareUser2));

    showAmount(ui->price, purchase.price);
    showAmount(ui->priceFree, purchase.priceFree);
    showAmount(ui->priceLeft, purchase.priceLeft);
    ui->minute->setText(QString::number(purchase.minute));
    ui->minuteFree->setText(QString::number(purchase.minuteFree));
    ui->minuteLeft->setText(QString::number(purchase.minuteLeft));
    ui->markRate->setText(QString::number(purchase.markRate));
    ui->invoiceNo->setText(QString::number(purchase.invoiceNo));
    ui->minutePanel->setVisible(!purchase.service.isNull());
    showAmount(ui->totalAmount, purchase.price);
    // Changed again, a purchase stored without a method keeps none.
    showTakings({ .method = purchase.payment,
        .received = purchase.receive,
        .employee = purchase.employee,
        .secondEmployee = purchase.employee2 });
}

void TPackageBuyForm::readPackageBuy(PackageBuy& purchase)
{
    auto text = [this](const QString& value) { return buffer.add(value.toUtf8().constData()); };
    purchase.member = memberRef;
    purchase.service = serviceRef;
    purchase.transDate = toDbDateTime(ui->transDate->dateTime());
    purchase.expireDate = toDbDateTime(ui->expireDate->dateTime());
    purchase.id = text(ui->id->text());
    purchase.description = text(ui->description->text());
    purchase.refNo = text(ui->refNo->text());
    purchase.remark = text(ui->remark->toPlainText());
    purchase.markRate = int1(wholeValueOf(BuyNumber::markRate));
    purchase.invoiceNo = int4(wholeValueOf(BuyNumber::invoiceNo));
    purchase.receive = valueOf(BuyNumber::receive);

    purchase.discountUse
        = replacedDiscountUse(purchase.discountUse, memberRef, discountRef, purchase.transDate);

    purchase.isShare = ui->isShare->isChecked();
    purchase.shareUser1 = purchase.isShare ? text(ui->shareUser1->text()) : kesEmptyText;
    purchase.shareUser2 = purchase.isShare ? text(ui->shareUser2->text()) : kesEmptyText;
    purchase.price = valueOf(BuyNumber::price);
    purchase.priceFree = valueOf(BuyNumber::priceFree);
    purchase.minute = int2(wholeValueOf(BuyNumber::minute));
    purchase.minuteFree = int2(wholeValueOf(BuyNumber::minuteFree));
    if (newMode()) {
        purchase.priceLeft = purchase.price + purchase.priceFree;
        purchase.minuteLeft = int2(purchase.minute + purchase.minuteFree);
    } else {
        purchase.priceLeft = valueOf(BuyNumber::priceLeft);
        purchase.minuteLeft = int2(wholeValueOf(BuyNumber::minuteLeft));
    }
    const TakingsRead paid = readTakings(purchase.price);
    purchase.payment = paid.method;
    purchase.paymentCost = paid.paymentCost;
    purchase.employee = paid.employee;
    purchase.employee2 = paid.secondEmployee;
}

PackageBuyReceipt TPackageBuyForm::receiptTexts() const
{
    PackageBuyReceipt texts;
    texts.invoiceNo = ui->invoiceNo->text();
    texts.transDate = ui->transDate->dateTime();
    texts.member = ui->member->text();
    texts.chinese = ui->chinese->text();
    texts.service = ui->service->text();
    texts.description = ui->description->text();
    texts.price = ui->price->text();
    texts.priceFree = ui->priceFree->text();
    texts.minutesPackage = !ui->minutePanel->isHidden();
    texts.minute = ui->minute->text();
    texts.minuteFree = ui->minuteFree->text();
    texts.totalAmount = ui->totalAmount->text();
    texts.payment = ui->payment->currentText();
    texts.receive = ui->receive->text();
    texts.employee = ui->employee->text();
    texts.change = ui->change->text();
    return texts;
}

void TPackageBuyForm::serviceIdKeyPress()
{
    const dbReference<Service> numbered = serviceNumbered(ui->serviceId, this);
    if (!numbered.isNull())
        takeService(numbered, false);
}

void TPackageBuyForm::takeService(dbReference<Service> ref, bool fromPicker)
{
    dbCursor<Service> services;
    const Service* service = services.at(ref);
    if (!service)
        return;
    serviceRef = ref;
    if (fromPicker)
        ui->serviceId->setText(QString::fromUtf8(service->id));
    ui->service->setText(nameOf(service->category));
    ui->description->setText(servicePackageType(*service, formatDecimals(service->price)));
    ui->description->setReadOnly(true);
    if (newMode()) {
        ui->timePanel->show();
        ui->time->selectAll();
        ui->time->setFocus();
    }
}

void TPackageBuyForm::selectServiceButtonClick()
{
    const dbReference<Service> picked = pickService(this);
    if (!picked.isNull())
        takeService(picked, true);
}

void TPackageBuyForm::timeKeyPress()
{
    // The times are asked only of a new purchase; a stored one keeps its price and minutes.
    if (ui->timePanel->isHidden()) {
        focusNextChild();
        return;
    }
    addItemButtonClick();
}

void TPackageBuyForm::addItemButtonClick()
{
    dbCursor<Service> services;
    const Service* chosen = services.at(serviceRef);
    if (!chosen)
        return;
    const Service service = *chosen;
    const int times = wholeValueOf(BuyNumber::time);
    const double price = service.price * times;
    const int minutes = service.minute * times;
    if (price > amountHighest || minutes > minutesLimit)
        throw WrongNumber(ui->time, buyNumberMessage(BuyNumber::time));
    showWorkedOutCents(ui->price, price);
    showAmount(ui->totalAmount, valueOf(BuyNumber::price));
    ui->minute->setText(QString::number(minutes));
    ui->minutePanel->show();

    TPackageListForm offers(this);
    offers.categoryFilter = service.category;
    offers.countFilter = times;
    offers.actionPanel->hide();
    offers.refreshList();
    dbCursor<Package> packages;
    if (const Package* offer = packages.at(offers.takenOffer(false))) {
        ui->priceFree->setText(QStringLiteral("0"));
        const int freeMinutes = service.minute * offer->countFree;
        ui->minuteFree->setText(QString::number(freeMinutes));
        showAmount(ui->priceLeft, valueOf(BuyNumber::price));
        ui->minuteLeft->setText(QString::number(minutes + freeMinutes));
        ui->packageDescription->setText(QString::fromUtf8(offer->description));
        ui->expireDate->setDateTime(toDateTime(offerExpiry(offer->day)));
    } else {
        dropOffer();
    }
    refreshPayment();
}

void TPackageBuyForm::selectPackageButtonClick()
{
    TPackageListForm offers(this);
    offers.actionPanel->hide();
    offers.refreshList();
    dbCursor<Package> packages;
    if (const Package* offer = packages.at(offers.takenOffer(true))) {
        showWorkedOutCents(ui->price, offer->price);
        ui->packageDescription->setText(QString::fromUtf8(offer->description));
    } else {
        dropOffer();
    }
    cashPackageStep();
}

void TPackageBuyForm::priceKeyPress()
{
    cashPackageStep();
}

void TPackageBuyForm::cashPackageStep()
{
    const double price = valueOf(BuyNumber::price);
    dbQuery samePrice;
    samePrice = "price=", price, "order by _oid";
    dbCursor<Package> offers;
    if (offers.select(samePrice) > 0) {
        // The balance is the price with the free amount: it must stay an amount a box takes.
        const QString free = centsBoxText(offers->priceFree);
        if (price + parseRealText(free) > amountHighest)
            throw WrongNumber(ui->price, buyNumberMessage(BuyNumber::price));
        showWorkedOutCents(ui->priceFree, offers->priceFree);
        showCents(ui->priceLeft, price + valueOf(BuyNumber::priceFree));
        ui->packageDescription->setText(QString::fromUtf8(offers->description));
        ui->expireDate->setDateTime(toDateTime(offerExpiry(offers->day)));
    } else {
        ui->priceFree->setText(QStringLiteral("0"));
        showCents(ui->priceLeft, price);
    }
    ui->payment->setFocus();
    showAmount(ui->totalAmount, price);
    showAmountDue();
    refreshPayment();
}

void TPackageBuyForm::cancelButtonClick()
{
    dropOffer();
}

void TPackageBuyForm::dropOffer()
{
    ui->priceFree->setText(QStringLiteral("0"));
    ui->minuteFree->setText(QStringLiteral("0"));
    copyFigure(ui->price, ui->priceLeft);
    ui->minuteLeft->setText(ui->minute->text());
    ui->packageDescription->clear();
}

void TPackageBuyForm::transDateChange()
{
    ui->expireDate->setDateTime(toDateTime(expiryOfPurchaseDate(ui->transDate->date())));
}

void TPackageBuyForm::isShareClick()
{
    const bool shared = ui->isShare->isChecked();
    ui->sharePanel->setVisible(shared);
    ui->markRate->setText(shared ? QStringLiteral("0") : QStringLiteral("1"));
    ui->markRate->setEnabled(!shared);
}

void TPackageBuyForm::discountButtonClick()
{
    // The price before any discount: a price changed since the last discount is the new one.
    if (undiscounted && ui->price->text() != undiscounted->discountedPrice)
        undiscounted.reset();
    const DiscountPick pick = pickDiscountFor(this, memberRef, true);
    if (pick.cancelled) {
        ui->discount->clear();
        discountRef = {};
        if (undiscounted) {
            showHeldFigure(ui->price, undiscounted->price.figure, undiscounted->price.text);
            showHeldFigure(ui->priceLeft, undiscounted->priceLeft.figure, undiscounted->priceLeft.text);
            showAmount(ui->totalAmount, undiscounted->price.figure);
            undiscounted.reset();
            refreshPayment();
        }
        return;
    }
    dbCursor<Discount> discounts;
    const Discount* discount = discounts.at(pick.discount);
    if (!discount)
        return;
    if (!undiscounted)
        undiscounted = Undiscounted { { ui->price->text(), valueOf(BuyNumber::price) },
            { ui->priceLeft->text(), valueOf(BuyNumber::priceLeft) }, QString() };
    const double discounted = std::max(0.0, discountedPrice(*discount, undiscounted->price.figure));
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = pick.discount;
    showWorkedOutAmount(ui->price, discounted);
    showAmount(ui->totalAmount, valueOf(BuyNumber::price));
    undiscounted->discountedPrice = ui->price->text();
    if (undiscounted->priceLeft.figure > discounted)
        showWorkedOutAmount(ui->priceLeft, valueOf(BuyNumber::priceFree) + valueOf(BuyNumber::price));
    else
        showHeldFigure(ui->priceLeft, undiscounted->priceLeft.figure, undiscounted->priceLeft.text);
    refreshPayment();
}

void TPackageBuyForm::pickShareUser(TALEdit* box)
{
    dbCursor<Member> members;
    const Member* member = members.at(pickMember(this));
    box->setText(member ? QString::fromUtf8(member->id) : QString());
}

void TPackageBuyForm::share1ButtonClick()
{
    pickShareUser(ui->shareUser1);
}

void TPackageBuyForm::share2ButtonClick()
{
    pickShareUser(ui->shareUser2);
}

void TPackageBuyForm::Label4Click()
{
    if (typeOnNumberPad(ui->price, this))
        cashPackageStep();
}

std::optional<TTakingsBaseForm::Refusal> TPackageBuyForm::saveRefusal() const
{
    if (newMode() && packageNumberTaken(memberRef, ui->id->text()))
        return Refusal { QStringLiteral("套票編號已存在.") };
    if (ui->description->text().isEmpty())
        return Refusal { QStringLiteral("請輸入消費類型.") };
    if (std::optional<Refusal> refusal = numbersRefusal())
        return refusal;
    // Every number read below has passed its check.
    if (wholeValueOf(BuyNumber::minute) + wholeValueOf(BuyNumber::minuteFree) > minutesLimit)
        return wrongNumber(BuyNumber::minuteFree);
    // A new purchase's balance is its price with the free amount.
    if (newMode() && valueOf(BuyNumber::price) + valueOf(BuyNumber::priceFree) > amountHighest)
        return wrongNumber(BuyNumber::priceFree);
    if (ui->isShare->isChecked()) {
        for (const TALEdit* share : { ui->shareUser1, ui->shareUser2 })
            if (const QString unknown = unknownMemberRefusal(share->text()); !unknown.isEmpty())
                return Refusal { unknown };
    }
    if (!changeAgrees())
        return Refusal { QStringLiteral("收取或找贖金額錯誤.") };
    return std::nullopt;
}
