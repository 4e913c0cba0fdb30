#include "packages/TPackageBuyListForm.h"

#include "controls/ModalResult.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/ReferredNames.h"
#include "packages/PackageBuys.h"
#include "packages/TPackageBuyForm.h"
#include "ui/HelpPages.h"
#include "ui_TPackageBuyListForm.h"

namespace {

// Columns 4 to 12 of a purchase's row.
QStringList purchaseTexts(const PackageBuy& purchase, const dbReferredTexts& referred)
{
    return { QString::fromUtf8(purchase.id),
        serviceCategoryText(purchase.service, referred.found("service.category.name")),
        QString::fromUtf8(purchase.description), referred.text("discountUse.discount.name"),
        QString::number(purchase.minute), formatMoney(purchase.invoiceNo), formatMoney(purchase.price),
        QString::number(purchase.minuteLeft), formatMoney(purchase.priceLeft) };
}

} // namespace

TPackageBuyListForm::TPackageBuyListForm(QWidget* owner)
    : TDatedListForm(owner)
{
    Ui::TPackageBuyListForm form;
    form.setupUi(this);
    setUpDatedList(form,
        { .columns = { { "日期", 90 }, { "會員編號", 70 }, { "會員名稱", 100 }, { "套票號碼", 70 },
              { "服務", 80 }, { "套票類型", 180 }, { "優惠", 150 }, { "分鐘/次", 60 }, { "發票編號", 60 },
              { "金額", 50, Qt::AlignRight }, { "剩分鐘/次", 60, Qt::AlignRight },
              { "剩金額", 50, Qt::AlignRight } },
            .helpPage = HelpPage::buyPackage,
            .widthType = widthType,
            .nonMember = NonMemberText::InName,
            .deleteWhat = "刪除購買套票編號",
            .deleteColumn = 4,
            .landscape = true,
            .lastTextColumn = 9,
            .numberOrder = "id",
            .referred = { "service.category.name", "discountUse.discount.name" } });
}

void TPackageBuyListForm::refreshList()
{
    listDated<PackageBuy>(purchaseTexts);
}

void TPackageBuyListForm::updateRecord(int row, oid_t id)
{
    const dbReference<PackageBuy> ref(id);
    TPackageBuyForm form(TakingsMode::change, this);
    if (!showForChange(ref, [&form](const PackageBuy& purchase) { form.showPackageBuy(purchase); })
        || form.exec() != mrOk)
        return;
    const QString refusal = changePackageBuy(
        ref, form.packageNumber(), [&form](PackageBuy& purchase) { form.readPackageBuy(purchase); });
    // The row keeps the date and member it was listed with until the next search.
    if (!accepted(refusal))
        return;
    commitChange(row, ref, purchaseTexts, { 1, 2, 3 });
    form.bookingCommitted();
}

bool TPackageBuyListForm::deleteRecord(int, oid_t id)
{
    return accepted(deletePackageBuy(dbReference<PackageBuy>(id)));
}
