#include "shell/TSettingForm.h"

#include "backup/TBackupForm.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/Numbers.h"
#include "devices/TSystemForm.h"
#include "members/TMemberListForm.h"
#include "packages/TBeautyListForm.h"
#include "packages/TDiscountListForm.h"
#include "packages/TDiscountUseListForm.h"
#include "packages/TPackageBuyListForm.h"
#include "packages/TPackageListForm.h"
#include "packages/TPackageUseListForm.h"
#include "packages/TServiceListForm.h"
#include "reports/TReportForm.h"
#include "sales/TPOSReceiptForm.h"
#include "sales/TPaymentListForm.h"
#include "sales/TPrintSettingForm.h"
#include "sales/TProductSaleListForm.h"
#include "sales/TSaleListForm.h"
#include "shell/TransactionReset.h"
#include "staff/EmployeeRights.h"
#include "staff/TEmployeeListForm.h"
#include "stock/TPOListForm.h"
#include "stock/TProductListForm.h"
#include "stock/TSupplierListForm.h"
#include "ui/ActionGuard.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TSettingForm.h"

#include <QComboBox>

namespace {

// Shows a window of type W modally, owned by `owner`, and destroys it.
template <class W> void showModal(QWidget* owner)
{
    W window(owner);
    window.exec();
}

} // namespace

TSettingForm::TSettingForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TSettingForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);

    const std::pair<TXiButton*, QAction*> bound[] = {
        { ui->memberButton, ui->memberAction },
        { ui->BitBtn3, ui->serviceAction },
        { ui->employeeButton, ui->employeeAction },
        { ui->BitBtn1, ui->packagetAction },
        { ui->BitBtn5, ui->packageBuyAction },
        { ui->BitBtn6, ui->packageUseAction },
        { ui->BitBtn2, ui->saleAction },
        { ui->productSaleButton, ui->saleProductAction },
        { ui->useDiscountButton, ui->discountUseAction },
        { ui->BitBtn4, ui->discountAction },
        { ui->backupButton, ui->backupAction },
        { ui->helpButton, ui->helpAction },
        { ui->exitButton, ui->exitAction },
    };
    for (auto [button, action] : bound)
        button->setAction(action);

    auto onAction = [this](QAction* action, void (TSettingForm::*handler)()) {
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    };
    auto onClick = [this](TXiButton* button, void (TSettingForm::*handler)()) {
        connect(
            button, &QAbstractButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
    };
    onAction(ui->memberAction, &TSettingForm::memberActionExecute);
    onAction(ui->serviceAction, &TSettingForm::serviceActionExecute);
    onAction(ui->employeeAction, &TSettingForm::employeeActionExecute);
    onAction(ui->packagetAction, &TSettingForm::packagetActionExecute);
    onAction(ui->packageBuyAction, &TSettingForm::packageBuyActionExecute);
    onAction(ui->packageUseAction, &TSettingForm::packageUseActionExecute);
    onAction(ui->saleAction, &TSettingForm::saleActionExecute);
    onAction(ui->saleProductAction, &TSettingForm::saleProductActionExecute);
    onAction(ui->discountUseAction, &TSettingForm::discountUseActionExecute);
    onAction(ui->discountAction, &TSettingForm::discountActionExecute);
    onAction(ui->backupAction, &TSettingForm::backupActionExecute);
    onAction(ui->helpAction, &TSettingForm::helpActionExecute);
    onAction(ui->exitAction, &TSettingForm::exitActionExecute);
    onAction(ui->resetAction, &TSettingForm::resetActionExecute);
    onClick(ui->productButton, &TSettingForm::productButtonClick);
    onClick(ui->beautyButton, &TSettingForm::beautyButtonClick);
    onClick(ui->paymentButton, &TSettingForm::paymentButtonClick);
    onClick(ui->supplierButton, &TSettingForm::supplierButtonClick);
    onClick(ui->reportButton, &TSettingForm::reportButtonClick);
    onClick(ui->poButton, &TSettingForm::poButtonClick);
    onClick(ui->printBackButton, &TSettingForm::printBackButtonClick);
    onClick(ui->memberCardButton, &TSettingForm::memberCardButtonClick);
    onClick(ui->systemButton, &TSettingForm::systemButtonClick);

    enableRights(0);
}

TSettingForm::~TSettingForm() = default;

void TSettingForm::enableRights(int4 held)
{
    rights = held;
    for (int i = 0; i < permissionCount; ++i) {
        const bool enabled = (held & permissionBits[i]) != 0;
        const QString name = QString::fromLatin1(permissionRights[i].hubControl);
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(enabled);
        else
            findChild<QWidget*>(name)->setEnabled(enabled);
    }
    ui->memberCardButton->setEnabled(ui->printBackButton->isEnabled());
}

TXiButton* TSettingForm::button(const char* name) const
{
    return findChild<TXiButton*>(QString::fromLatin1(name));
}

void TSettingForm::memberActionExecute()
{
    showModal<TMemberListForm>(this);
}

void TSettingForm::serviceActionExecute()
{
    TServiceListForm list(this);
    // Without its select button the list works as a list, not as a picker.
    list.selectButton()->hide();
    list.exec();
}

void TSettingForm::employeeActionExecute()
{
    showModal<TEmployeeListForm>(this);
}

void TSettingForm::productButtonClick()
{
    showModal<TProductListForm>(this);
}

void TSettingForm::packagetActionExecute()
{
    showModal<TPackageListForm>(this);
}

void TSettingForm::packageBuyActionExecute()
{
    showModal<TPackageBuyListForm>(this);
}

void TSettingForm::packageUseActionExecute()
{
    showModal<TPackageUseListForm>(this);
}

void TSettingForm::saleActionExecute()
{
    showModal<TSaleListForm>(this);
}

void TSettingForm::saleProductActionExecute()
{
    showModal<TProductSaleListForm>(this);
}

void TSettingForm::discountUseActionExecute()
{
    showModal<TDiscountUseListForm>(this);
}

void TSettingForm::beautyButtonClick()
{
    showModal<TBeautyListForm>(this);
}

void TSettingForm::discountActionExecute()
{
    showModal<TDiscountListForm>(this);
}

void TSettingForm::paymentButtonClick()
{
    showModal<TPaymentListForm>(this);
}

void TSettingForm::backupActionExecute()
{
    showModal<TBackupForm>(this);
}

void TSettingForm::supplierButtonClick()
{
    showModal<TSupplierListForm>(this);
}

void TSettingForm::reportButtonClick()
{
    showModal<TReportForm>(this);
}

void TSettingForm::poButtonClick()
{
    showModal<TPOListForm>(this);
}

void TSettingForm::printBackButtonClick()
{
    TPOSReceiptForm layout(this);
    layout.refreshClick();
    layout.exec();
    decimalPlaces = layout.dec_len()->currentIndex();
}

void TSettingForm::memberCardButtonClick()
{
    showModal<TPrintSettingForm>(this);
}

void TSettingForm::systemButtonClick()
{
    editSystemConfig(this);
}

void TSettingForm::helpActionExecute()
{
    openHelpPage(HelpPage::setting);
}

void TSettingForm::exitActionExecute()
{
    done(mrCancel);
}

void TSettingForm::resetActionExecute()
{
    resetTransactionData(this, rights);
}
