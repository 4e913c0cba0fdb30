#include "sales/TSaleListForm.h"

#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"
#include "ui/HelpPages.h"
#include "ui_TSaleListForm.h"

namespace {

// Columns 4 to 10 of a sale's row.
QStringList saleTexts(const Sale& sale, const dbReferredTexts& referred)
{
    return { QString::fromUtf8(sale.description), referred.text("discountUse.discount.name"),
        QString::number(sale.minute), QString::number(sale.invoiceNo), referred.text("payment.method"),
        referred.text("employee.name"), formatDecimals(sale.price) };
}

} // namespace

TSaleListForm::TSaleListForm(QWidget* owner)
    : TDatedListForm(owner)
{
    Ui::TSaleListForm form;
    form.setupUi(this);
    setUpDatedList(form,
        { .columns = { { "日期", 90 }, { "會員編號", 60 }, { "會員名稱", 100 }, { "消費類型", 200 },
              { "優惠", 150 }, { "分鐘/次", 70 }, { "發票編號", 100 }, { "付款方式", 80 }, { "經手人", 80 },
              { "金額", 80, Qt::AlignRight } },
            .helpPage = HelpPage::sale,
            .widthType = widthType,
            .nonMember = NonMemberText::InNumber,
            .deleteWhat = "刪除單次銷售",
            .deleteColumn = 3,
            .landscape = true,
            .lastTextColumn = 9,
            .askAbove = 5000,
            .referred = { "discountUse.discount.name", "payment.method", "employee.name" } });
}

void TSaleListForm::refreshList()
{
    listDated<Sale>(saleTexts);
}

void TSaleListForm::updateRecord(int row, oid_t id)
{
    const dbReference<Sale> ref(id);
    TSaleForm form(TakingsMode::change, this);
    if (!showForChange(ref, [&form](const Sale& sale) { form.showSale(sale); }))
        return;
    const bool changed = runRecordDialog(form, [&] {
        changeSale(ref, [&form](Sale& sale) { form.readSale(sale); });
        return true;
    });
    if (!changed)
        return;
    form.bookingCommitted();
    // Only what the window changes is rewritten: the date, member number and name stay until the
    // list is filled again.
    rewriteRow(row, rowTexts(ref, saleTexts), { 1, 2, 3 });
}

bool TSaleListForm::deleteRecord(int, oid_t id)
{
    return deleteSale(dbReference<Sale>(id));
}
