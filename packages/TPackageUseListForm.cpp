#include "packages/TPackageUseListForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/ReferredNames.h"
#include "packages/PackageUses.h"
#include "packages/TPackageUseForm.h"
#include "ui/HelpPages.h"
#include "ui_TPackageUseListForm.h"

namespace {

// Columns 4 to 9 of a use's row.
QStringList useTexts(const PackageUse& use, const dbReferredTexts& referred)
{
    return { QString::fromUtf8(use.id),
        serviceCategoryText(use.service, referred.found("service.category.name")),
        QString::fromUtf8(use.user), referred.text("employee.name"), QString::number(use.minute),
        formatMoney(use.price) };
}

} // namespace

TPackageUseListForm::TPackageUseListForm(QWidget* owner)
    : TDatedListForm(owner)
{
    Ui::TPackageUseListForm form;
    form.setupUi(this);
    setUpDatedList(form,
        { .columns = { { "日期", 90 }, { "會員編號", 60 }, { "會員名稱", 100 }, { "套票號碼", 60 },
              { "服務", 80 }, { "享用者", 100 }, { "經手人", 100 }, { "分鐘", 50, Qt::AlignRight },
              { "金額", 50, Qt::AlignRight } },
            .helpPage = HelpPage::usePackage,
            .widthType = widthType,
            .deleteWhat = "刪除使用套票編號",
            .deleteColumn = 4,
            .lastTextColumn = 7,
            .numberOrder = "id",
            .referred = { "service.category.name", "employee.name" } });
}

void TPackageUseListForm::refreshList()
{
    listDated<PackageUse>(useTexts);
}

void TPackageUseListForm::updateRecord(int row, oid_t id)
{
    const dbReference<PackageUse> ref(id);
    TPackageUseForm form(this);
    if (!showForChange(ref, [&form](const PackageUse& use) { form.showPackageUse(use); })
        || form.exec() != mrOk)
        return;
    const QString refusal = editPackageUse(ref, [&form](PackageUse& use) { form.readPackageUse(use); });
    // The owner and the package number cannot change.
    if (accepted(refusal))
        commitChange(row, ref, useTexts, { 2, 3, 4 });
}

bool TPackageUseListForm::deleteRecord(int, oid_t id)
{
    return accepted(deletePackageUse(dbReference<PackageUse>(id)));
}
