#include "packages/TPackageUseListForm.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "packages/PackageUses.h"
#include "packages/TPackageUseForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TPackageUseListForm.h"

#include <QHash>

namespace {

// The texts of a use's row, columns 1 to 9. The cursors are kept across rows, and the few service
// category and employee names are read once per list.
class UseRows {
public:
    QStringList operator()(const PackageUse& use)
    {
        const Member* owner = members.at(use.member);
        return { QString::fromUtf8(toDateText(use.transDate)),
            owner ? QString::fromUtf8(owner->id) : QString(),
            owner ? QString::fromUtf8(owner->chinese) : QString(), QString::fromUtf8(use.id),
            cached(serviceNames, use.service, serviceCategoryName), QString::fromUtf8(use.user),
            cached(employeeNames, use.employee, employeeName), QString::number(use.minute),
            formatMoney(use.price) };
    }

private:
    template <class T, class Read>
    static QString cached(QHash<oid_t, QString>& names, dbReference<T> ref, Read read)
    {
        auto known = names.find(ref.getOid());
        if (known == names.end())
            known = names.insert(ref.getOid(), read(ref));
        return *known;
    }

    static QString employeeName(dbReference<Employee> employee)
    {
        dbCursor<Employee> employees;
        const Employee* record = employees.at(employee);
        return record ? QString::fromUtf8(record->name) : QString();
    }

    dbCursor<Member> members;
    QHash<oid_t, QString> serviceNames;
    QHash<oid_t, QString> employeeNames;
};

} // namespace

TPackageUseListForm::TPackageUseListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TPackageUseListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "會員編號", 60 }, { "會員名稱", 100 }, { "套票號碼", 60 },
              { "服務", 80 }, { "享用者", 100 }, { "經手人", 100 }, { "分鐘", 50, Qt::AlignRight },
              { "金額", 50, Qt::AlignRight } },
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::usePackage,
            .widthType = widthType,
            .rowHeight = 32 });
    filter = { ui->fromDate, ui->toDate, ui->member };
    filter.setUp(this, ui->searchButton, [this] { refreshList(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TPackageUseListForm::~TPackageUseListForm() = default;

TDatePicker* TPackageUseListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TPackageUseListForm::toDate() const
{
    return ui->toDate;
}
TALEdit* TPackageUseListForm::member() const
{
    return ui->member;
}
TXiButton* TPackageUseListForm::searchButton() const
{
    return ui->searchButton;
}

void TPackageUseListForm::refreshList()
{
    UseRows rows;
    listRecords<PackageUse>(
        filter.condition("id"), [&rows](const PackageUse& use) { return rows(use); });
}

void TPackageUseListForm::updateRecord(int row, oid_t id)
{
    const dbReference<PackageUse> ref(id);
    TPackageUseForm form(this);
    {
        dbCursor<PackageUse> use;
        if (!use.at(ref))
            return;
        form.showPackageUse(*use.get());
    }
    mainDatabase.commit();
    if (form.exec() != mrOk)
        return;
    const QString refusal = editPackageUse(ref, [&form](PackageUse& use) { form.readPackageUse(use); });
    if (!refusal.isEmpty()) {
        infoBox(refusal, this);
        return;
    }
    // The owner and the package number cannot change; the rest of the row is rewritten.
    dbCursor<PackageUse> use;
    UseRows rows;
    QStringList texts = rows(*use.at(ref));
    for (int col = 2; col <= 4; ++col)
        texts[col - 1] = grid->cells(col, row);
    mainDatabase.commit();
    setRowTexts(row, texts);
}

QString TPackageUseListForm::deleteQuestion(int row, oid_t)
{
    return "刪除使用套票編號 '" + grid->cells(4, row) + "' 嗎?";
}

bool TPackageUseListForm::deleteRecord(int, oid_t id)
{
    const QString refusal = deletePackageUse(dbReference<PackageUse>(id));
    if (!refusal.isEmpty())
        infoBox(refusal);
    return refusal.isEmpty();
}

PrintLayout TPackageUseListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.lastTextColumn = 7;
    return layout;
}
