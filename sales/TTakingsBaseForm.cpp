#include "sales/TTakingsBaseForm.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "sales/PaymentMethods.h"
#include "sales/PaymentPanel.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptLayout.h"
#include "staff/EmployeeChoice.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionButtons.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"

TTakingsBaseForm::TTakingsBaseForm(TakingsMode mode, QWidget* owner)
    : QDialog(owner)
    , opened(mode)
    , automaticReceipts(mode == TakingsMode::newRecord ? storedAutoPrintCount() : 0)
{
}

TTakingsBaseForm::~TTakingsBaseForm() = default;

void TTakingsBaseForm::setUpWidgets(const Commands& commands, const PaymentBoxes& paymentBoxes,
    const Setup::Employee& firstEmployee, const Setup& setup)
{
    const QString helpPage = setup.helpPage;
    bindActionButtons(this,
        { { commands.save.button, commands.save.action, guarded(this, [this] { saveActionExecute(); }) },
            { commands.cancel.button, commands.cancel.action, [this] { done(mrCancel); } },
            { commands.print.button, commands.print.action, guarded(this, [this] { printActionExecute(); }) },
            { commands.help.button, commands.help.action, [helpPage] { openHelpPage(helpPage); } } });
    // A new record that prints its receipts by itself needs no print button; a view neither.
    commands.print.button->setVisible(
        opened == TakingsMode::change || (opened == TakingsMode::newRecord && automaticReceipts == 0));
    commands.save.button->setVisible(opened != TakingsMode::view);

    paymentPanel = std::make_unique<PaymentPanel>(this,
        PaymentPanel::Boxes { paymentBoxes.method, paymentBoxes.due, paymentBoxes.received,
            paymentBoxes.change, setup.receivedLabel, commands.save.button },
        PaymentPanel::Rules { setup.dueRefusal, setup.receivedRefusal });
    const uint8_t role = setup.employeeRole;
    auto choice = [this, role](const Setup::Employee& boxes) {
        auto chosen = std::make_unique<EmployeeChoice>(
            this, boxes.id, boxes.name, [this, role] { return pickEmployee(this, role); });
        chosen->connect(boxes.pickButton, [this] { paymentPanel->refresh(); });
        return chosen;
    };
    firstChoice = choice(firstEmployee);
    if (setup.secondEmployee)
        secondChoice = choice(*setup.secondEmployee);
}

void TTakingsBaseForm::bookingCommitted()
{
    // The saved record passed the save's checks, which cover those of a receipt.
    const std::function<void(ReceiptBuilder&)> receipt
        = automaticReceipts > 0 ? takings(TakingsStep::print).receipt : nullptr;
    paymentPanel->bookingCommitted();
    if (receipt)
        printReceiptsTold(automaticReceipts, receipt, this);
}

void TTakingsBaseForm::saveActionExecute()
{
    if (opened == TakingsMode::view)
        return;
    if (const std::optional<Refusal> refused = takings(TakingsStep::save).refusal) {
        tell(*refused);
        return;
    }
    // The booking stores the method's fee: one it cannot store is refused while the window is open.
    if (const QString fee = paymentPanel->feeRefusal(); !fee.isEmpty()) {
        tell(Refusal { fee });
        return;
    }
    done(mrOk);
}

void TTakingsBaseForm::printActionExecute()
{
    const Takings shown = takings(TakingsStep::print);
    if (shown.refusal) {
        tell(*shown.refusal);
        return;
    }
    printReceiptsTold(1, shown.receipt, this);
}

void TTakingsBaseForm::tell(const Refusal& refusal)
{
    if (refusal.box)
        refuseBox(refusal.box, refusal.message);
    else
        infoBox(refusal.message, this);
}

void TTakingsBaseForm::refreshPayment()
{
    paymentPanel->refresh();
}

void TTakingsBaseForm::showAmountDue()
{
    paymentPanel->showAmountDue();
}

bool TTakingsBaseForm::changeAgrees() const
{
    return paymentPanel->changeAgrees();
}

void TTakingsBaseForm::showTakings(const StoredTakings& stored)
{
    firstChoice->show(stored.employee);
    if (secondChoice)
        secondChoice->show(stored.secondEmployee);
    paymentPanel->showStored(stored.method, stored.received);
}

TTakingsBaseForm::TakingsRead TTakingsBaseForm::readTakings(double charged) const
{
    const dbReference<Payment> method
        = paymentPanel->paidByMethod() ? paymentPanel->chosenMethod() : dbReference<Payment>();
    return { .method = method,
        .paymentCost = paymentCost(method, charged),
        .employee = firstChoice->ref(),
        .secondEmployee = secondChoice ? secondChoice->ref() : dbReference<Employee>() };
}

std::optional<TTakingsBaseForm::Refusal> TTakingsBaseForm::unconfirmedPrice(
    QLineEdit* price, QLineEdit* total)
{
    if (paidAmountIn(price) == paidAmountIn(total))
        return std::nullopt;
    return Refusal { QStringLiteral("金額已更改, 請按 Enter 確認."), price };
}
