#include "packages/TPackageBuyForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "devices/PosDevices.h"
#include "members/TMemberListForm.h"
#include "packages/DiscountUses.h"
#include "packages/PackageBuyReceipt.h"
#include "packages/PackageBuyRules.h"
#include "packages/PackageBuys.h"
#include "packages/TDiscountListForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TServiceListForm.h"
#include "sales/PaymentMethods.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptLayout.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TNumPadForm.h"
#include "ui/WindowPlacement.h"
#include "ui_TPackageBuyForm.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr int64_t secondsPerDay = 86400;
constexpr int displayAmountDue = 1;
constexpr int displayChange = 4;
constexpr int minutesLimit = std::numeric_limits<int2>::max();

// A box whose text is not a number of its kind, with the message the window shows for it.
class WrongNumber : public std::runtime_error {
public:
    WrongNumber(TALEdit* box, const QString& message)
        : std::runtime_error(message.toStdString())
        , box(box)
        , message(message)
    {
    }
    TALEdit* box;
    QString message;
};

// An amount as plain number text: no grouping, no trailing zeros.
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// A date's 23:59 of the same day.
dbDateTime atDayEnd(dbDateTime date)
{
    setTimeOfDay(date, QStringLiteral("23:59"));
    return date;
}

QDate localDate(dbDateTime date)
{
    return toDateTime(date).date();
}

// The whole number in a package number after its first "-" (all of it without one); 0 when that
// is not a whole number.
int numberPart(const QString& id)
{
    const qsizetype dash = id.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int n = (dash >= 0 ? id.mid(dash + 1) : id).toInt(&ok);
    return ok ? n : 0;
}

template <class T> QString nameOf(dbReference<T> ref)
{
    dbCursor<T> cursor;
    const T* record = cursor.at(ref);
    return record ? QString::fromUtf8(record->name) : QString();
}

// Enter in a box runs `onEnter` and goes no further.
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

TPackageBuyForm::TPackageBuyForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TPackageBuyForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->saveButton->setAction(ui->saveAction);
    ui->uCancel->setAction(ui->cancelAction);
    ui->printButton->setAction(ui->printAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, [this] { runStep([this] { saveActionExecute(); }); });
    connect(ui->cancelAction, &QAction::triggered, this, &TPackageBuyForm::cancelActionExecute);
    connect(
        ui->printAction, &QAction::triggered, this, [this] { runStep([this] { printActionExecute(); }); });
    connect(ui->helpAction, &QAction::triggered, this, &TPackageBuyForm::helpActionExecute);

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
    connect(ui->selectEmployeeButton, &QAbstractButton::clicked, this,
        step(&TPackageBuyForm::selectEmployeeButtonClick));
    connect(ui->selectEmployee2Button, &QAbstractButton::clicked, this,
        step(&TPackageBuyForm::selectEmployee2ButtonClick));
    connect(ui->Label4, &TLabel3D::clicked, this, step(&TPackageBuyForm::Label4Click));
    connect(ui->Label27, &TLabel3D::clicked, this, step(&TPackageBuyForm::Label27Click));
    connect(ui->isShare, &QCheckBox::toggled, this, &TPackageBuyForm::isShareClick);
    connect(ui->transDate, &QDateTimeEdit::dateTimeChanged, this, &TPackageBuyForm::transDateChange);
    connect(ui->payment, &QComboBox::activated, this, step(&TPackageBuyForm::paymentChange));
    ui->payment->installEventFilter(this);

    onEnterKey(ui->price, step(&TPackageBuyForm::priceKeyPress));
    for (TALEdit* box : { ui->time, ui->markRate })
        onEnterKey(box, step(&TPackageBuyForm::timeKeyPress));
    for (TALEdit* box : { ui->serviceId, ui->discount, ui->invoiceNo, ui->packageDescription })
        onEnterKey(box, step(&TPackageBuyForm::serviceIdKeyPress));
    onEnterKey(ui->receive, step(&TPackageBuyForm::receiveKeyPress));
    onEnterKey(ui->employeeId, step(&TPackageBuyForm::employeeIdKeyPress));
    onEnterKey(ui->employeeId2, step(&TPackageBuyForm::employeeId2KeyPress));
    for (TALEdit* box : { ui->serviceId, ui->packageDescription, ui->discount, ui->invoiceNo, ui->employeeId,
             ui->employeeId2 })
        box->SetCharCase(ecUpperCase);

    ui->vip->hide();
    ui->timePanel->hide();
    ui->minutePanel->hide();
    ui->sharePanel->hide();

    const dbDateTime now = dbDateTime::current();
    const QDate today = localDate(now);
    {
        const QSignalBlocker quiet(ui->transDate);
        ui->transDate->setDateTime(toDateTime(now));
    }
    ui->expireDate->setDateTime(
        toDateTime(atDayEnd(makeDbDateTime(today.year() + 1, today.month(), today.day()))));
    for (const PaymentChoice& method : paymentMethods()) {
        paymentRefs.append(method.ref);
        ui->payment->addItem(method.method);
    }
    autoPrintCount = storedAutoPrintCount();
    showOnDisplay(QStringLiteral("0"), displayAmountDue);
}

TPackageBuyForm::~TPackageBuyForm() = default;

bool TPackageBuyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->payment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runStep([this] {
                paymentChange();
                ui->receive->setFocus();
            });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TXiButton* TPackageBuyForm::printButton() const
{
    return ui->printButton;
}

TXiButton* TPackageBuyForm::saveButton() const
{
    return ui->saveButton;
}

QString TPackageBuyForm::packageNumber() const
{
    return ui->id->text();
}

bool TPackageBuyForm::newMode() const
{
    return ui->usedPanel->isHidden();
}

void TPackageBuyForm::runStep(const std::function<void()>& step)
{
    runAction(this, [&] {
        try {
            step();
        } catch (const WrongNumber& wrong) {
            infoBox(wrong.message, this);
            wrong.box->selectAll();
            wrong.box->setFocus();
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

double TPackageBuyForm::valueOf(BuyNumber number) const
{
    TALEdit* box = numberBox(number);
    const std::optional<double> value = typedBuyNumber(number, box->text());
    if (!value)
        throw WrongNumber(box, buyNumberMessage(number));
    return *value;
}

int TPackageBuyForm::wholeValueOf(BuyNumber number) const
{
    return int(valueOf(number));
}

QList<BuyNumber> TPackageBuyForm::checkedNumbers() const
{
    QList<BuyNumber> numbers { BuyNumber::price, BuyNumber::markRate };
    if (ui->timePanel->isVisible())
        numbers << BuyNumber::time;
    numbers << BuyNumber::minute << BuyNumber::minuteFree << BuyNumber::priceFree;
    if (!newMode())
        numbers << BuyNumber::priceLeft << BuyNumber::minuteLeft;
    numbers << BuyNumber::invoiceNo << BuyNumber::totalAmount << BuyNumber::receive;
    return numbers;
}

void TPackageBuyForm::preparePackageBuy(dbReference<Member> member)
{
    ui->usedPanel->hide();
    memberRef = member;
    dbCursor<Member> members;
    if (const Member* buyer = members.at(member)) {
        ui->vip->setVisible(buyer->vip);
        ui->member->setText(QString::fromUtf8(buyer->id));
        ui->chinese->setText(QString::fromUtf8(buyer->chinese));
    }

    dbQuery newest;
    newest = "member=", member, "order by transDate desc";
    dbCursor<PackageBuy> purchases;
    if (purchases.select(newest) == 0) {
        ui->id->setText(QStringLiteral("1"));
    } else {
        // Proposals run from 1 to the highest whole number, and past it start again from 1.
        int64_t n = numberPart(QString::fromUtf8(purchases->id));
        do
            n = n < 0 || n >= int4Highest ? 1 : n + 1;
        while (packageNumberTaken(member, QString::number(n)));
        ui->id->setText(QString::number(n));
    }
    const dbRow highestInvoice = dbCurrentDatabase().selectRow("SELECT max(invoiceNo) FROM PackageBuy");
    if (!highestInvoice.isNull(0) && highestInvoice.integer(0) < int4Highest)
        ui->invoiceNo->setText(QString::number(highestInvoice.integer(0) + 1));
}

void TPackageBuyForm::showPackageBuy(const PackageBuy& purchase)
{
    dbCursor<Employee> employees;
    for (const EmployeeBoxes& boxes : { EmployeeBoxes { ui->employeeId, ui->employee, &employeeRef },
             EmployeeBoxes { ui->employeeId2, ui->employee2, &employee2Ref } }) {
        const dbReference<Employee> stored
            = boxes.ref == &employeeRef ? purchase.employee : purchase.employee2;
        if (const Employee* employee = employees.at(stored)) {
            boxes.id->setText(QString::fromUtf8(employee->id));
            boxes.name->setText(QString::fromUtf8(employee->name));
            *boxes.ref = stored;
        } else {
            boxes.id->clear();
        }
    }

    memberRef = purchase.member;
    dbCursor<Member> members;
    if (const Member* buyer = members.at(purchase.member)) {
        ui->member->setText(QString::fromUtf8(buyer->id));
        ui->chinese->setText(QString::fromUtf8(buyer->chinese));
        ui->vip->setVisible(buyer->vip);
    } else {
        ui->member->setText(QStringLiteral("非會員"));
        ui->chinese->clear();
    }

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

    dbCursor<DiscountUse> uses;
    if (const DiscountUse* use = uses.at(purchase.discountUse)) {
        discountRef = use->discount;
        if (!use->discount.isNull())
            ui->discount->setText(nameOf(use->discount));
    }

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

    ui->price->setText(formatDecimals(purchase.price));
    ui->priceFree->setText(formatDecimals(purchase.priceFree));
    ui->priceLeft->setText(formatDecimals(purchase.priceLeft));
    ui->minute->setText(QString::number(purchase.minute));
    ui->minuteFree->setText(QString::number(purchase.minuteFree));
    ui->minuteLeft->setText(QString::number(purchase.minuteLeft));
    ui->markRate->setText(QString::number(purchase.markRate));
    ui->invoiceNo->setText(QString::number(purchase.invoiceNo));
    ui->minutePanel->setVisible(!purchase.service.isNull());
    ui->totalAmount->setText(formatDecimals(purchase.price));

    const qsizetype method = paymentRefs.indexOf(purchase.payment);
    if (!purchase.payment.isNull() && method >= 0) {
        ui->payment->setCurrentIndex(int(method));
        ui->receive->setText(formatDecimals(purchase.receive));
        ui->change->setText(formatDecimals(purchase.receive - purchase.price));
    }
}

void TPackageBuyForm::readPackageBuy(PackageBuy& purchase)
{
    auto text = [this](const QString& value) { return buffer.add(value.toUtf8().constData()); };
    purchase.member = memberRef;
    purchase.employee = employeeRef;
    purchase.employee2 = employee2Ref;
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

    const int method = ui->payment->currentIndex();
    purchase.payment = method >= 0 ? paymentRefs.value(method) : dbReference<Payment>();
    purchase.paymentCost = paymentCost(purchase.payment, purchase.price);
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
    dbQuery query;
    query = "id=", ui->serviceId->text();
    dbCursor<Service> services;
    if (services.select(query) == 0) {
        infoBox(QStringLiteral("找不到服務編號."), this);
        ui->serviceId->selectAll();
        ui->serviceId->setFocus();
        return;
    }
    takeService(services.currentId(), false);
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
    ui->description->setText(nameOf(service->period) + QStringLiteral(" 分鐘: ")
        + QString::number(service->minute) + QStringLiteral(" 價格: ") + formatDecimals(service->price));
    ui->description->setReadOnly(true);
    if (newMode()) {
        ui->timePanel->show();
        ui->time->selectAll();
        ui->time->setFocus();
    }
}

void TPackageBuyForm::selectServiceButtonClick()
{
    TServiceListForm list(this);
    list.actionPanel->hide();
    if (list.exec() == mrOk)
        takeService(dbReference<Service>(list.chosenId()), true);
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
    ui->price->setText(plainNumber(price));
    ui->totalAmount->setText(formatDecimals(price));
    ui->minute->setText(QString::number(minutes));
    ui->minutePanel->show();

    TPackageListForm offers(this);
    offers.categoryFilter = service.category;
    offers.countFilter = times;
    offers.actionPanel->hide();
    offers.refreshList();
    dbCursor<Package> packages;
    if (const Package* offer = packages.at(offerFrom(offers, false))) {
        ui->priceFree->setText(QStringLiteral("0"));
        const int freeMinutes = service.minute * offer->countFree;
        ui->minuteFree->setText(QString::number(freeMinutes));
        ui->priceLeft->setText(formatDecimals(price));
        ui->minuteLeft->setText(QString::number(minutes + freeMinutes));
        ui->packageDescription->setText(QString::fromUtf8(offer->description));
        ui->expireDate->setDateTime(
            toDateTime(atDayEnd(dbDateTime(dbDateTime::current().stamp + offer->day * secondsPerDay))));
    } else {
        dropOffer();
    }
    paymentChange();
}

dbReference<Package> TPackageBuyForm::offerFrom(TPackageListForm& offers, bool showEmpty)
{
    const int listed = offers.grid->rowCount() - 1;
    if (listed == 1)
        return dbReference<Package>(offers.objectId(1));
    if ((listed > 1 || showEmpty) && offers.exec() == mrOk)
        return dbReference<Package>(offers.chosenId());
    return {};
}

void TPackageBuyForm::selectPackageButtonClick()
{
    TPackageListForm offers(this);
    offers.actionPanel->hide();
    offers.refreshList();
    dbCursor<Package> packages;
    if (const Package* offer = packages.at(offerFrom(offers, true))) {
        ui->price->setText(plainNumber(offer->price));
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
        ui->priceFree->setText(plainNumber(offers->priceFree));
        ui->priceLeft->setText(plainNumber(price + offers->priceFree));
        ui->packageDescription->setText(QString::fromUtf8(offers->description));
        ui->expireDate->setDateTime(
            toDateTime(atDayEnd(dbDateTime(dbDateTime::current().stamp + offers->day * secondsPerDay))));
    } else {
        ui->priceFree->setText(QStringLiteral("0"));
        ui->priceLeft->setText(plainNumber(price));
    }
    ui->payment->setFocus();
    ui->totalAmount->setText(formatDecimals(price));
    showOnDisplay(ui->totalAmount->text(), displayAmountDue);
    paymentChange();
}

void TPackageBuyForm::cancelButtonClick()
{
    dropOffer();
}

void TPackageBuyForm::dropOffer()
{
    ui->priceFree->setText(QStringLiteral("0"));
    ui->minuteFree->setText(QStringLiteral("0"));
    ui->priceLeft->setText(ui->price->text());
    ui->minuteLeft->setText(ui->minute->text());
    ui->packageDescription->clear();
}

void TPackageBuyForm::transDateChange()
{
    const QDate bought = ui->transDate->date();
    dbDateTime expiry = makeDbDateTime(bought.year() + 1, bought.month(), bought.day());
    expiry.stamp -= secondsPerDay;
    ui->expireDate->setDateTime(toDateTime(expiry));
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
    TDiscountListForm list(this);
    list.actionPanel->hide();
    list.showAll()->setChecked(false);
    // The price before any discount: a price changed since the last discount is the new one.
    if (undiscounted && ui->price->text() != undiscounted->discountedPrice)
        undiscounted.reset();
    if (list.exec() != mrOk) {
        ui->discount->clear();
        discountRef = {};
        if (undiscounted) {
            ui->price->setText(undiscounted->price);
            ui->priceLeft->setText(undiscounted->priceLeft);
            ui->totalAmount->setText(formatDecimals(valueOf(BuyNumber::price)));
            undiscounted.reset();
            paymentChange();
        }
        return;
    }
    const dbReference<Discount> chosen(list.chosenId());
    dbCursor<Discount> discounts;
    const Discount* discount = discounts.at(chosen);
    if (!discount)
        return;
    if (discount->oneOnly && memberHasUsedDiscount(memberRef, chosen)) {
        infoBox(QStringLiteral("這優惠只可以享用一次, 這會員已經享用過, 不能再享用."), this);
        return;
    }
    if (!undiscounted) {
        valueOf(BuyNumber::price);
        valueOf(BuyNumber::priceLeft);
        undiscounted = Undiscounted { ui->price->text(), ui->priceLeft->text(), QString() };
    }
    const double before = parseRealText(undiscounted->price);
    const double discounted = std::max(0.0,
        discount->fixedPrice > 0 ? discount->fixedPrice
                                 : (before - discount->fixed) * (100 - discount->ratio) * 0.01);
    ui->discount->setText(QString::fromUtf8(discount->name));
    discountRef = chosen;
    ui->price->setText(formatDecimals(discounted));
    ui->totalAmount->setText(ui->price->text());
    undiscounted->discountedPrice = ui->price->text();
    if (parseRealText(undiscounted->priceLeft) > discounted)
        ui->priceLeft->setText(formatDecimals(valueOf(BuyNumber::priceFree) + discounted));
    else
        ui->priceLeft->setText(undiscounted->priceLeft);
    paymentChange();
}

void TPackageBuyForm::pickShareUser(TALEdit* box)
{
    TMemberListForm list(this);
    list.actionPanel->hide();
    dbCursor<Member> members;
    const Member* member = list.exec() == mrOk ? members.at(dbReference<Member>(list.chosenId())) : nullptr;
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

void TPackageBuyForm::paymentChange()
{
    ui->receive->setText(formatDecimals(valueOf(BuyNumber::totalAmount)));
    ui->change->setText(QStringLiteral("0"));
    ui->receive->setFocus();
    ui->receive->selectAll();
    showOnDisplay(ui->totalAmount->text(), displayAmountDue);
}

void TPackageBuyForm::receiveKeyPress()
{
    const double total = valueOf(BuyNumber::totalAmount);
    const double change = valueOf(BuyNumber::receive) - total;
    if (change >= 0) {
        ui->receive->setText(formatDecimals(valueOf(BuyNumber::receive)));
        ui->change->setText(formatDecimals(change));
        ui->saveButton->setFocus();
        changeConfirmed = true;
        return;
    }
    infoBox(QStringLiteral("收取金額不能少過總金額."), this);
    ui->receive->setText(formatDecimals(total));
    ui->change->setText(QStringLiteral("0"));
    ui->receive->selectAll();
    ui->receive->setFocus();
}

void TPackageBuyForm::takeEmployee(const EmployeeBoxes& boxes, dbReference<Employee> employee)
{
    dbCursor<Employee> employees;
    const Employee* record = employees.at(employee);
    *boxes.ref = record ? employee : dbReference<Employee>();
    boxes.id->setText(record ? QString::fromUtf8(record->id) : QString());
    boxes.name->setText(record ? QString::fromUtf8(record->name) : QString());
    if (record)
        paymentChange();
}

void TPackageBuyForm::lookUpEmployee(const EmployeeBoxes& boxes)
{
    if (boxes.id->text().isEmpty()) {
        takeEmployee(boxes, {});
        return;
    }
    dbQuery query;
    query = "id=", boxes.id->text();
    dbCursor<Employee> employees;
    if (employees.select(query) == 0) {
        infoBox(QStringLiteral("找不到員工編號."), this);
        takeEmployee(boxes, {});
        return;
    }
    takeEmployee(boxes, employees.currentId());
}

void TPackageBuyForm::pickEmployeeInto(const EmployeeBoxes& boxes)
{
    takeEmployee(boxes, pickEmployee(this, RoleFilter::buyPackage));
}

void TPackageBuyForm::employeeIdKeyPress()
{
    lookUpEmployee({ ui->employeeId, ui->employee, &employeeRef });
}

void TPackageBuyForm::employeeId2KeyPress()
{
    lookUpEmployee({ ui->employeeId2, ui->employee2, &employee2Ref });
}

void TPackageBuyForm::selectEmployeeButtonClick()
{
    pickEmployeeInto({ ui->employeeId, ui->employee, &employeeRef });
}

void TPackageBuyForm::selectEmployee2ButtonClick()
{
    pickEmployeeInto({ ui->employeeId2, ui->employee2, &employee2Ref });
}

void TPackageBuyForm::Label4Click()
{
    TNumPadForm pad(this);
    if (pad.exec() != mrOk)
        return;
    ui->price->setText(pad.num()->text());
    cashPackageStep();
}

void TPackageBuyForm::Label27Click()
{
    TNumPadForm pad(this);
    if (pad.exec() != mrOk)
        return;
    ui->receive->setText(pad.num()->text());
    receiveKeyPress();
}

QString TPackageBuyForm::saveRefusal() const
{
    if (newMode() && packageNumberTaken(memberRef, ui->id->text()))
        return QStringLiteral("套票編號已存在.");
    if (ui->description->text().isEmpty())
        return QStringLiteral("請輸入消費類型.");
    for (BuyNumber number : checkedNumbers())
        valueOf(number);
    if (wholeValueOf(BuyNumber::minute) + wholeValueOf(BuyNumber::minuteFree) > minutesLimit)
        throw WrongNumber(ui->minuteFree, buyNumberMessage(BuyNumber::minuteFree));
    if (ui->isShare->isChecked()) {
        for (const TALEdit* share : { ui->shareUser1, ui->shareUser2 }) {
            dbQuery query;
            query = "id=", share->text();
            if (!share->text().isEmpty() && !recordExists<Member>(query))
                return QStringLiteral("找不到會員編號 '") + share->text() + QStringLiteral("'");
        }
    }
    const double change = valueOf(BuyNumber::receive) - valueOf(BuyNumber::totalAmount);
    if (change < 0 || ui->change->text() != formatDecimals(change))
        return QStringLiteral("收取或找贖金額錯誤.");
    return {};
}

void TPackageBuyForm::saveActionExecute()
{
    if (ui->saveButton->isHidden())
        return;
    const QString refusal = saveRefusal();
    if (!refusal.isEmpty()) {
        infoBox(refusal, this);
        return;
    }
    done(mrOk);
}

void TPackageBuyForm::bookingCommitted()
{
    if (changeConfirmed) {
        showOnDisplay(ui->change->text(), displayChange);
        openCashDrawer(drawerPort);
    }
    printReceipts(autoPrintCount);
}

void TPackageBuyForm::cancelActionExecute()
{
    done(mrCancel);
}

void TPackageBuyForm::printActionExecute()
{
    // A receipt shows only numbers the save would take.
    for (BuyNumber number : checkedNumbers())
        valueOf(number);
    printReceipts(1);
}

void TPackageBuyForm::printReceipts(int copies)
{
    const PackageBuyReceipt texts = receiptTexts();
    QString error;
    if (!printReceiptCopies(
            copies, [&texts](ReceiptBuilder& receipt) { drawPackageBuyReceipt(receipt, texts); }, &error))
        warningBox(error, this);
}

void TPackageBuyForm::helpActionExecute()
{
    openHelpPage(HelpPage::buyPackage);
}

void TPackageBuyForm::showOnDisplay(const QString& text, int mode)
{
    showOnCustomerDisplay(displayPort, text, mode);
}
