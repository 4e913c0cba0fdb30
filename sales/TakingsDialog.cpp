#include "sales/TakingsDialog.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "sales/ReceiptBuilder.h"
#include "sales/ReceiptLayout.h"
#include "staff/EmployeeChoice.h"
#include "ui/ActionButtons.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"

TakingsDialog::TakingsDialog(QWidget* owner)
    : QDialog(owner)
    , autoPrintCount(storedAutoPrintCount())
{
}

TakingsDialog::~TakingsDialog() = default;

void TakingsDialog::setUpWidgets(const Commands& commands, const PaymentPanel::Boxes& paymentBoxes,
    const Setup::Employee& firstEmployee, const Setup& setup)
{
    takings = setup;
    save = commands.save.button;
    print = commands.print.button;
    bindActionButtons(this,
        { { commands.save.button, commands.save.action, guarded(this, [this] { saveActionExecute(); }) },
            { commands.cancel.button, commands.cancel.action, [this] { cancelActionExecute(); } },
            { commands.print.button, commands.print.action, guarded(this, [this] { printActionExecute(); }) },
            { commands.help.button, commands.help.action, [this] { helpActionExecute(); } } });

    paymentPanel = std::make_unique<PaymentPanel>(this, paymentBoxes, setup.payment);
    auto choice = [this, &setup](const Setup::Employee& boxes) {
        auto chosen = std::make_unique<EmployeeChoice>(this, boxes.id, boxes.name, setup.employeePicker);
        chosen->connect(boxes.pickButton, [this] { paymentPanel->refresh(); });
        return chosen;
    };
    firstChoice = choice(firstEmployee);
    if (setup.secondEmployee)
        secondChoice = choice(*setup.secondEmployee);
}

void TakingsDialog::bookingCommitted()
{
    paymentPanel->bookingCommitted();
    printReceipts(autoPrintCount);
}

void TakingsDialog::saveActionExecute()
{
    if (save->isHidden())
        return;
    if (const std::optional<Refusal> refused = takings.saveRefusal()) {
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

void TakingsDialog::printActionExecute()
{
    if (const std::optional<Refusal> refused = takings.printRefusal()) {
        tell(*refused);
        return;
    }
    printReceipts(1);
}

void TakingsDialog::helpActionExecute()
{
    openHelpPage(takings.helpPage);
}

void TakingsDialog::cancelActionExecute()
{
    done(mrCancel);
}

void TakingsDialog::printReceipts(int copies)
{
    printReceiptsTold(copies, takings.receipt, this);
}

void TakingsDialog::tell(const Refusal& refusal)
{
    if (refusal.box)
        refuseBox(refusal.box, refusal.message);
    else
        infoBox(refusal.message, this);
}

std::optional<TakingsDialog::Refusal> TakingsDialog::unconfirmedPrice(QLineEdit* price, QLineEdit* total)
{
    if (amountIn(price) == amountIn(total))
        return std::nullopt;
    return Refusal { QStringLiteral("金額已更改, 請按 Enter 確認."), price };
}
