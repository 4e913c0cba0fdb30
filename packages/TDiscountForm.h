#pragma once

#include "data/KesraBuffer.h"

#include <QDialog>
#include <memory>

struct Discount;
class TALEdit;
namespace Ui {
class TDiscountForm;
}

// Edits one discount. A new dialog offers a discount valid from today 00:00 to 23:59:59 of the day
// 365 days on, with every amount 0 and the non-member price as the base of a product sale's
// discount. "儲存 F4" closes with mrOk once the name is not blank, the ratio is a percentage from
// 0 to 100 and every amount lies from 0 to the highest amount; "取消 Esc" closes with mrCancel.
// The dialog writes nothing; its caller stores what readDiscount gives.
class TDiscountForm : public QDialog {
    Q_OBJECT

public:
    explicit TDiscountForm(QWidget* owner = nullptr);
    ~TDiscountForm() override;

    void showDiscount(const Discount& discount);
    // Copies the dialog into the record; its texts live as long as the dialog. An unticked date is
    // 0 (no limit); the ratio is cut toward zero. Raises ConversionError for a number outside its
    // bounds, which the save check refuses before.
    void readDiscount(Discount& discount);

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();

private:
    // The first number field whose text readDiscount refuses; null when none.
    TALEdit* wrongNumberField() const;

    std::unique_ptr<Ui::TDiscountForm> ui;
    KesraBuffer buffer;
};
