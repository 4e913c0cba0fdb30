#include "sales/TakingsDialog.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "sales/PaymentPanel.h"
#include "sales/ReceiptLayout.h"
#include "ui/Dialogs.h"

TakingsDialog::TakingsDialog(QWidget* owner)
    : QDialog(owner)
    , autoPrintCount(storedAutoPrintCount())
{
}

TakingsDialog::~TakingsDialog() = default;

void TakingsDialog::bookingCommitted()
{
    payment->bookingCommitted();
    printReceipts(autoPrintCount);
}

void TakingsDialog::setCommandButtons(TXiButton* saveButton, TXiButton* printButton)
{
    save = saveButton;
    print = printButton;
}

void TakingsDialog::cancelActionExecute()
{
    done(mrCancel);
}

void TakingsDialog::saveChecked(const std::function<std::optional<Refusal>()>& refusal)
{
    if (save->isHidden())
        return;
    if (const std::optional<Refusal> refused = refusal()) {
        if (refused->box)
            refuseBox(refused->box, refused->message);
        else
            infoBox(refused->message, this);
        return;
    }
    done(mrOk);
}
