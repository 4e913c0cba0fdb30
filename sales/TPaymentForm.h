#pragma once

#include "data/KesraBuffer.h"

#include <QDialog>
#include <memory>

struct Payment;
class TALEdit;
namespace Ui {
class TPaymentForm;
}

// The dialog of one payment method: its name, fixed fee and percentage fee. It writes nothing; on
// mrOk the payment list reads it into the record and stores it.
class TPaymentForm : public QDialog {
    Q_OBJECT

public:
    explicit TPaymentForm(QWidget* owner = nullptr);
    ~TPaymentForm() override;

    TALEdit* method() const;
    TALEdit* fixed() const;
    TALEdit* ratio() const;

    void showPayment(const Payment& payment);
    // Fills the record from the boxes as saved (the name untrimmed, kept in the dialog's arena).
    void readPayment(Payment& payment);

public slots:
    // Refuses an empty name ("請輸入付款方式.") and a fee that is no number or does not fit its
    // field ("數值錯誤."); else closes with mrOk.
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();

private:
    std::unique_ptr<Ui::TPaymentForm> ui;
    KesraBuffer texts;
};
