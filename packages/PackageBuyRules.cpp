#include "packages/PackageBuyRules.h"

#include "data/TypedNumbers.h"
#include "data/dbTypes.h"

#include <iterator>
#include <limits>

namespace {

constexpr int minutesLimit = std::numeric_limits<int2>::max();
// A balance left can sit below 0 by less than the cent its rounded text hides.
constexpr double roundingResidue = 0.005;

struct NumberRule {
    BuyNumber box;
    const char* message;
    bool whole;
    double lowest, highest;
};

// In the order of BuyNumber: each box has its rule.
constexpr NumberRule numberRules[] = {
    { BuyNumber::price, "金額錯誤.", false, 0, amountHighest },
    { BuyNumber::markRate, "所得值分倍率錯誤.", true, 0, percentHighest },
    { BuyNumber::time, "次數錯誤.", true, 1, minutesLimit },
    { BuyNumber::minute, "分鐘/次錯誤.", true, 0, minutesLimit },
    { BuyNumber::minuteFree, "贈送分鐘/次錯誤.", true, 0, minutesLimit },
    { BuyNumber::priceFree, "贈送金額錯誤.", false, 0, amountHighest },
    { BuyNumber::priceLeft, "剩餘金額錯誤.", false, -roundingResidue, amountHighest },
    { BuyNumber::minuteLeft, "剩餘分鐘錯誤.", true, 0, minutesLimit },
    { BuyNumber::invoiceNo, "發票編號錯誤.", true, 0, int4Highest },
    { BuyNumber::totalAmount, "總金額錯誤.", false, 0, amountHighest },
    { BuyNumber::receive, "收取金額錯誤.", false, 0, amountHighest },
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

} // namespace

QString buyNumberMessage(BuyNumber box)
{
    return QString::fromUtf8(ruleOf(box).message);
}

std::optional<double> typedBuyNumber(BuyNumber box, const QString& text)
{
    const NumberRule& rule = ruleOf(box);
    if (!rule.whole)
        return typedDecimal(text, rule.lowest, rule.highest);
    const std::optional<int64_t> whole = typedInteger(text, int64_t(rule.lowest), int64_t(rule.highest));
    return whole ? std::optional<double>(double(*whole)) : std::nullopt;
}
