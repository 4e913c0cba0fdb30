#include "sales/PaymentMethods.h"

#include "data/Records.h"
#include "data/dbCursor.h"

#include <optional>

namespace {

template <class T> bool namesPayment(dbReference<Payment> payment)
{
    dbQuery query;
    query = "payment=", payment;
    return recordExists<T>(query);
}

// The fee and the name of the method, or nothing without a method.
struct MethodFee {
    double fee;
    QString method;
};
std::optional<MethodFee> methodFee(dbReference<Payment> payment, double amount)
{
    if (payment.isNull())
        return std::nullopt;
    dbCursor<Payment> method;
    const Payment* stored = method.at(payment);
    if (!stored)
        return std::nullopt;
    return MethodFee { stored->fixed + stored->ratio * amount * 0.01, QString::fromUtf8(stored->method) };
}

QString negativeFeeRefusal(const MethodFee& fee)
{
    // A negative fee would count as money the method brings in.
    if (fee.fee >= 0)
        return {};
    return QStringLiteral("付款方式 '") + fee.method + QStringLiteral("' 的手續費不能負數.");
}

} // namespace

double paymentCost(dbReference<Payment> payment, double amount)
{
    const std::optional<MethodFee> fee = methodFee(payment, amount);
    if (!fee)
        return 0;
    if (const QString refusal = negativeFeeRefusal(*fee); !refusal.isEmpty())
        throw dbException(0, refusal.toStdString());
    return fee->fee;
}

QString paymentCostRefusal(dbReference<Payment> payment, double amount)
{
    const std::optional<MethodFee> fee = methodFee(payment, amount);
    return fee ? negativeFeeRefusal(*fee) : QString();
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
