#pragma once

#include "data/KesraBuffer.h"
#include "data/dbTypes.h"

#include <QDialog>
#include <memory>

struct Discount;
struct DiscountUse;
struct Member;
namespace Ui {
class TDiscountUseForm;
}

// A member's use of a discount: the member with the points earned ("總值分:") and spent on other
// discount uses ("已使用值分:"), the date, and the discount chosen with "選擇優惠" from every
// discount. A discount that may be used once is refused when the member has a use of it already,
// the use being edited included. "儲存 F4" closes with mrOk once a discount is shown
// ("請按[選擇優惠]鈕制選擇優惠." otherwise); "取消 Esc" with mrCancel. The dialog writes nothing.
//
// A new use, for the member chosen at the front desk:
//   TDiscountUseForm dialog(this);
//   dialog.prepareDiscountUse(member);
//   if (dialog.exec() == mrOk) {
//       DiscountUse use;
//       dialog.readDiscountUse(use);
//       insert(use);
//       mainDatabase.commit();
//   }
// A stored use: showDiscountUse(use), exec(); on mrOk fetch the use again for update,
// readDiscountUse into it, update and commit.
//
// The date starts at the moment the dialog was created (a stored use's own moment); choosing
// another day keeps that time of day.
class TDiscountUseForm : public QDialog {
    Q_OBJECT

public:
    explicit TDiscountUseForm(QWidget* owner = nullptr);
    ~TDiscountUseForm() override;

    // A new use of the member; "已使用值分:" counts every earlier use.
    void prepareDiscountUse(dbReference<Member> member);
    // A stored use; "已使用值分:" leaves out the points of this use's own discount. A use without a
    // member shows "非會員"; one without a discount shows its description.
    void showDiscountUse(const DiscountUse& use);
    // Copies the dialog into the record: the member, the picked moment, the chosen discount, and
    // the description only when no discount is chosen (its text lives as long as the dialog).
    void readDiscountUse(DiscountUse& use);

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void selectServiceButtonClick();

private:
    void showMember(const Member& member, double markUseOfOtherUses);

    std::unique_ptr<Ui::TDiscountUseForm> ui;
    KesraBuffer buffer;
    dbReference<Member> memberRef;
    dbReference<Discount> discountRef;
};
