#pragma once

#include "data/MemberRecords.h"
#include "data/dbQuery.h"

#include <string>

// The texts of the main window's member search, each trimmed; an empty one adds no condition.
struct MemberSearchTexts {
    std::string id;
    std::string hkid;
    std::string english; // upper case
    std::string chinese;
    std::string tel; // any of the three telephone numbers
};

// The members whose fields contain every given text, ordered by member number.
dbQuery memberSearchQuery(const MemberSearchTexts& texts);

// The member's packages with an amount or minutes left that expire after `now`.
void setUsablePackagesQuery(dbQuery& query, dbReference<Member> member, dbDateTime now);
