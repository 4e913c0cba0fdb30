#pragma once

#include "data/SalesRecords.h"
#include "sales/PaymentMethods.h"

#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QWidget;
class TALEdit;
class TLabel3D;

// The payment of a takings window (package purchase, single sale, product sale), on the window's
// own boxes: the payment method (its list in table order; choosing one, or Enter in it, refreshes
// the payment), the total due, the amount received with its number pad, and the change. The sale is
// paid by a method while these boxes show (a product sale paid from a cash package hides them).
// While the payment is taken the customer pole display shows the amount due (mode 1). Enter in the amount
// received works out the change; the change (mode 4) and the cash drawer wait for the booking:
// bookingCommitted, which the window runs once its caller has committed. The change is the amount
// received less the total as their boxes show them, whatever figure a box holds behind its text:
// the customer pays what is shown and gets back what is shown. A total or an amount received typed
// with more decimals than amounts are shown with is no amount (paidAmountIn), so that what is
// booked is what changed hands.
class PaymentPanel {
public:
    struct Boxes {
        QComboBox* method;
        TALEdit* due;
        TALEdit* received;
        TALEdit* change;
        // Its click opens the number pad for the amount received.
        TLabel3D* receivedLabel;
        // Takes the focus once the change is worked out.
        QWidget* saveButton;
    };
    // What the window says of its payment: its messages for a total due and an amount received
    // that are no amounts.
    struct Rules {
        QString dueRefusal;
        QString receivedRefusal;
    };

    PaymentPanel(QWidget* window, const Boxes& boxes, const Rules& rules);

    // Whether the sale is paid by a method now: while the amount received shows. Only then do the
    // amount received take the focus, the display show and the drawer open.
    bool paidByMethod() const;
    // The payment refresh: the amount due as shown as the amount received, change "0"; paid by a
    // method, the amount received takes the focus and the display shows the amount due.
    void refresh();
    // The total due on the customer display, in mode 1.
    void showAmountDue();
    // Enter in the amount received: the change when what the box shows covers the total shown; else
    // "收取金額不能少過總金額." and the amount due received again. The box keeps the amount typed.
    void receiveEnter();
    // The save's check: the amount received covers the total and the change shown is what Enter in
    // the amount received works out for it now.
    bool changeAgrees() const;

    // The save's check of the fee: why the total due cannot be paid by the method chosen
    // (paymentCostRefusal); "" when it can, or when the sale is not paid by a method.
    QString feeRefusal() const;

    // The method chosen; null when none is.
    dbReference<Payment> chosenMethod() const;
    // A stored sale's method with what was received and the change; a sale stored without a method
    // (or with one no longer listed) shows none. Call once the total due is shown.
    void showStored(dbReference<Payment> method, double received);

    // After the booking's commit: when Enter confirmed an amount received and the sale is paid by a
    // method, the change shown on the customer display (mode 4) and the cash drawer. A refresh after
    // that Enter keeps them owed: they are what the Enter does, put off until the booking is stored.
    void bookingCommitted();

private:
    // The amount in the box, or nothing after the refusal has been told and the box selected.
    std::optional<double> amountIn(TALEdit* box, const QString& refusal) const;
    // The amount due as shown received, change "0".
    void receiveAmountDue();
    // The amount received less the total due, both as shown; nothing when that is below 0 or a box
    // shows no amount.
    std::optional<double> changeOwed() const;

    QWidget* window;
    const Boxes boxes;
    const Rules rules;
    QList<PaymentChoice> methods;
    // Enter in the amount received confirmed an amount: the change and the drawer are owed.
    bool receivedConfirmed = false;
};
