#include "ui/TNumPadForm.h"

#include "controls/ModalResult.h"
#include "ui_TNumPadForm.h"

TNumPadForm::TNumPadForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TNumPadForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    QFont display = ui->num->font();
    display.setPixelSize(19);
    ui->num->setFont(display);
    QFont keyFont = font();
    keyFont.setPixelSize(16);
    // The keys leave the focus (and any selection) in the display, as on a touch screen.
    for (TXiButton* key : { ui->key0, ui->key1, ui->key2, ui->key3, ui->key4, ui->key5, ui->key6, ui->key7,
             ui->key8, ui->key9, ui->key00, ui->keyDot, ui->keyMinus }) {
        key->setFont(keyFont);
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QAbstractButton::clicked, this, [this, key] { Button1Click(key->text()); });
    }
    for (TXiButton* button : { ui->clearButton, ui->cancelButton, ui->saveButton }) {
        button->setFont(keyFont);
        button->setFocusPolicy(Qt::NoFocus);
    }
    ui->clearButton->setAction(ui->clearAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->saveButton->setAction(ui->saveAction);
    connect(ui->clearAction, &QAction::triggered, this, &TNumPadForm::clearActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TNumPadForm::cancelActionExecute);
    connect(ui->saveAction, &QAction::triggered, this, &TNumPadForm::saveActionExecute);
    connect(ui->num, &QLineEdit::returnPressed, this, &TNumPadForm::saveActionExecute);
    ui->num->setFocus();
}

TNumPadForm::~TNumPadForm() = default;

QLineEdit* TNumPadForm::num() const
{
    return ui->num;
}

void TNumPadForm::Button1Click(const QString& key)
{
    QString text = ui->num->text();
    bool selected = ui->num->hasSelectedText();
    if (key == QLatin1String(".") && text.contains(QLatin1Char('.'))) {
        if (selected)
            ui->num->setText(QStringLiteral("0."));
        return;
    }
    if (key == QLatin1String("-")) {
        if (text.startsWith(QLatin1Char('-')))
            ui->num->setText(text.mid(1));
        else if (text != QLatin1String("0"))
            ui->num->setText(QLatin1Char('-') + text);
        return;
    }
    ui->num->setText(text == QLatin1String("0") || selected ? key : text + key);
}

void TNumPadForm::saveActionExecute()
{
    done(mrOk);
}
void TNumPadForm::cancelActionExecute()
{
    done(mrCancel);
}
void TNumPadForm::clearActionExecute()
{
    ui->num->setText(QStringLiteral("0"));
}
