#pragma once

#include "data/dbTypes.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class TALEdit;
class TDatePicker;
class TXiButton;
struct Member;
namespace Ui {
class TRenewForm;
}

// The renewal of a membership that has fallen due ("會員贖會表格"): the member's number, remark,
// total points ("總值分:"), the points of the last year ("一年內值分:") and the last renewal date;
// the user picks the new renewal date (first of next month at first) and whether the member is VIP
// for the coming year (unticked at first, whatever the member is now). "續會 F4" closes with mrOk,
// "取消 Esc" with mrCancel. The dialog writes nothing: after mrOk the caller stores vip() and
// newRenewDate() (storeRenewal) and commits; the remark shown is a copy and its edits are dropped.
class TRenewForm : public QDialog {
    Q_OBJECT

public:
    explicit TRenewForm(QWidget* owner = nullptr);
    ~TRenewForm() override;

    void prepareRenewal(dbReference<Member> member);

    dbReference<Member> memberRef;

    bool vipChosen() const;
    dbDateTime newRenewDate() const;

    TALEdit* member() const;
    TDatePicker* renewDate() const;
    TDatePicker* transDate() const;
    TALEdit* mark() const;
    TALEdit* totalMark() const;
    QCheckBox* vip() const;
    QPlainTextEdit* remark() const;

public slots:
    void saveActionExecute();
    void cancelActionExecute();

private:
    void memberKeyPress(QChar& key);

    std::unique_ptr<Ui::TRenewForm> ui;
};
