#include "members/TMemberReportForm.h"

#include "data/CompanyName.h"
#include "data/Records.h"
#include "ui_TMemberReportForm.h"

TMemberReportForm::TMemberReportForm(QWidget* owner, const QString& title, const dbQuery& members)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TMemberReportForm>())
    , members(members)
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "編號", 70 }, { "英文名稱", 200 }, { "中文名稱", 130 }, { "住宅電話", 100 },
              { "公司電話", 100 }, { "手提電話", 100 } },
            .actions = ListAction::Export | ListAction::Print,
            .rowHeight = 21,
            .refuseEmptyExport = true,
            .exportTexts = englishExportTexts });
    helpAction->setText(QStringLiteral("Help F1"));
    setWindowTitle(title);
    setWindowState(Qt::WindowMaximized);
    refreshList();
}

TMemberReportForm::~TMemberReportForm() = default;

dbQuery TMemberReportForm::ownersOf(std::initializer_list<const char*> tables, const dbQuery& condition)
{
    dbQuery query;
    for (const char* table : tables) {
        if (!query.text().empty())
            query.append("or");
        query.append((std::string("_oid IN (SELECT member FROM \"") + table + "\" WHERE").c_str());
        query.append(condition);
        query.append(")");
    }
    return query;
}

void TMemberReportForm::refreshList()
{
    dbQuery query;
    if (!members.text().empty()) {
        query.append("(");
        query.append(members);
        query.append(")");
    }
    query.append("order by id");
    listRecords<Member>(query, [](const Member& member) {
        return QStringList { QString::fromUtf8(member.id), QString::fromUtf8(member.english),
            QString::fromUtf8(member.chinese), QString::fromUtf8(member.homeTel),
            QString::fromUtf8(member.officeTel), QString::fromUtf8(member.mobile) };
    });
}

PrintLayout TMemberReportForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.title = companyName;
    return layout;
}
