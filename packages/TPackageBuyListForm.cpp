#include "packages/TPackageBuyListForm.h"

#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "packages/PackageBuys.h"
#include "packages/TPackageBuyForm.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TPackageBuyListForm.h"

#include <QHash>

namespace {

// The texts of a purchase's row, columns 1 to 12. The cursors are kept across rows, and the few
// service and discount names are read once per list.
class PurchaseRows {
public:
    QStringList operator()(const PackageBuy& purchase)
    {
        const Member* member = members.at(purchase.member);
        const DiscountUse* use = uses.at(purchase.discountUse);
        return { QString::fromUtf8(toDateText(purchase.transDate)),
            member ? QString::fromUtf8(member->id) : QString(),
            member ? QString::fromUtf8(member->chinese) : QStringLiteral("非會員"),
            QString::fromUtf8(purchase.id), serviceName(purchase.service),
            QString::fromUtf8(purchase.description), use ? discountName(use->discount) : QString(),
            QString::number(purchase.minute), formatMoney(purchase.invoiceNo), formatMoney(purchase.price),
            QString::number(purchase.minuteLeft), formatMoney(purchase.priceLeft) };
    }

private:
    // The name of the service's category; "任何服務" without a service.
    QString serviceName(dbReference<Service> service)
    {
        if (service.isNull())
            return QStringLiteral("任何服務");
        auto known = serviceNames.find(service.getOid());
        if (known == serviceNames.end()) {
            dbCursor<Service> services;
            dbCursor<ServiceCategory> categories;
            const Service* record = services.at(service);
            const ServiceCategory* category = record ? categories.at(record->category) : nullptr;
            known = serviceNames.insert(
                service.getOid(), category ? QString::fromUtf8(category->name) : QString());
        }
        return *known;
    }

    QString discountName(dbReference<Discount> discount)
    {
        auto known = discountNames.find(discount.getOid());
        if (known == discountNames.end()) {
            dbCursor<Discount> discounts;
            const Discount* record = discounts.at(discount);
            known = discountNames.insert(
                discount.getOid(), record ? QString::fromUtf8(record->name) : QString());
        }
        return *known;
    }

    dbCursor<Member> members;
    dbCursor<DiscountUse> uses;
    QHash<oid_t, QString> serviceNames;
    QHash<oid_t, QString> discountNames;
};

} // namespace

TPackageBuyListForm::TPackageBuyListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TPackageBuyListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "日期", 90 }, { "會員編號", 70 }, { "會員名稱", 100 }, { "套票號碼", 70 },
              { "服務", 80 }, { "套票類型", 180 }, { "優惠", 150 }, { "分鐘/次", 60 }, { "發票編號", 60 },
              { "金額", 50, Qt::AlignRight }, { "剩分鐘/次", 60, Qt::AlignRight },
              { "剩金額", 50, Qt::AlignRight } },
            .actions = ListAction::Update | ListAction::Delete | ListAction::Export | ListAction::Print,
            .helpPage = HelpPage::buyPackage,
            .widthType = widthType,
            .rowHeight = 32 });
    filter = { ui->fromDate, ui->toDate, ui->member };
    filter.setUp(this, ui->searchButton, [this] { refreshList(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    refreshList();
}

TPackageBuyListForm::~TPackageBuyListForm() = default;

TDatePicker* TPackageBuyListForm::fromDate() const
{
    return ui->fromDate;
}
TDatePicker* TPackageBuyListForm::toDate() const
{
    return ui->toDate;
}
TALEdit* TPackageBuyListForm::member() const
{
    return ui->member;
}
TXiButton* TPackageBuyListForm::searchButton() const
{
    return ui->searchButton;
}

void TPackageBuyListForm::refreshList()
{
    PurchaseRows rows;
    listRecords<PackageBuy>(
        filter.condition("id"), [&rows](const PackageBuy& purchase) { return rows(purchase); });
}

void TPackageBuyListForm::updateRecord(int row, oid_t id)
{
    const dbReference<PackageBuy> ref(id);
    TPackageBuyForm form(this);
    form.autoPrintCount = 0;
    {
        dbCursor<PackageBuy> purchase;
        if (!purchase.at(ref))
            return;
        form.showPackageBuy(*purchase.get());
    }
    mainDatabase.commit();
    if (form.exec() != mrOk)
        return;
    const QString refusal = changePackageBuy(
        ref, form.packageNumber(), [&form](PackageBuy& purchase) { form.readPackageBuy(purchase); });
    if (!refusal.isEmpty()) {
        infoBox(refusal, this);
        return;
    }
    // Columns 1 to 3 keep their texts: the row stays as it was listed until the next search.
    dbCursor<PackageBuy> purchase;
    PurchaseRows rows;
    QStringList texts = rows(*purchase.at(ref));
    mainDatabase.commit();
    form.bookingCommitted();
    for (int col = 1; col <= 3; ++col)
        texts[col - 1] = grid->cells(col, row);
    setRowTexts(row, texts);
}

QString TPackageBuyListForm::deleteQuestion(int row, oid_t)
{
    return "刪除購買套票編號 '" + grid->cells(4, row) + "' 嗎?";
}

bool TPackageBuyListForm::deleteRecord(int, oid_t id)
{
    const QString refusal = deletePackageBuy(dbReference<PackageBuy>(id));
    if (!refusal.isEmpty())
        infoBox(refusal);
    return refusal.isEmpty();
}

PrintLayout TPackageBuyListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.landscape = true;
    layout.lastTextColumn = 9;
    return layout;
}
