#pragma once

#include "data/dbTypes.h"

#include <QDialog>
#include <memory>
#include <optional>

class TALEdit;
class TLabel3D;
class TXiButton;
namespace Ui {
class TEmployeeLoginForm;
}

// The login of the back office: an employee number and a password, either typed or entered on the
// number pad (a click on a label). "登入" closes with mrOk once both are filled in; "離開" cancels.
// The dialog only collects them: currentPermissions decides.
class TEmployeeLoginForm : public QDialog {
    Q_OBJECT

public:
    explicit TEmployeeLoginForm(QWidget* owner = nullptr);
    ~TEmployeeLoginForm() override;

    TALEdit* id() const;
    TALEdit* password() const;
    TLabel3D* Label15() const;
    TLabel3D* Label13() const;
    TXiButton* login() const;
    TXiButton* cancel() const;

public slots:
    void loginClick();
    void Label15Click();
    void Label13Click();

private:
    std::unique_ptr<Ui::TEmployeeLoginForm> ui;
};

// The rights the person at the keyboard proves, asked anew on every call and shown nowhere: all
// rights (allPermissions) while no employee has a password; otherwise the permission of the employee
// whose number and password the login dialog (owned by `owner`) was given, 0 when they match nobody,
// and nothing when the dialog is cancelled.
std::optional<int4> askPermissions(QWidget* owner);

// The rights of the person at the keyboard, asked anew on every call: all rights (allPermissions)
// without a dialog while no employee has a password; otherwise the login dialog (owned by `owner`)
// decides: the permission of the employee whose number and password were given; 0 and no message
// when it is cancelled; 0 after "沒有使用這功能的權限." for no match or an employee without rights.
int4 currentPermissions(QWidget* owner);
