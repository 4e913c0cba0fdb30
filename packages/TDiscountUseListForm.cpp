#include "packages/TDiscountUseListForm.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "packages/DiscountUses.h"
#include "packages/TDiscountUseForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TDiscountUseListForm.h"

namespace {

// The texts of a use's row; the cursors are kept across rows.
QStringList useTexts(const DiscountUse& use, dbCursor<Member>& members, dbCursor<Discount>& discounts)
{
    const Member* member = members.at(use.member);
    QStringList texts { QString::fromUtf8(toDateText(use.transDate)),
        member ? QString::fromUtf8(member->id) : QStringLiteral("非會員"),
        member ? QString::fromUtf8(member->chinese) : QString() };
    if (const Discount* discount = discounts.at(use.discount))
        texts << QString::fromUtf8(discount->name) << formatDecimals(discount->fixed)
              << QString::number(discount->ratio) << formatMoney(discount->markUse);
    else
        texts << QString::fromUtf8(use.description) << QStringLiteral("0") << QString() << QString();
    return texts;
}

} // namespace

TDiscountUseListForm::TDiscountUseListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TDiscountUseListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "會員編號", 100 }, { "會員名稱", 100 }, { "優惠名稱", 200 },
              { "固定折扣", 80, Qt::AlignRight }, { "比率折扣", 80, Qt::AlignRight },
              { "使用值分", 80, Qt::AlignRight } },
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::discount,
            .widthType = widthType,
            .rowHeight = 32 });
    filter = { ui->fromDate, ui->toDate, ui->member };
    filter.setUp(this, ui->searchButton, [this] { refreshList(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TDiscountUseListForm::~TDiscountUseListForm() = default;

TDatePicker* TDiscountUseListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TDiscountUseListForm::toDate() const
{
    return ui->toDate;
}
TALEdit* TDiscountUseListForm::member() const
{
    return ui->member;
}
TXiButton* TDiscountUseListForm::searchButton() const
{
    return ui->searchButton;
}

void TDiscountUseListForm::refreshList()
{
    const dbQuery query = filter.condition();
    dbCursor<Member> members;
    dbCursor<Discount> discounts;
    listRecords<DiscountUse>(
        query, [&](const DiscountUse& use) { return useTexts(use, members, discounts); });
}

void TDiscountUseListForm::updateRecord(int row, oid_t id)
{
    const dbReference<DiscountUse> ref(id);
    TDiscountUseForm dialog(this);
    {
        dbCursor<DiscountUse> use;
        if (!use.at(ref))
            return;
        dialog.showDiscountUse(*use.get());
    }
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        dbCursor<DiscountUse> use(dbCursorForUpdate);
        if (!use.at(ref))
            return true;
        dialog.readDiscountUse(*use.get());
        use.update();
        // The row is rewritten where it is: a use moved out of the range stays until the next search.
        dbCursor<Member> members;
        dbCursor<Discount> discounts;
        setRowTexts(row, useTexts(*use.get(), members, discounts));
        return true;
    });
}

QString TDiscountUseListForm::deleteQuestion(int row, oid_t)
{
    return "刪除使用優惠 '" + grid->cells(3, row) + "' 嗎?";
}

bool TDiscountUseListForm::deleteRecord(int, oid_t id)
{
    return deleteDiscountUse(
        dbReference<DiscountUse>(id), [this](const QString& question) { return confirmBox(question, this); });
}

PrintLayout TDiscountUseListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.lastTextColumn = 4;
    return layout;
}
