#include "staff/TEmployeeLoginForm.h"

#include "controls/ALEdit.h"
#include "controls/Label3d.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "staff/EmployeeRights.h"
#include "ui/Dialogs.h"
#include "ui/TNumPadForm.h"
#include "ui_TEmployeeLoginForm.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

TEmployeeLoginForm::TEmployeeLoginForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TEmployeeLoginForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->password->SetPasswordChar(QLatin1Char('*'));
    ui->cancel->SetModalResult(mrCancel);
    ui->cancel->SetCancel(true);
    connect(ui->login, &QAbstractButton::clicked, this, &TEmployeeLoginForm::loginClick);
    connect(ui->Label15, &TLabel3D::clicked, this, &TEmployeeLoginForm::Label15Click);
    connect(ui->Label13, &TLabel3D::clicked, this, &TEmployeeLoginForm::Label13Click);
    ui->id->setOnKeyPress([this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        if (!ui->id->text().trimmed().isEmpty())
            ui->password->setFocus();
    });
    ui->password->setOnKeyPress([this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        loginClick();
    });
    ui->id->setFocus();
}

TEmployeeLoginForm::~TEmployeeLoginForm() = default;

TALEdit* TEmployeeLoginForm::id() const
{
    return ui->id;
}
TALEdit* TEmployeeLoginForm::password() const
{
    return ui->password;
}
TLabel3D* TEmployeeLoginForm::Label15() const
{
    return ui->Label15;
}
TLabel3D* TEmployeeLoginForm::Label13() const
{
    return ui->Label13;
}
TXiButton* TEmployeeLoginForm::login() const
{
    return ui->login;
}
TXiButton* TEmployeeLoginForm::cancel() const
{
    return ui->cancel;
}

void TEmployeeLoginForm::loginClick()
{
    if (!ui->id->text().trimmed().isEmpty() && !ui->password->text().trimmed().isEmpty())
        done(mrOk);
}

void TEmployeeLoginForm::Label15Click()
{
    TNumPadForm pad(this);
    if (pad.exec() == mrOk)
        ui->id->setText(pad.num()->text());
}

void TEmployeeLoginForm::Label13Click()
{
    TNumPadForm pad(this);
    pad.num()->setEchoMode(QLineEdit::Password);
    pad.num()->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    if (pad.exec() == mrOk)
        ui->password->setText(pad.num()->text());
}

std::optional<int4> askPermissions(QWidget* owner)
{
    if (!anyEmployeePassword())
        return allPermissions;
    TEmployeeLoginForm login(owner);
    if (login.exec() != mrOk)
        return std::nullopt;
    return loginPermission(login.id()->text().toStdString(), login.password()->text().toStdString());
}

int4 currentPermissions(QWidget* owner)
{
    const std::optional<int4> rights = askPermissions(owner);
    if (rights == 0)
        infoBox(QStringLiteral("沒有使用這功能的權限."), owner);
    return rights.value_or(0);
}
