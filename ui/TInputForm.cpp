#include "ui/TInputForm.h"

#include "controls/ModalResult.h"
#include "ui_TInputForm.h"

TInputForm::TInputForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TInputForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->YesButton->setAction(ui->YesAction);
    ui->NoButton->setAction(ui->NoAction);
    connect(ui->YesAction, &QAction::triggered, this, &TInputForm::YesActionExecute);
    connect(ui->NoAction, &QAction::triggered, this, &TInputForm::NoActionExecute);
    ui->inputText->setOnKeyDown([this](int& key, Qt::KeyboardModifiers) { inputTextKeyDown(key); });
    ui->inputText->setFocus();
}

TInputForm::~TInputForm() = default;

QLabel* TInputForm::msg() const
{
    return ui->msg;
}
TALEdit* TInputForm::inputText() const
{
    return ui->inputText;
}
TXiButton* TInputForm::YesButton() const
{
    return ui->YesButton;
}
TXiButton* TInputForm::NoButton() const
{
    return ui->NoButton;
}

void TInputForm::YesActionExecute()
{
    if (!allowEmpty && ui->inputText->text().trimmed().isEmpty())
        return;
    done(mrOk);
}

void TInputForm::NoActionExecute()
{
    done(mrCancel);
}

void TInputForm::inputTextKeyDown(int& key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ui->inputText->text().trimmed().isEmpty())
        done(mrOk);
}

void TInputForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TInputForm::FormShow()
{
    if (ui->inputText->text() == QLatin1String("UpperCase")) {
        ui->inputText->SetCharCase(ecUpperCase);
        ui->inputText->clear();
    }
}
