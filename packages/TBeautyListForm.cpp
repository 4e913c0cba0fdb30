#include "packages/TBeautyListForm.h"

#include "data/KesraDatabase.h"
#include "data/MemberRecords.h"
#include "packages/BeautyGoods.h"
#include "packages/TBeautyForm.h"
#include "ui/HelpPages.h"
#include "ui_TBeautyListForm.h"

TBeautyListForm::TBeautyListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TBeautyListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "貨品名稱", 300 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::beauty,
            .widthType = widthType,
            .rowHeight = 21,
            .refuseEmptyExport = true });
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TBeautyListForm::~TBeautyListForm() = default;

void TBeautyListForm::refreshList()
{
    listRecords<Beauty>(
        dbQuery(), [](const Beauty& good) { return QStringList { QString::fromUtf8(good.name) }; });
}

void TBeautyListForm::insertRecord()
{
    TBeautyForm dialog(this);
    runRecordDialog(dialog, [&] {
        Beauty good;
        dialog.readBeauty(good.name);
        insert(good);
        refreshList();
        return true;
    });
}

void TBeautyListForm::updateRecord(int, oid_t id)
{
    const dbReference<Beauty> ref(id);
    TBeautyForm dialog(this);
    {
        dbCursor<Beauty> good;
        if (!good.at(ref))
            return;
        dialog.showBeauty(good->name);
    }
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        dbCursor<Beauty> good(dbCursorForUpdate);
        if (good.at(ref)) {
            dialog.readBeauty(good->name);
            good.update();
        }
        refreshList();
        return true;
    });
}

QString TBeautyListForm::deleteQuestion(int row, oid_t)
{
    return "刪除美容貨品 '" + grid->cells(1, row) + "' 嗎?";
}

bool TBeautyListForm::deleteRecord(int, oid_t id)
{
    return accepted(deleteBeauty(dbReference<Beauty>(id)));
}

PrintLayout TBeautyListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.commitFirst = true;
    return layout;
}
