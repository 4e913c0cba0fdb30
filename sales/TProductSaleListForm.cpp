#include "sales/TProductSaleListForm.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "sales/ProductSales.h"
#include "sales/TProductSaleForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TProductSaleListForm.h"

namespace {

// The grid columns that an edit rewrites from the window: date, invoice number, quantity, amount.
constexpr int changedColumns[] = { 1, 4, 5, 6 };

} // namespace

TProductSaleListForm::TProductSaleListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TProductSaleListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "會員編號", 80 }, { "會員名稱", 200 }, { "發票編號", 100 },
              { "數量", 80, Qt::AlignRight }, { "金額", 80, Qt::AlignRight } },
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::productSale,
            .widthType = widthType,
            .rowHeight = 32 });
    filter = { ui->fromDate, ui->toDate, ui->member };
    filter.setUp(this, ui->searchButton, [this] { refreshList(); });
    refreshList();
}

TProductSaleListForm::~TProductSaleListForm() = default;

TDatePicker* TProductSaleListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TProductSaleListForm::toDate() const
{
    return ui->toDate;
}
TALEdit* TProductSaleListForm::member() const
{
    return ui->member;
}
TXiButton* TProductSaleListForm::searchButton() const
{
    return ui->searchButton;
}

void TProductSaleListForm::refreshList()
{
    const dbQuery query = filter.condition();
    dbCursor<Member> members;
    listRecords<ProductSale>(
        query,
        [&members](const ProductSale& sale) {
            const Member* member = members.at(sale.member);
            return QStringList { QString::fromUtf8(toDateText(sale.transDate)),
                member ? QString::fromUtf8(member->id) : QString(),
                member ? QString::fromUtf8(member->chinese) : QStringLiteral("非會員"),
                QString::number(sale.invoiceNo), QString::number(sale.quantity), formatDecimals(sale.price) };
        },
        askAbove);
}

void TProductSaleListForm::updateRecord(int row, oid_t id)
{
    const dbReference<ProductSale> ref(id);
    TProductSaleForm form(this);
    form.autoPrintCount = 0;
    {
        dbCursor<ProductSale> sale;
        if (!sale.at(ref))
            return;
        dbCursor<Member> member;
        form.isMember = member.at(sale->member) && sellsAtMemberPrices(QString::fromUtf8(member->id));
        form.showProductSale(*sale.get());
    }
    // The edit starts from here: its refusal rolls back to this point.
    mainDatabase.commit();
    if (form.exec() != mrOk)
        return;
    const QString refusal = changeProductSale(
        ref, [&form](ProductSale& sale) { form.readProductSale(sale); }, form.saleLines());
    if (!refusal.isEmpty()) {
        mainDatabase.rollback();
        infoBox(refusal, this);
        return;
    }
    const QStringList texts = form.listTexts();
    for (int i = 0; i < texts.size(); ++i)
        grid->setCell(changedColumns[i], row, texts[i]);
    mainDatabase.commit();
    form.bookingCommitted();
}

QString TProductSaleListForm::deleteQuestion(int row, oid_t)
{
    return "刪除銷售貨品 '" + grid->cells(5, row) + "' 嗎?";
}

bool TProductSaleListForm::deleteRecord(int, oid_t id)
{
    return deleteProductSale(dbReference<ProductSale>(id));
}

PrintLayout TProductSaleListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.lastTextColumn = 6;
    return layout;
}
