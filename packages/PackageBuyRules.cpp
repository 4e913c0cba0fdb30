#include "packages/PackageBuyRules.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "packages/PackageBuys.h"

#include <iterator>
#include <limits>

namespace {

constexpr int64_t secondsPerDay = 86400;
constexpr int minutesLimit = std::numeric_limits<int2>::max();

struct NumberRule {
    BuyNumber box;
    const char* message;
    bool whole;
    double lowest, highest;
    // Money that changes hands (typedPaidAmount): no more decimals than amounts are shown with.
    bool paid = false;
};

// In the order of BuyNumber: each box has its rule.
constexpr NumberRule numberRules[] = {
    { BuyNumber::price, "金額錯誤.", false, 0, amountHighest, true },
    { BuyNumber::markRate, "所得值分倍率錯誤.", true, 0, percentHighest },
    { BuyNumber::time, "次數錯誤.", true, 1, minutesLimit },
    { BuyNumber::minute, "分鐘/次錯誤.", true, 0, minutesLimit },
    { BuyNumber::minuteFree, "贈送分鐘/次錯誤.", true, 0, minutesLimit },
    { BuyNumber::priceFree, "贈送金額錯誤.", false, 0, amountHighest },
    { BuyNumber::priceLeft, "剩餘金額錯誤.", false, 0, amountHighest },
    { BuyNumber::minuteLeft, "剩餘分鐘錯誤.", true, 0, minutesLimit },
    { BuyNumber::invoiceNo, "發票編號錯誤.", true, 0, int4Highest },
    { BuyNumber::totalAmount, "總金額錯誤.", false, 0, amountHighest, true },
    { BuyNumber::receive, "收取金額錯誤.", false, 0, amountHighest, true },
};

constexpr bool everyBoxHasItsRule()
{
    for (std::size_t at = 0; at < std::size(numberRules); ++at)
        if (std::size_t(numberRules[at].box) != at)
            return false;
    return std::size(numberRules) == std::size_t(BuyNumber::receive) + 1;
}
static_assert(everyBoxHasItsRule());

const NumberRule& ruleOf(BuyNumber box)
{
    return numberRules[std::size_t(box)];
}

// The whole number in a package number after its first "-" (all of it without one); 0 when that
// is not a whole number.
int numberPart(const QString& id)
{
    const qsizetype dash = id.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int n = (dash >= 0 ? id.mid(dash + 1) : id).toInt(&ok);
    return ok ? n : 0;
}

dbDateTime atDayEnd(dbDateTime date)
{
    setTimeOfDay(date, QStringLiteral("23:59"));
    return date;
}

} // namespace

QList<BuyNumber> checkedBuyNumbers(bool timesAsked, bool newPurchase)
{
    QList<BuyNumber> numbers { BuyNumber::price, BuyNumber::markRate };
    if (timesAsked)
        numbers << BuyNumber::time;
    numbers << BuyNumber::minute << BuyNumber::minuteFree << BuyNumber::priceFree;
    if (!newPurchase)
        numbers << BuyNumber::priceLeft << BuyNumber::minuteLeft;
    numbers << BuyNumber::invoiceNo << BuyNumber::totalAmount << BuyNumber::receive;
    return numbers;
}

QString buyNumberMessage(BuyNumber box)
{
    return QString::fromUtf8(ruleOf(box).message);
}

std::optional<double> typedBuyNumber(BuyNumber box, const QString& text)
{
    const NumberRule& rule = ruleOf(box);
    if (!rule.whole)
        return typedDecimal(text, rule.lowest, rule.highest, Grouping::None,
            rule.paid ? shownAmountDecimals() : amountDecimals);
    const std::optional<int64_t> whole = typedInteger(text, int64_t(rule.lowest), int64_t(rule.highest));
    return whole ? std::optional<double>(double(*whole)) : std::nullopt;
}

QString proposedPackageNumber(dbReference<Member> member)
{
    dbQuery newest;
    newest = "member=", member, "order by transDate desc";
    dbCursor<PackageBuy> purchases;
    if (purchases.select(newest) == 0)
        return QStringLiteral("1");
    int64_t n = numberPart(QString::fromUtf8(purchases->id));
    do
        n = n < 0 || n >= int4Highest ? 1 : n + 1;
    while (packageNumberTaken(member, QString::number(n)));
    return QString::number(n);
}

std::optional<int> proposedPackageInvoiceNo()
{
    const dbRow highest = dbCurrentDatabase().selectRow("SELECT max(invoiceNo) FROM PackageBuy");
    if (highest.isNull(0) || highest.integer(0) >= int4Highest)
        return std::nullopt;
    return int(highest.integer(0) + 1);
}

dbDateTime newPackageExpiry(dbDateTime bought)
{
    const QDate day = toDateTime(bought).date();
    return atDayEnd(makeDbDateTime(day.year() + 1, day.month(), day.day()));
}

dbDateTime expiryOfPurchaseDate(QDate bought)
{
    dbDateTime expiry = makeDbDateTime(bought.year() + 1, bought.month(), bought.day());
    expiry.stamp -= secondsPerDay;
    return expiry;
}

dbDateTime offerExpiry(int days)
{
    return atDayEnd(dbDateTime(dbDateTime::current().stamp + days * secondsPerDay));
}
