#include "packages/TDiscountListForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "packages/DiscountUses.h"
#include "packages/Discounts.h"
#include "packages/TDiscountForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TDiscountListForm.h"

namespace {

// A validity date: 0 is no limit.
QString limitText(dbDateTime date)
{
    return date.stamp == 0 ? QStringLiteral("沒有") : QString::fromUtf8(toDateText(date));
}

QStringList rowTexts(const Discount& discount)
{
    return { QString::fromUtf8(discount.name), QString::fromUtf8(discount.company),
        QString::fromUtf8(discount.condition), formatMoney(discount.markUse), formatMoney(discount.fixed),
        formatMoney(discount.ratio), formatMoney(discount.fixedPrice), limitText(discount.startDate),
        limitText(discount.endDate) };
}

} // namespace

TDiscountListForm::TDiscountListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TDiscountListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "名稱", 200 }, { "合作公司", 100 }, { "條件", 50 }, { "值分", 50 }, { "固定", 50 },
              { "比率", 50 }, { "折實", 50 }, { "開始日期", 70 }, { "結束日期", 70 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::discount,
            .widthType = widthType,
            .rowHeight = 32 });
    connect(ui->showAll, &QCheckBox::toggled, this, guarded(this, [this] { refreshList(); }));
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TDiscountListForm::~TDiscountListForm() = default;

QCheckBox* TDiscountListForm::showAll() const
{
    return ui->showAll;
}

void TDiscountListForm::refreshList()
{
    listRecords<Discount>(ui->showAll->isChecked() ? dbQuery() : validDiscountsAt(dbDateTime::current()),
        [](const Discount& discount) { return rowTexts(discount); });
}

void TDiscountListForm::insertRecord()
{
    TDiscountForm dialog(this);
    runRecordDialog(dialog, [&] {
        Discount discount;
        dialog.readDiscount(discount);
        insert(discount);
        refreshList();
        return true;
    });
}

void TDiscountListForm::updateRecord(int, oid_t id)
{
    const dbReference<Discount> ref(id);
    TDiscountForm dialog(this);
    {
        dbCursor<Discount> discount;
        if (!discount.at(ref))
            return;
        dialog.showDiscount(*discount.get());
    }
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        dbCursor<Discount> discount(dbCursorForUpdate);
        if (discount.at(ref)) {
            dialog.readDiscount(*discount.get());
            discount.update();
        }
        refreshList();
        return true;
    });
}

QString TDiscountListForm::deleteQuestion(int row, oid_t)
{
    return "刪除優惠 '" + grid->cells(1, row) + "' 嗎?";
}

bool TDiscountListForm::deleteRecord(int, oid_t id)
{
    return accepted(deleteDiscount(dbReference<Discount>(id)));
}

PrintLayout TDiscountListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.commitFirst = true;
    return layout;
}

DiscountPick pickDiscountFor(QWidget* owner, dbReference<Member> member, bool validNowOnly)
{
    TDiscountListForm list(owner);
    list.actionPanel->hide();
    if (validNowOnly)
        list.showAll()->setChecked(false);
    if (list.exec() != mrOk)
        return { .cancelled = true, .discount = {} };
    const dbReference<Discount> chosen(list.chosenId());
    dbCursor<Discount> discounts;
    const Discount* discount = discounts.at(chosen);
    if (!discount)
        return {};
    if (discount->oneOnly && memberHasUsedDiscount(member, chosen)) {
        infoBox(QStringLiteral("這優惠只可以享用一次, 這會員已經享用過, 不能再享用."), owner);
        return {};
    }
    return { .cancelled = false, .discount = chosen };
}
