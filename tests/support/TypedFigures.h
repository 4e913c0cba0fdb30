#pragma once

#include "data/Numbers.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

// A price and an amount received typed, each followed by Enter, into a takings window under some
// decimals, and what the window then shows: the box that refuses what was typed into it ("price",
// "receive", or none when both are taken), the total, the amount received and the change.
struct TypedFigures {
    int decimals;
    const char* price;
    const char* received;
    const char* refused;
    const char* total;
    const char* receivedShown;
    const char* change;

    std::string trace() const
    {
        return std::to_string(decimals) + " decimals, price " + price + ", " + received + " received";
    }
    bool priceRefused() const { return QString::fromUtf8(refused) == "price"; }
    bool receivedRefused() const { return QString::fromUtf8(refused) == "receive"; }
    bool taken() const { return !refused; }

    // A record stored from the window holds what it showed: the amount received less the price is
    // the change handed back.
    void expectStoredAsShown(double storedPrice, double storedReceived) const
    {
        EXPECT_EQ(storedPrice, parseRealText(total));
        EXPECT_EQ(storedReceived, parseRealText(receivedShown));
        EXPECT_EQ(formatDecimals(storedReceived - storedPrice), change) << "the change handed back";
    }
};
