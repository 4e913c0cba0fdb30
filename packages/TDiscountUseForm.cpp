#include "packages/TDiscountUseForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/MemberRecords.h"
#include "data/Numbers.h"
#include "data/dbCursor.h"
#include "packages/DiscountUses.h"
#include "packages/TDiscountListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TDiscountUseForm.h"

TDiscountUseForm::TDiscountUseForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TDiscountUseForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TDiscountUseForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TDiscountUseForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TDiscountUseForm::helpActionExecute);
    connect(ui->selectServiceButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectServiceButtonClick(); }));
    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
}

TDiscountUseForm::~TDiscountUseForm() = default;

void TDiscountUseForm::showMember(const Member& member, double markUseOfOtherUses)
{
    ui->member->setText(QString::fromUtf8(member.id));
    ui->chinese->setText(QString::fromUtf8(member.chinese));
    ui->totalMark->setText(QString::number(member.mark, 'g', 15));
    ui->totalMarkUse->setText(formatMoney(markUseOfOtherUses));
}

void TDiscountUseForm::prepareDiscountUse(dbReference<Member> member)
{
    memberRef = member;
    dbCursor<Member> record;
    if (const Member* shown = record.at(member))
        showMember(*shown, memberMarkUse(member));
}

void TDiscountUseForm::showDiscountUse(const DiscountUse& use)
{
    memberRef = use.member;
    discountRef = use.discount;
    ui->transDate->setDateTime(toDateTime(use.transDate));
    double ownMarkUse = 0;
    dbCursor<Discount> discount;
    if (const Discount* used = discount.at(use.discount)) {
        ui->description->setText(QString::fromUtf8(used->name));
        ownMarkUse = used->markUse;
    } else {
        ui->description->setText(QString::fromUtf8(use.description));
    }
    dbCursor<Member> member;
    if (const Member* shown = member.at(use.member))
        showMember(*shown, memberMarkUse(use.member) - ownMarkUse);
    else
        ui->member->setText(QStringLiteral("非會員"));
}

void TDiscountUseForm::readDiscountUse(DiscountUse& use)
{
    use.member = memberRef;
    use.transDate = toDbDateTime(ui->transDate->dateTime());
    use.description
        = discountRef.isNull() ? buffer.add(ui->description->text().toUtf8().constData()) : kesEmptyText;
    use.discount = discountRef;
}

void TDiscountUseForm::selectServiceButtonClick()
{
    const DiscountPick pick = pickDiscountFor(this, memberRef, false);
    dbCursor<Discount> discount;
    if (!discount.at(pick.discount))
        return;
    discountRef = pick.discount;
    ui->description->setText(QString::fromUtf8(discount->name));
}

void TDiscountUseForm::saveActionExecute()
{
    if (ui->description->text().isEmpty()) {
        infoBox(QStringLiteral("請按[選擇優惠]鈕制選擇優惠."), this);
        return;
    }
    done(mrOk);
}

void TDiscountUseForm::cancelActionExecute()
{
    done(mrCancel);
}

void TDiscountUseForm::helpActionExecute()
{
    openHelpPage(HelpPage::discount);
}
