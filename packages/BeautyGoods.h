#pragma once

#include "data/MemberRecords.h"

#include <QString>

// Removes a beauty good that no member has received. A good with any BeautyUse, used up or not,
// stays, and the refusal to show is returned; an empty text means removed. Does not commit.
QString deleteBeauty(dbReference<Beauty> beauty);
