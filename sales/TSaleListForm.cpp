#include "sales/TSaleListForm.h"

#include "controls/ALEdit.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "sales/Sales.h"
#include "sales/TSaleForm.h"
#include "ui/HelpPages.h"
#include "ui_TSaleListForm.h"

#include <QHash>

namespace {

// The texts of the records a list's rows refer to, each record read once per filling.
class ReferredTexts {
public:
    // The member's number and name: "非會員" and "" for a sale without a member.
    const QStringList& member(dbReference<Member> ref)
    {
        return cached(members, ref,
            [](const Member& m) {
                return QStringList { QString::fromUtf8(m.id), QString::fromUtf8(m.chinese) };
            },
            { QStringLiteral("非會員"), QString() });
    }
    // The name of the discount of a discount use; "" without one.
    QString discount(dbReference<DiscountUse> ref)
    {
        dbCursor<DiscountUse> use;
        if (!use.at(ref))
            return {};
        return cached(discounts, use->discount,
            [](const Discount& d) { return QStringList { QString::fromUtf8(d.name) }; }, { QString() })[0];
    }
    QString payment(dbReference<Payment> ref)
    {
        return cached(payments, ref,
            [](const Payment& p) { return QStringList { QString::fromUtf8(p.method) }; }, { QString() })[0];
    }
    QString employee(dbReference<Employee> ref)
    {
        return cached(employees, ref,
            [](const Employee& e) { return QStringList { QString::fromUtf8(e.name) }; }, { QString() })[0];
    }

private:
    template <class T, class Texts>
    const QStringList& cached(
        QHash<oid_t, QStringList>& cache, dbReference<T> ref, Texts texts, const QStringList& none)
    {
        auto found = cache.find(ref.getOid());
        if (found == cache.end()) {
            dbCursor<T> record;
            found = cache.insert(ref.getOid(), record.at(ref) ? texts(*record.get()) : none);
        }
        return *found;
    }

    QHash<oid_t, QStringList> members, discounts, payments, employees;
};

// Columns 1 to 10 of a sale's row.
QStringList saleTexts(const Sale& sale, ReferredTexts& referred)
{
    const QStringList& member = referred.member(sale.member);
    return { QString::fromUtf8(toDateText(sale.transDate)), member[0], member[1],
        QString::fromUtf8(sale.description), referred.discount(sale.discountUse),
        QString::number(sale.minute), QString::number(sale.invoiceNo), referred.payment(sale.payment),
        referred.employee(sale.employee), formatDecimals(sale.price) };
}

} // namespace

TSaleListForm::TSaleListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TSaleListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "會員編號", 60 }, { "會員名稱", 100 }, { "消費類型", 200 },
              { "優惠", 150 }, { "分鐘/次", 70 }, { "發票編號", 100 }, { "付款方式", 80 }, { "經手人", 80 },
              { "金額", 80, Qt::AlignRight } },
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::sale,
            .widthType = widthType,
            .rowHeight = 32 });
    filter = { ui->fromDate, ui->toDate, ui->member };
    filter.setUp(this, ui->searchButton, [this] { refreshList(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TSaleListForm::~TSaleListForm() = default;

TDatePicker* TSaleListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TSaleListForm::toDate() const
{
    return ui->toDate;
}
TALEdit* TSaleListForm::member() const
{
    return ui->member;
}
TXiButton* TSaleListForm::searchButton() const
{
    return ui->searchButton;
}

void TSaleListForm::refreshList()
{
    const dbQuery query = filter.condition();
    ReferredTexts referred;
    listRecords<Sale>(
        query, [&referred](const Sale& sale) { return saleTexts(sale, referred); }, askAbove);
}

void TSaleListForm::updateRecord(int row, oid_t id)
{
    const dbReference<Sale> ref(id);
    TSaleForm form(this);
    form.autoPrintCount = 0;
    {
        dbCursor<Sale> sale;
        if (!sale.at(ref))
            return;
        form.showSale(*sale.get());
    }
    mainDatabase.commit();
    const bool changed = runRecordDialog(form, [&] {
        changeSale(ref, [&form](Sale& sale) { form.readSale(sale); });
        return true;
    });
    if (!changed)
        return;
    form.bookingCommitted();
    // Only what the window changes is rewritten: the date, member number and name stay until the
    // list is filled again.
    dbCursor<Sale> sale;
    if (!sale.at(ref))
        return;
    ReferredTexts referred;
    QStringList texts = saleTexts(*sale.get(), referred);
    for (int col = 1; col <= 3; ++col)
        texts[col - 1] = grid->cells(col, row);
    setRowTexts(row, texts);
}

QString TSaleListForm::deleteQuestion(int row, oid_t)
{
    return "刪除單次銷售 '" + grid->cells(3, row) + "' 嗎?";
}

bool TSaleListForm::deleteRecord(int, oid_t id)
{
    return deleteSale(dbReference<Sale>(id));
}

PrintLayout TSaleListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.landscape = true;
    layout.lastTextColumn = 9;
    return layout;
}
