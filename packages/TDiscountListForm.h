#pragma once

#include "data/MemberRecords.h"
#include "ui/TListBaseForm.h"

#include <memory>

class QCheckBox;
namespace Ui {
class TDiscountListForm;
}

// The discounts: added, changed, deleted (refused while anything names the discount), printed
// and exported. As a picker (actionPanel hidden by the caller) it offers every discount; a caller
// that may grant only the discounts valid now unticks showAll(), which lists those alone. On mrOk
// the caller reads the chosen discount with dbReference<Discount>(list.chosenId()); pickDiscountFor
// does all of it for a member.
class TDiscountListForm : public TListBaseForm {
    Q_OBJECT

public:
    static constexpr int widthType = 3;

    explicit TDiscountListForm(QWidget* owner = nullptr);
    ~TDiscountListForm() override;

    // "顯示所有", ticked at first: every discount; unticked: those valid now. Each change refreshes.
    QCheckBox* showAll() const;

    void refreshList() override;

protected:
    void insertRecord() override;
    void updateRecord(int row, oid_t id) override;
    QString deleteQuestion(int row, oid_t id) override;
    bool deleteRecord(int row, oid_t id) override;
    PrintLayout printLayout() const override;

private:
    std::unique_ptr<Ui::TDiscountListForm> ui;
};

// What the discount picker gave a member: Cancel, or the discount the member may have (null when
// the one picked is a one-use discount the member has had, which has been told).
struct DiscountPick {
    bool cancelled = false;
    dbReference<Discount> discount;
};
// The discount picker for `member`, listing the discounts valid now alone when `validNowOnly`. A
// one-use discount the member has had already is refused with "這優惠只可以享用一次, 這會員已經享用過,
// 不能再享用.".
DiscountPick pickDiscountFor(QWidget* owner, dbReference<Member> member, bool validNowOnly);
