#pragma once

#include "data/Records.h"
#include "data/dbQuery.h"

// The package offers that apply to a purchase: with a category, those that list no category or
// list it, and with a count other than 0 only those bought that many times; without a category
// every offer, whatever the count. In the order the offers were made.
dbQuery packageOfferQuery(dbReference<ServiceCategory> category, int count);
