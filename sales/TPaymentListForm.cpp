#include "sales/TPaymentListForm.h"

#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "sales/PaymentMethods.h"
#include "sales/TPaymentForm.h"
#include "ui/HelpPages.h"
#include "ui_TPaymentListForm.h"

TPaymentListForm::TPaymentListForm(QWidget* owner)
    : TListBaseForm(owner)
    , ui(std::make_unique<Ui::TPaymentListForm>())
{
    ui->setupUi(this);
    setUpList(ui->grid, ui->actionPanel,
        { .columns = { { "付款方式", 200 }, { "固定手續費", 100 }, { "比例手續費", 100 } },
            .actions = ListAction::Insert | ListAction::Update | ListAction::Delete | ListAction::Export
                | ListAction::Print,
            .helpPage = HelpPage::other,
            .widthType = widthType });
    refreshList();
}

TPaymentListForm::~TPaymentListForm() = default;

void TPaymentListForm::refreshList()
{
    listRecords<Payment>("", [](const Payment& payment) {
        return QStringList { QString::fromUtf8(payment.method), QString::number(payment.fixed),
            formatMoney(payment.ratio) };
    });
}

void TPaymentListForm::insertRecord()
{
    TPaymentForm dialog(this);
    runRecordDialog(dialog, [&] {
        Payment payment;
        dialog.readPayment(payment);
        insert(payment);
        refreshList();
        return true;
    });
}

void TPaymentListForm::updateRecord(int, oid_t id)
{
    const dbReference<Payment> ref(id);
    TPaymentForm dialog(this);
    {
        dbCursor<Payment> payment;
        const Payment* stored = payment.at(ref);
        if (!stored)
            return;
        dialog.showPayment(*stored);
    }
    mainDatabase.commit();
    runRecordDialog(dialog, [&] {
        dbCursor<Payment> payment(dbCursorForUpdate);
        if (Payment* stored = payment.at(ref)) {
            dialog.readPayment(*stored);
            payment.update();
        }
        refreshList();
        return true;
    });
}

QString TPaymentListForm::deleteQuestion(int, oid_t)
{
    return QStringLiteral("刪除付款方式嗎?");
}

bool TPaymentListForm::deleteRecord(int, oid_t id)
{
    const dbReference<Payment> ref(id);
    if (!accepted(paymentDeleteRefusal(ref)))
        return false;
    dbCursor<Payment> payment(dbCursorForUpdate);
    if (payment.at(ref))
        payment.remove();
    return true;
}

PrintLayout TPaymentListForm::printLayout() const
{
    PrintLayout layout = TListBaseForm::printLayout();
    layout.commitFirst = true;
    return layout;
}
