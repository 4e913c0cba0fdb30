#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PaymentPanel;
class QLineEdit;
class TXiButton;

// What the takings windows (package purchase, single sale, product sale) have in common: their
// payment (sales/PaymentPanel.h), a save that only checks, and what goes out once their caller has
// booked and committed the record: the change and the cash drawer, then the automatic receipts.
class TakingsDialog : public QDialog {
    Q_OBJECT

public:
    ~TakingsDialog() override;

    // Receipt copies a booked record prints: the receipt layout's autoPrintCount (0 without a
    // layout row); callers set 0 for an edit or a view.
    int autoPrintCount = 0;

    // Call once the booking of the saved record is committed: the change on the customer display
    // and the cash drawer (when Enter confirmed the amount received and the record is paid by a
    // method), then the automatic receipts.
    void bookingCommitted();

    // The save and print buttons: a caller hides them for a view, and the print button while the
    // receipts print themselves.
    TXiButton* saveButton() const { return save; }
    TXiButton* printButton() const { return print; }

public slots:
    void cancelActionExecute();

protected:
    explicit TakingsDialog(QWidget* owner);

    // The window's save and print buttons, once its form is set up.
    void setCommandButtons(TXiButton* saveButton, TXiButton* printButton);

    // A check of the save that failed: its message and the box to type again (none: the message
    // alone).
    struct Refusal {
        QString message;
        QLineEdit* box = nullptr;
    };
    // The save: nothing while the save button is hidden (a view); else the first refusal of
    // `refusal` is told, or the window closes with OK. Nothing is written.
    void saveChecked(const std::function<std::optional<Refusal>()>& refusal);
    // Tells the refusal, naming its box.
    void tell(const Refusal& refusal);
    // A price changed without Enter would be stored while the total, the amount received and the
    // change were worked out from the one before: its refusal, when the amount in `price` is not the
    // one in `total`. Both boxes hold amounts.
    static std::optional<Refusal> unconfirmedPrice(QLineEdit* price, QLineEdit* total);
    // Prints the record's receipt `copies` times from what the window shows.
    virtual void printReceipts(int copies) = 0;

    std::unique_ptr<PaymentPanel> payment;

private:
    TXiButton* save = nullptr;
    TXiButton* print = nullptr;
};
