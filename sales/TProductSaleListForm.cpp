#include "sales/TProductSaleListForm.h"

#include "controls/ModalResult.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TProductSaleListForm.h"

namespace {

// Columns 4 to 6 of a sale's row.
QStringList saleTexts(const ProductSale& sale, const dbReferredTexts&)
{
    return { QString::number(sale.invoiceNo), QString::number(sale.quantity), formatDecimals(sale.price) };
}

} // namespace

TProductSaleListForm::TProductSaleListForm(QWidget* owner)
    : TDatedListForm(owner)
{
    Ui::TProductSaleListForm form;
    form.setupUi(this);
    setUpDatedList(form,
        { .columns = { { "日期", 90 }, { "會員編號", 80 }, { "會員名稱", 200 }, { "發票編號", 100 },
              { "數量", 80, Qt::AlignRight }, { "金額", 80, Qt::AlignRight } },
            .helpPage = HelpPage::productSale,
            .widthType = widthType,
            .nonMember = NonMemberText::InName,
            .deleteWhat = "刪除銷售貨品",
            .deleteColumn = 5,
            .lastTextColumn = 6,
            .askAbove = 5000,
            .maximized = false });
}

void TProductSaleListForm::refreshList()
{
    listDated<ProductSale>(saleTexts);
}

void TProductSaleListForm::updateRecord(int row, oid_t id)
{
    const dbReference<ProductSale> ref(id);
    TProductSaleForm form(TakingsMode::change, this);
    // The edit starts from the stored sale: its refusal rolls back to there.
    const bool shown = showForChange(ref, [&form](const ProductSale& sale) {
        dbCursor<Member> member;
        form.isMember = member.at(sale.member) && sellsAtMemberPrices(QString::fromUtf8(member->id));
        form.showProductSale(sale);
    });
    if (!shown || form.exec() != mrOk)
        return;
    const QString refusal = changeProductSale(
        ref, [&form](ProductSale& sale) { form.readProductSale(sale); }, form.saleLines());
    if (!refusal.isEmpty()) {
        mainDatabase.rollback();
        infoBox(refusal, this);
        return;
    }
    // The member number and name keep what was listed until the next search.
    commitChange(row, ref, saleTexts, { 2, 3 });
    form.bookingCommitted();
}

bool TProductSaleListForm::deleteRecord(int, oid_t id)
{
    return deleteProductSale(dbReference<ProductSale>(id));
}
