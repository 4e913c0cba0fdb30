#include "sales/PaymentPanel.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "data/TypedNumbers.h"
#include "devices/PosDevices.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/NumberPad.h"

#include <QComboBox>
#include <QKeyEvent>
#include <algorithm>

namespace {

constexpr int displayAmountDue = 1;
constexpr int displayChange = 4;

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
    boxes.method->installEventFilter(this);
    connect(boxes.method, &QComboBox::activated, window, guarded(window, [this] { refresh(); }));
    guardedOnEnter(window, boxes.received, [this] { receiveEnter(); });
    connect(boxes.receivedLabel, &TLabel3D::clicked, window, guarded(window, [this] {
        if (typeOnNumberPad(this->boxes.received, this->window))
            receiveEnter();
    }));
}

bool PaymentPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == boxes.method && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runAction(window, [this] { refresh(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<double> PaymentPanel::amountIn(TALEdit* box, const QString& refusal) const
{
    const std::optional<double> amount = ::amountIn(box);
    if (!amount)
        refuseBox(box, refusal);
    return amount;
}

bool PaymentPanel::paidByMethod() const
{
    return !rules.paidByMethod || rules.paidByMethod();
}

void PaymentPanel::refresh()
{
    const std::optional<double> due = amountIn(boxes.due, rules.dueRefusal);
    if (!due)
        return;
    showAmount(boxes.received, *due);
    boxes.change->setText(QStringLiteral("0"));
    if (!paidByMethod())
        return;
    boxes.received->selectAll();
    boxes.received->setFocus();
    showAmountDue();
}

void PaymentPanel::showAmountDue()
{
    showOnCustomerDisplay(displayPort, boxes.due->text(), displayAmountDue);
}

void PaymentPanel::receiveEnter()
{
    const std::optional<double> due = amountIn(boxes.due, rules.dueRefusal);
    if (!due)
        return;
    const std::optional<double> received = amountIn(boxes.received, rules.receivedRefusal);
    if (!received)
        return;
    const double change = *received - *due;
    if (change < 0) {
        infoBox(QStringLiteral("收取金額不能少過總金額."), window);
        showAmount(boxes.received, *due);
        boxes.change->setText(QStringLiteral("0"));
        boxes.received->selectAll();
        boxes.received->setFocus();
        return;
    }
    showAmount(boxes.received, *received);
    boxes.change->setText(amountBoxText(change));
    boxes.saveButton->setFocus();
    receivedConfirmed = true;
}

bool PaymentPanel::changeAgrees() const
{
    const std::optional<double> received = ::amountIn(boxes.received);
    const std::optional<double> due = ::amountIn(boxes.due);
    return received && due && *received - *due >= 0
        && boxes.change->text() == amountBoxText(*received - *due);
}

dbReference<Payment> PaymentPanel::chosenMethod() const
{
    const int index = boxes.method->currentIndex();
    return index >= 0 && index < methods.size() ? methods[index].ref : dbReference<Payment>();
}

void PaymentPanel::showStored(dbReference<Payment> method, double received, double price)
{
    const auto stored = std::find_if(methods.cbegin(), methods.cend(),
        [method](const PaymentChoice& choice) { return !method.isNull() && choice.ref == method; });
    if (stored == methods.cend()) {
        boxes.method->setCurrentIndex(-1);
        return;
    }
    boxes.method->setCurrentIndex(int(stored - methods.cbegin()));
    showAmount(boxes.received, received);
    boxes.change->setText(amountBoxText(received - price));
}

void PaymentPanel::bookingCommitted()
{
    if (!receivedConfirmed || !paidByMethod())
        return;
    showOnCustomerDisplay(displayPort, boxes.change->text(), displayChange);
    openCashDrawer(drawerPort);
}
