#include "sales/TakingsDialog.h"

#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "sales/PaymentPanel.h"
#include "sales/ReceiptLayout.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"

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
        tell(*refused);
        return;
    }
    done(mrOk);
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
