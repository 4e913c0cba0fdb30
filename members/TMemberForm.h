#pragma once

#include "data/KesraBuffer.h"
#include "data/Records.h"

#include <QDialog>
#include <memory>
#include <optional>

class TALEdit;
namespace Ui {
class TMemberForm;
}

// The member card "會員資料", in which a member is entered or changed. It only edits: showMember
// copies a record into the card, readMember the card into a record; the caller checks the entries
// (checkDuplicates) and stores the record while the card exists, since its texts live in the
// card's arena. "儲存 F4" closes with mrOk when the birth date is a date and both points are plain
// numbers (within ± the points of the highest amount at the highest rate), "取消 Esc" with mrCancel.
//
//   TMemberForm card(this);
//   while (card.exec() == mrOk) {
//       if (!card.checkDuplicates())
//           continue;
//       Member member;
//       card.readMember(member);
//       insert(member);
//       mainDatabase.commit();
//       break;
//   }
//
// Enter in the member number when it holds one character proposes the next number of that series;
// Enter in the birth year shows the age.
class TMemberForm : public QDialog {
    Q_OBJECT

public:
    explicit TMemberForm(QWidget* owner = nullptr);
    ~TMemberForm() override;

    // The typed member number and e-mail address.
    TALEdit* id() const;
    TALEdit* email() const;

    // Fills every field from the record and shows the member's age.
    void showMember(const Member& member);
    // Writes the fields into the record; pbExpireDate and priceLeft stay as they are. Throws
    // ConversionError, with the record unchanged, when a points field is one the save refuses.
    void readMember(Member& member);
    // The caller's checks before storing, telling the user why not: a member number another
    // member has is refused ("會員編號已存在"); an e-mail address another member has is stored only
    // when the user says so ("會員電郵已存在, 加入嗎?", for a change "會員電郵已存在, 更改嗎?").
    // `changed` is the stored member being changed, null for a new one. True when it may be stored.
    bool checkDuplicates(const Member* changed = nullptr);

public slots:
    void saveActionExecute();
    void cancelActionExecute();
    void helpActionExecute();
    void mailButtonClick();
    void vipClick();

private:
    void idKeyPress(QChar& key);
    void birthDayKeyPress(QChar& key);
    // The age shown for a birth date; "錯誤" after telling the user when it is no date.
    void showAge(int year, int month, int day);

    std::unique_ptr<Ui::TMemberForm> ui;
    KesraBuffer texts;
};
