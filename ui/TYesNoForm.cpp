/*
 * Asks a question and turns the answer into a result code. Buttons and keys trigger the same two
 * actions, whose slots end the dialog through done(). Callers fill in the texts through the
 * accessors, which hand out widgets still owned by the form.
 */
#include "ui/TYesNoForm.h"

#include "controls/ModalResult.h"
#include "ui_TYesNoForm.h"

TYesNoForm::TYesNoForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TYesNoForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    QFont large = ui->msg->font();
    large.setPixelSize(16);
    ui->msg->setFont(large);
    ui->YesAction->setShortcuts({ QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_Y) });
    // Taking Esc as a shortcut makes it end with mrNo instead of QDialog's default reject().
    ui->NoAction->setShortcuts({ QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_N) });
    ui->YesButton->setAction(ui->YesAction);
    ui->NoButton->setAction(ui->NoAction);
    connect(ui->YesAction, &QAction::triggered, this, &TYesNoForm::YesActionExecute);
    connect(ui->NoAction, &QAction::triggered, this, &TYesNoForm::NoActionExecute);
    ui->NoButton->setFocus();
}

// The Ui type is complete only here, as unique_ptr's deleter requires.
TYesNoForm::~TYesNoForm() = default;

QLabel* TYesNoForm::msg() const
{
    return ui->msg;
}
TXiButton* TYesNoForm::YesButton() const
{
    return ui->YesButton;
}
TXiButton* TYesNoForm::NoButton() const
{
    return ui->NoButton;
}
QAction* TYesNoForm::YesAction() const
{
    return ui->YesAction;
}
QAction* TYesNoForm::NoAction() const
{
    return ui->NoAction;
}
QPlainTextEdit* TYesNoForm::Memo1() const
{
    return ui->Memo1;
}

void TYesNoForm::YesActionExecute()
{
    done(mrOk);
}
void TYesNoForm::NoActionExecute()
{
    done(mrNo);
}
