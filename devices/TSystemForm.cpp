#include "devices/TSystemForm.h"

#include "controls/ModalResult.h"
#include "controls/RadioGroup.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "devices/PosDevices.h"
#include "platform/Printers.h"
#include "ui/HelpPages.h"
#include "ui_TSystemForm.h"

namespace {

constexpr int printerDrawerCode = 11;
constexpr int displayTestMode = 2;

} // namespace

TSystemForm::TSystemForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TSystemForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->PageControl1->setCurrentIndex(0);
    ui->YesButton->setAction(ui->YesAction);
    ui->NoButton->setAction(ui->NoAction);
    ui->LMDShapeButton1->setAction(ui->helpAction);
    connect(ui->YesAction, &QAction::triggered, this, &TSystemForm::YesActionExecute);
    connect(ui->NoAction, &QAction::triggered, this, &TSystemForm::NoActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TSystemForm::helpActionExecute);
    connect(ui->openButton, &QAbstractButton::clicked, this, &TSystemForm::openButtonClick);
    connect(ui->displayButton, &QAbstractButton::clicked, this, &TSystemForm::displayButtonClick);
}

TSystemForm::~TSystemForm() = default;

TRadioGroup* TSystemForm::drawer() const
{
    return ui->drawer;
}
TRadioGroup* TSystemForm::display_port() const
{
    return ui->display_port;
}

void TSystemForm::YesActionExecute()
{
    drawerPort = ui->drawer->itemIndex();
    displayPort = ui->display_port->itemIndex();
    done(mrOk);
}

void TSystemForm::NoActionExecute()
{
    done(mrCancel);
}

void TSystemForm::helpActionExecute()
{
    openHelpPage(HelpPage::management);
}

void TSystemForm::openButtonClick()
{
    const int code = ui->drawer->itemIndex();
    // The drawer routine keeps quiet about a failed printer job; the test says what happened.
    if (!openCashDrawer(code) && code == printerDrawerCode) {
        const QString printer = currentPrinterName();
        reportDeviceMessage(printer.isEmpty()
                ? QStringLiteral("沒有預設的列印機.\nUSB Default is not available.")
                : QStringLiteral("不能寫入 %1.\nUnable to write %1").arg(printer));
    }
}

void TSystemForm::displayButtonClick()
{
    showOnCustomerDisplay(ui->display_port->itemIndex(), QStringLiteral("123456.78"), displayTestMode);
}

bool editSystemConfig(QWidget* owner)
{
    TSystemForm form(owner);
    {
        dbCursor<SystemConfig> config(dbCursorForUpdate);
        const SystemConfig* row = selectSingleRow(config);
        form.drawer()->setItemIndex(row->drawer);
        form.display_port()->setItemIndex(row->display);
    }
    if (form.exec() != mrOk) {
        mainDatabase.rollback();
        return false;
    }
    dbCursor<SystemConfig> config(dbCursorForUpdate);
    SystemConfig* row = selectSingleRow(config);
    row->drawer = int1(form.drawer()->itemIndex());
    row->display = int1(form.display_port()->itemIndex());
    config.update();
    mainDatabase.commit();
    return true;
}
