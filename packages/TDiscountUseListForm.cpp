#include "packages/TDiscountUseListForm.h"

#include "data/KesraDatabase.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "packages/DiscountUses.h"
#include "packages/TDiscountUseForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TDiscountUseListForm.h"

namespace {

// Columns 4 to 7 of a use's row: its discount's name and terms, else its own description. The
// cursor is kept across rows.
class DiscountTexts {
public:
    QStringList operator()(const DiscountUse& use, const dbReferredTexts&)
    {
        if (const Discount* discount = discounts.at(use.discount))
            return { QString::fromUtf8(discount->name), formatDecimals(discount->fixed),
                QString::number(discount->ratio), formatMoney(discount->markUse) };
        return { QString::fromUtf8(use.description), QStringLiteral("0"), QString(), QString() };
    }

private:
    dbCursor<Discount> discounts;
};

} // namespace

TDiscountUseListForm::TDiscountUseListForm(QWidget* owner)
    : TDatedListForm(owner)
{
    Ui::TDiscountUseListForm form;
    form.setupUi(this);
    setUpDatedList(form,
        { .columns = { { "日期", 90 }, { "會員編號", 100 }, { "會員名稱", 100 }, { "優惠名稱", 200 },
              { "固定折扣", 80, Qt::AlignRight }, { "比率折扣", 80, Qt::AlignRight },
              { "使用值分", 80, Qt::AlignRight } },
            .helpPage = HelpPage::discount,
            .widthType = widthType,
            .nonMember = NonMemberText::InNumber,
            .deleteWhat = "刪除使用優惠",
            .deleteColumn = 3,
            .lastTextColumn = 4 });
}

void TDiscountUseListForm::refreshList()
{
    listDated<DiscountUse>(DiscountTexts());
}

void TDiscountUseListForm::updateRecord(int row, oid_t id)
{
    const dbReference<DiscountUse> ref(id);
    TDiscountUseForm dialog(this);
    if (!showForChange(ref, [&dialog](const DiscountUse& use) { dialog.showDiscountUse(use); }))
        return;
    runRecordDialog(dialog, [&] {
        dbCursor<DiscountUse> use(dbCursorForUpdate);
        if (!use.at(ref))
            return true;
        dialog.readDiscountUse(*use.get());
        use.update();
        // The row is rewritten where it is: a use moved out of the range stays until the next search.
        rewriteRow(row, rowTexts(ref, DiscountTexts()));
        return true;
    });
}

bool TDiscountUseListForm::deleteRecord(int, oid_t id)
{
    return deleteDiscountUse(
        dbReference<DiscountUse>(id), [this](const QString& question) { return confirmBox(question, this); });
}
