#include "sales/PaymentMethods.h"

#include "data/Records.h"
#include "data/dbCursor.h"

namespace {

template <class T> bool namesPayment(dbReference<Payment> payment)
{
    dbQuery query;
    query = "payment=", payment;
    return recordExists<T>(query);
}

} // namespace

double paymentCost(dbReference<Payment> payment, double amount)
{
    if (payment.isNull())
        return 0;
    dbCursor<Payment> method;
    const Payment* stored = method.at(payment);
    const double fee = stored ? stored->fixed + stored->ratio * amount * 0.01 : 0;
    // A negative fee would count as money the method brings in: the payment method window refuses
    // such fees, and the sale windows such amounts.
    if (fee < 0)
        throw dbException(0, "數值錯誤.");
    return fee;
}

QList<PaymentChoice> paymentMethods()
{
    QList<PaymentChoice> choices;
    dbCursor<Payment> methods;
    if (methods.select() > 0) {
        do
            choices.append({ methods.currentId(), QString::fromUtf8(methods->method) });
        while (methods.gotoNext());
    }
    return choices;
}

QString paymentDeleteRefusal(dbReference<Payment> payment)
{
    if (namesPayment<PackageBuy>(payment) || namesPayment<Sale>(payment)
        || namesPayment<ProductSale>(payment))
        return QStringLiteral("不能刪除.");
    return {};
}
