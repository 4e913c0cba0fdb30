#pragma once

#include "data/Numbers.h"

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
