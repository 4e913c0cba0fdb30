#include "ui/TAboutForm.h"

#include "platform/ShellOpen.h"
#include "ui_TAboutForm.h"

#include <QMouseEvent>

const char* const vendorWebsiteAddress = "";
const char* const vendorContactFormAddress = "";

TAboutForm::TAboutForm(QWidget* owner, const QString& website, const QString& contactForm)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TAboutForm>())
    , contactFormAddress(contactForm)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->closeButton->setAction(ui->closeAction);
    connect(ui->closeAction, &QAction::triggered, this, &TAboutForm::closeActionExecute);
    ui->website->setText(website);
    ui->website->setVisible(!website.isEmpty());
    ui->websiteCaption->setVisible(!website.isEmpty());
    ui->email->setVisible(!contactForm.isEmpty());
    ui->emailCaption->setVisible(!contactForm.isEmpty());
    for (QLabel* link : { ui->website, ui->email }) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
}

TAboutForm::~TAboutForm() = default;

QLabel* TAboutForm::title() const
{
    return ui->title;
}
QLabel* TAboutForm::website() const
{
    return ui->website;
}
QLabel* TAboutForm::email() const
{
    return ui->email;
}

void TAboutForm::websiteClick()
{
    openWebAddress(ui->website->text());
}
void TAboutForm::emailClick()
{
    openWebAddress(contactFormAddress);
}
void TAboutForm::closeActionExecute()
{
    close();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui->website)
            websiteClick();
        else if (watched == ui->email)
            emailClick();
    }
    return QDialog::eventFilter(watched, event);
}
