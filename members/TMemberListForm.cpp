#include "members/TMemberListForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "members/MemberSearch.h"
#include "members/Members.h"
#include "members/TMemberForm.h"
#include "ui/ActionGuard.h"
#include "ui/HelpPages.h"
#include "ui/TKesExcel.h"
#include "ui_TMemberListForm.h"

namespace {

QStringList memberRow(const Member& member)
{
    return { QString::fromUtf8(member.id), QString::fromUtf8(member.english),
        QString::fromUtf8(member.chinese), QString::fromUtf8(member.hkid),
        member.sex == 0 ? QStringLiteral("男") : QStringLiteral("女"), QString::fromUtf8(member.email),
        QString::fromUtf8(member.address1), QString::fromUtf8(member.address2),
        QString::fromUtf8(member.address3), QString::fromUtf8(member.homeTel),
        QString::fromUtf8(member.officeTel), QString::fromUtf8(member.mobile) };
}

} // namespace

TMemberListForm::TMemberListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TMemberListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "編號", 60 }, { "英文名稱", 100 }, { "中文名稱", 80 }, { "身份證", 100 },
              { "性別", 80 }, { "電郵", 80 }, { "地址一", 100 }, { "地址二", 100 }, { "地址三", 100 },
              { "住宅電話", 100 }, { "公司電話", 100 }, { "手提電話", 100 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Import | ListAction::Print,
            .helpPage = HelpPage::member,
            .widthType = widthType,
            .rowHeight = 32,
            .marking = RowMarking::RowRange,
            .refuseEmptyExport = true });
    usePager(ui->previousButton, ui->nextButton, ui->totalRecord, ui->displayRecord);
    for (TALEdit* upper : { ui->id, ui->hkid, ui->english })
        upper->SetCharCase(ecUpperCase);
    for (TALEdit* field : { ui->id, ui->hkid, ui->english, ui->chinese })
        field->setOnKeyPress([this](QChar& key) { searchKeyPress(key); });
    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    connect(ui->clearButton, &QAbstractButton::clicked, this, guarded(this, [this] { clearButtonClick(); }));
    setWindowState(Qt::WindowMaximized);
    refreshList();
}

TMemberListForm::~TMemberListForm() = default;

TALEdit* TMemberListForm::id() const
{
    return ui->id;
}
TALEdit* TMemberListForm::hkid() const
{
    return ui->hkid;
}
TALEdit* TMemberListForm::english() const
{
    return ui->english;
}
TALEdit* TMemberListForm::chinese() const
{
    return ui->chinese;
}
TXiButton* TMemberListForm::searchButton() const
{
    return ui->searchButton;
}
TXiButton* TMemberListForm::clearButton() const
{
    return ui->clearButton;
}
TXiButton* TMemberListForm::previousButton() const
{
    return ui->previousButton;
}
TXiButton* TMemberListForm::nextButton() const
{
    return ui->nextButton;
}
QLabel* TMemberListForm::totalRecord() const
{
    return ui->totalRecord;
}
QLabel* TMemberListForm::displayRecord() const
{
    return ui->displayRecord;
}

void TMemberListForm::refreshList()
{
    auto text = [](const TALEdit* field) { return field->text().trimmed().toStdString(); };
    const MemberSearchTexts search { .id = text(ui->id),
        .hkid = text(ui->hkid),
        .english = text(ui->english),
        .chinese = text(ui->chinese),
        .hkidPrefix = true };
    listPage<Member>(memberSearchQuery(search), memberRow);
}

void TMemberListForm::searchButtonClick()
{
    pageOffset = 0;
    refreshList();
}

void TMemberListForm::clearButtonClick()
{
    for (TALEdit* field : { ui->id, ui->hkid, ui->english, ui->chinese })
        field->clear();
    refreshList();
}

void TMemberListForm::searchKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    runAction(this, [this] { searchButtonClick(); });
}

void TMemberListForm::insertRecord()
{
    TMemberForm card(this);
    runRecordDialog(card, [&] {
        if (!card.checkDuplicates())
            return false;
        Member member;
        card.readMember(member);
        insert(member);
        refreshList();
        return true;
    });
}

void TMemberListForm::updateRecord(int, oid_t id)
{
    const dbReference<Member> ref(id);
    TMemberForm card(this);
    {
        dbCursor<Member> shown;
        if (!shown.at(ref))
            return;
        card.showMember(*shown.get());
    }
    runRecordDialog(card, [&] {
        dbCursor<Member> member(dbCursorForUpdate);
        // A member removed meanwhile leaves nothing to change.
        if (!member.at(ref))
            return true;
        if (!card.checkDuplicates(member.get()))
            return false;
        card.readMember(*member.get());
        member.update();
        refreshList();
        return true;
    });
}

QString TMemberListForm::deleteQuestion(int, oid_t id)
{
    dbCursor<Member> member;
    const QString number = member.at(dbReference<Member>(id)) ? QString::fromUtf8(member->id) : QString();
    return "刪除會員編號 '" + number + "' 嗎?";
}

bool TMemberListForm::deleteRecord(int, oid_t id)
{
    return accepted(deleteMember(dbReference<Member>(id)));
}

SheetRowImport TMemberListForm::rowImporter()
{
    return [defaults = importedMemberDefaults(dbDateTime::current())](TKesExcel& sheet, int row) {
        QStringList cells;
        for (int col = 1; col <= 12; ++col)
            cells << sheet.getCellText(col, row).value_or(QString());
        return importMemberRow(cells, defaults);
    };
}

dbReference<Member> pickMember(QWidget* owner)
{
    TMemberListForm list(owner);
    list.actionPanel->hide();
    return list.exec() == mrOk ? dbReference<Member>(list.chosenId()) : dbReference<Member>();
}
