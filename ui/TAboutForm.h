#pragma once

#include <QDialog>
#include <memory>

class QLabel;
namespace Ui {
class TAboutForm;
}

// The program's web address and the page of its contact form; empty addresses are not shown.
extern const char* const vendorWebsiteAddress;
extern const char* const vendorContactFormAddress;

// The About box: the caller sets title() and shows it modally. A click on `website` opens the web
// address, a click on `email` the contact form page; "關閉 Esc" closes it.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* owner = nullptr,
        const QString& website = QString::fromUtf8(vendorWebsiteAddress),
        const QString& contactForm = QString::fromUtf8(vendorContactFormAddress));
    ~TAboutForm() override;

    QLabel* title() const;
    QLabel* website() const;
    QLabel* email() const;

public slots:
    void websiteClick();
    void emailClick();
    void closeActionExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutForm> ui;
    QString contactFormAddress;
};
