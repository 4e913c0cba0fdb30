/*
 * Shows a modal-style warning whose result code comes from two actions shared by the buttons and
 * their shortcuts. The constructor leaves Yes hidden, so a caller that wants it must show that
 * button through YesButton() before the dialog appears. Each show then runs FormShow, which beeps
 * and adapts the No caption to that choice.
 */
#include "ui/TWarningForm.h"

#include "controls/ModalResult.h"
#include "ui_TWarningForm.h"

#include <QApplication>

TWarningForm::TWarningForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TWarningForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    QPalette red = palette();
    red.setColor(QPalette::Window, Qt::red);
    setPalette(red);
    QPalette yellow = ui->msg->palette();
    // The label needs its own colour here, or it would inherit the dialog's red.
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    ui->msg->setPalette(yellow);
    QFont large = ui->msg->font();
    large.setPixelSize(24);
    ui->msg->setFont(large);
    ui->YesButton->setAction(ui->YesAction);
    ui->NoButton->setAction(ui->noAction);
    ui->YesButton->hide();
    connect(ui->YesAction, &QAction::triggered, this, &TWarningForm::YesActionExecute);
    connect(ui->noAction, &QAction::triggered, this, &TWarningForm::noActionExecute);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it.
TWarningForm::~TWarningForm() = default;

QLabel* TWarningForm::msg() const
{
    return ui->msg;
}
TXiButton* TWarningForm::YesButton() const
{
    return ui->YesButton;
}
TXiButton* TWarningForm::NoButton() const
{
    return ui->NoButton;
}
QAction* TWarningForm::noAction() const
{
    return ui->noAction;
}

void TWarningForm::YesActionExecute()
{
    // The action's F4 still works while the button is hidden only when Yes was offered.
    if (ui->YesButton->isVisible())
        done(mrOk);
}

void TWarningForm::noActionExecute()
{
    done(mrCancel);
}

void TWarningForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWarningForm::FormShow()
{
    QApplication::beep();
    // isHidden() reports the button's own hidden flag, whatever the dialog's state. The new text
    // reaches NoButton through its action.
    if (ui->YesButton->isHidden())
        ui->noAction->setText(QStringLiteral("關閉 Esc"));
}
