#include "sales/PaymentPanel.h"

#include "controls/ALEdit.h"
#include "controls/EnterKey.h"
#include "controls/Label3d.h"
#include "data/TypedNumbers.h"
#include "devices/PosDevices.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/NumberPad.h"

#include <QComboBox>
#include <algorithm>

namespace {

constexpr int displayAmountDue = 1;
constexpr int displayChange = 4;

// The amount a money box shows: what the customer is told is due or received (a held figure as its
// text rounds it); nothing for a text that is no amount the box takes.
std::optional<double> shownAmount(const TALEdit* box)
{
    if (!paidAmountIn(box))
        return std::nullopt;
    return typedAmount(box->text());
}

} // namespace

PaymentPanel::PaymentPanel(QWidget* window, const Boxes& boxes, const Rules& rules)
    : window(window)
    , boxes(boxes)
    , rules(rules)
    , methods(paymentMethods())
{
    for (const PaymentChoice& choice : methods)
        boxes.method->addItem(choice.method);
    boxes.method->setCurrentIndex(methods.isEmpty() ? -1 : 0);
    QObject::connect(boxes.method, &QComboBox::activated, window, guarded(window, [this] { refresh(); }));
    onEnterKey(boxes.method, [this] { runAction(this->window, [this] { refresh(); }); });
    guardedOnEnter(window, boxes.received, [this] { receiveEnter(); });
    QObject::connect(boxes.receivedLabel, &TLabel3D::clicked, window, guarded(window, [this] {
        if (typeOnNumberPad(this->boxes.received, this->window))
            receiveEnter();
    }));
}

std::optional<double> PaymentPanel::amountIn(TALEdit* box, const QString& refusal) const
{
    const std::optional<double> amount = paidAmountIn(box);
    if (!amount || !shownAmount(box)) {
        refuseBox(box, refusal);
        return std::nullopt;
    }
    return amount;
}

bool PaymentPanel::paidByMethod() const
{
    return boxes.received->isVisibleTo(window);
}

void PaymentPanel::refresh()
{
    if (!amountIn(boxes.due, rules.dueRefusal))
        return;
    receiveAmountDue();
    if (!paidByMethod())
        return;
    boxes.received->selectAll();
    boxes.received->setFocus();
    showAmountDue();
}

void PaymentPanel::receiveAmountDue()
{
    // The customer hands over the amount shown as due: that is what is received.
    showWorkedOutAmount(boxes.received, *shownAmount(boxes.due));
    boxes.change->setText(QStringLiteral("0"));
}

void PaymentPanel::showAmountDue()
{
    showOnCustomerDisplay(displayPort, boxes.due->text(), displayAmountDue);
}

void PaymentPanel::receiveEnter()
{
    if (!amountIn(boxes.due, rules.dueRefusal))
        return;
    const std::optional<double> received = amountIn(boxes.received, rules.receivedRefusal);
    if (!received)
        return;
    // What was typed must cover the total shown; the change is then worked out from the amount
    // received as the box shows it once more.
    if (!changeOwed()) {
        infoBox(QStringLiteral("收取金額不能少過總金額."), window);
        receiveAmountDue();
        boxes.received->selectAll();
        boxes.received->setFocus();
        return;
    }
    showAmount(boxes.received, *received);
    boxes.change->setText(amountBoxText(changeOwed().value_or(0)));
    boxes.saveButton->setFocus();
    receivedConfirmed = true;
}

std::optional<double> PaymentPanel::changeOwed() const
{
    const std::optional<double> received = shownAmount(boxes.received);
    const std::optional<double> due = shownAmount(boxes.due);
    if (!received || !due || *received < *due)
        return std::nullopt;
    return *received - *due;
}

bool PaymentPanel::changeAgrees() const
{
    const std::optional<double> change = changeOwed();
    return change && boxes.change->text() == amountBoxText(*change);
}

QString PaymentPanel::feeRefusal() const
{
    const std::optional<double> due = paidAmountIn(boxes.due);
    if (!paidByMethod() || !due)
        return {};
    return paymentCostRefusal(chosenMethod(), *due);
}

dbReference<Payment> PaymentPanel::chosenMethod() const
{
    const int index = boxes.method->currentIndex();
    return index >= 0 && index < methods.size() ? methods[index].ref : dbReference<Payment>();
}

void PaymentPanel::showStored(dbReference<Payment> method, double received)
{
    const auto stored = std::find_if(methods.cbegin(), methods.cend(),
        [method](const PaymentChoice& choice) { return !method.isNull() && choice.ref == method; });
    if (stored == methods.cend()) {
        boxes.method->setCurrentIndex(-1);
        return;
    }
    boxes.method->setCurrentIndex(int(stored - methods.cbegin()));
    showAmount(boxes.received, received);
    boxes.change->setText(amountBoxText(changeOwed().value_or(0)));
}

void PaymentPanel::bookingCommitted()
{
    if (!receivedConfirmed || !paidByMethod())
        return;
    showOnCustomerDisplay(displayPort, boxes.change->text(), displayChange);
    openCashDrawer(drawerPort);
}
