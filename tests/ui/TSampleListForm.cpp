#include "TSampleListForm.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "data/Records.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/TInputForm.h"
#include "ui/TKesExcel.h"
#include "ui_TSampleListForm.h"

namespace {

bool nameTaken(const std::string& name)
{
    dbCursor<Beauty> goods;
    dbQuery query;
    query = "name=", name;
    return goods.select(query) > 0;
}

std::string typedName(const TInputForm& dialog)
{
    return dialog.inputText()->text().trimmed().toStdString();
}

} // namespace

TSampleListForm::TSampleListForm(QWidget* owner, SampleListOptions options)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TSampleListForm>())
    , askAbove(options.askAbove)
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "名稱", 300 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Import | ListAction::Print,
            .helpPage = HelpPage::beauty,
            .widthType = widthType,
            .rowHeight = 21,
            .pickOnClick = options.pickOnClick,
            .listModePicks = options.listModePicks,
            .refuseEmptyExport = true });
    if (askAbove < 0)
        usePager(ui->previousButton, ui->nextButton, ui->totalRecord, ui->displayRecord);
    connect(
        ui->searchButton, &QAbstractButton::clicked, this, guarded(this, [this] { searchButtonClick(); }));
    ui->name->setOnKeyPress([this](QChar& key) {
        if (key != QChar(13))
            return;
        key = QChar();
        runAction(this, [this] { searchButtonClick(); });
    });
    refreshList();
}

TSampleListForm::~TSampleListForm() = default;

TALEdit* TSampleListForm::name() const
{
    return ui->name;
}
TXiButton* TSampleListForm::searchButton() const
{
    return ui->searchButton;
}
TXiButton* TSampleListForm::previousButton() const
{
    return ui->previousButton;
}
TXiButton* TSampleListForm::nextButton() const
{
    return ui->nextButton;
}
QLabel* TSampleListForm::totalRecord() const
{
    return ui->totalRecord;
}
QLabel* TSampleListForm::displayRecord() const
{
    return ui->displayRecord;
}

void TSampleListForm::searchButtonClick()
{
    pageOffset = 0;
    refreshList();
}

void TSampleListForm::refreshList()
{
    dbQuery query;
    const std::string typed = ui->name->text().trimmed().toStdString();
    if (!typed.empty())
        query.contains("name", typed);
    query.append("order by name");
    auto texts = [](const Beauty& good) { return QStringList { QString::fromUtf8(good.name) }; };
    if (askAbove < 0)
        listPage<Beauty>(query, texts);
    else
        listRecords<Beauty>(query, texts, askAbove);
}

void TSampleListForm::insertRecord()
{
    TInputForm dialog(this);
    runRecordDialog(dialog, [&] {
        const std::string typed = typedName(dialog);
        if (nameTaken(typed)) {
            infoBox("名稱已存在.", this);
            return false;
        }
        Beauty good;
        good.name = typed.c_str();
        insert(good);
        refreshList();
        return true;
    });
}

void TSampleListForm::updateRecord(int row, oid_t id)
{
    TInputForm dialog(this);
    dialog.inputText()->setText(grid->cells(1, row));
    runRecordDialog(dialog, [&] {
        const std::string typed = typedName(dialog);
        dbCursor<Beauty> good(dbCursorForUpdate);
        if (!good.at(dbReference<Beauty>(id)))
            return true;
        if (typed != good->name && nameTaken(typed)) {
            infoBox("名稱已存在.", this);
            return false;
        }
        good->name = typed.c_str();
        good.update();
        refreshList();
        return true;
    });
}

QString TSampleListForm::deleteQuestion(int row, oid_t)
{
    return "刪除美容貨品 '" + grid->cells(1, row) + "' 嗎?";
}

bool TSampleListForm::deleteRecord(int, oid_t id)
{
    const dbReference<Beauty> ref(id);
    dbCursor<BeautyUse> uses;
    dbQuery query;
    query = "beauty=", ref;
    if (uses.select(query) > 0) {
        infoBox("有會員使用這美容貨品, 不能刪除.", this);
        return false;
    }
    dbCursor<Beauty> good(dbCursorForUpdate);
    if (good.at(ref))
        good.remove();
    return true;
}

SheetRowImport TSampleListForm::rowImporter()
{
    return [](TKesExcel& sheet, int row) -> QString {
        const std::string name = sheet.getCellText(1, row).value_or(QString()).toStdString();
        if (nameTaken(name))
            return "貨品 '" + QString::fromStdString(name) + "' 己存在, 不能輸入.";
        Beauty good;
        good.name = name.c_str();
        insert(good);
        return {};
    };
}
