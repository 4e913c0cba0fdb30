#pragma once

#include "data/dbTypes.h"

#include <QDialog>
#include <memory>

struct Beauty;
struct BeautyUse;
struct Member;
namespace Ui {
class TBeautyUseForm;
}

// A beauty good handed to a member: the good is chosen with "選擇貨品" from the beauty goods list
// (Esc there keeps the earlier choice), the date with the picker. "儲存 F4" closes with mrOk once
// a good is chosen ("請選擇美容貨品." otherwise); "取消 Esc" with mrCancel. The dialog writes
// nothing.
//
// The front desk's beauty action:
//   TBeautyUseForm dialog(this);
//   dialog.prepareBeautyUse(member);
//   if (dialog.exec() == mrOk) {
//       BeautyUse use;              // complete stays false
//       dialog.readBeautyUse(use);
//       insert(use);
//       mainDatabase.commit();
//   }
class TBeautyUseForm : public QDialog {
    Q_OBJECT

public:
    explicit TBeautyUseForm(QWidget* owner = nullptr);
    ~TBeautyUseForm() override;

    // Keeps the member and shows its number and Chinese name.
    void prepareBeautyUse(dbReference<Member> member);
    // Sets the use's member, good and date: the picked day at the time of day the dialog opened.
    // complete is left as the record has it.
    void readBeautyUse(BeautyUse& use) const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void selectBeautyButtonClick();

private:
    std::unique_ptr<Ui::TBeautyUseForm> ui;
    dbReference<Member> memberRef;
    dbReference<Beauty> beautyRef;
};
