#pragma once

#include "data/MemberRecords.h"
#include "data/dbQuery.h"

#include <string>

// The texts of a member search (the main window's, the member list's), each trimmed; an empty one
// adds no condition.
struct MemberSearchTexts {
    std::string id = {};
    std::string hkid = {};
    std::string english = {}; // upper case
    std::string chinese = {};
    std::string tel = {}; // any of the three telephone numbers
    // The member list finds the HKIDs that begin with the text, the main window those that contain it.
    bool hkidPrefix = false;
};

// The members whose fields hold every given text, ordered by member number (case-sensitively; % and
// _ match themselves).
dbQuery memberSearchQuery(const MemberSearchTexts& texts);

// The member's packages with an amount or minutes left that expire after `now`.
void setUsablePackagesQuery(dbQuery& query, dbReference<Member> member, dbDateTime now);
