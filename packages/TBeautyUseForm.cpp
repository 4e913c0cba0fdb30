#include "packages/TBeautyUseForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/MemberRecords.h"
#include "data/dbCursor.h"
#include "packages/TBeautyListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TBeautyUseForm.h"

TBeautyUseForm::TBeautyUseForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TBeautyUseForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TBeautyUseForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TBeautyUseForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TBeautyUseForm::helpActionExecute);
    connect(ui->selectBeautyButton, &QAbstractButton::clicked, this,
        guarded(this, [this] { selectBeautyButtonClick(); }));
    ui->transDate->setDateTime(toDateTime(dbDateTime::current()));
}

TBeautyUseForm::~TBeautyUseForm() = default;

void TBeautyUseForm::prepareBeautyUse(dbReference<Member> member)
{
    memberRef = member;
    dbCursor<Member> record;
    if (const Member* shown = record.at(member)) {
        ui->member->setText(QString::fromUtf8(shown->id));
        ui->chinese->setText(QString::fromUtf8(shown->chinese));
    }
}

void TBeautyUseForm::readBeautyUse(BeautyUse& use) const
{
    use.member = memberRef;
    use.beauty = beautyRef;
    use.transDate = toDbDateTime(ui->transDate->dateTime());
}

void TBeautyUseForm::selectBeautyButtonClick()
{
    TBeautyListForm list(this);
    list.actionPanel->hide();
    if (list.exec() != mrOk)
        return;
    const dbReference<Beauty> chosen(list.chosenId());
    dbCursor<Beauty> good;
    if (!good.at(chosen))
        return;
    beautyRef = chosen;
    ui->name->setText(QString::fromUtf8(good->name));
}

void TBeautyUseForm::saveActionExecute()
{
    if (beautyRef.isNull()) {
        infoBox(QStringLiteral("請選擇美容貨品."), this);
        return;
    }
    done(mrOk);
}

void TBeautyUseForm::cancelActionExecute()
{
    done(mrCancel);
}

void TBeautyUseForm::helpActionExecute()
{
    openHelpPage(HelpPage::beauty);
}
