#pragma once

#include "data/Numbers.h"

#include <gtest/gtest.h>
#include <string>

// The program-wide decimals set for the life of the object, and restored after.
class DecimalPlaces {
public:
    explicit DecimalPlaces(int places)
        : saved(decimalPlaces)
    {
        decimalPlaces = places;
    }
    ~DecimalPlaces() { decimalPlaces = saved; }
    DecimalPlaces(const DecimalPlaces&) = delete;
    DecimalPlaces& operator=(const DecimalPlaces&) = delete;

private:
    int saved;
};

// Runs `check` under each program-wide decimals a user can choose (0, 1 and 2), traced by it.
template <class Check> void underEveryDecimals(Check check)
{
    for (int places = 0; places <= 2; ++places) {
        SCOPED_TRACE("with " + std::to_string(places) + " decimals");
        const DecimalPlaces decimals(places);
        check(places);
    }
}
