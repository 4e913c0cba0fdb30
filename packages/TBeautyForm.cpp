#include "packages/TBeautyForm.h"

#include "controls/ModalResult.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TBeautyForm.h"

TBeautyForm::TBeautyForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TBeautyForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TBeautyForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TBeautyForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TBeautyForm::helpActionExecute);
    ui->name->setFocus();
}

TBeautyForm::~TBeautyForm() = default;

void TBeautyForm::showBeauty(const char* name)
{
    ui->name->setText(QString::fromUtf8(name));
}

void TBeautyForm::readBeauty(const char*& name)
{
    name = buffer.add(ui->name->text().toUtf8().constData());
}

void TBeautyForm::saveActionExecute()
{
    if (ui->name->text().trimmed().isEmpty()) {
        infoBox(QStringLiteral("請輸入名稱."), this);
        ui->name->setFocus();
        return;
    }
    done(mrOk);
}

void TBeautyForm::cancelActionExecute()
{
    done(mrCancel);
}

void TBeautyForm::helpActionExecute()
{
    openHelpPage(HelpPage::other);
}
