#pragma once

#include "data/Dates.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "support/DatabaseWindowTest.h"

#include <string>

// A window test on the program's database with a builder of members. Tests that set the clock get
// the real one back at the end.
class MemberTest : public DatabaseWindowTest {
protected:
    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        DatabaseWindowTest::TearDown();
    }

    struct NewMember {
        std::string id = {}, english = {}, chinese = {}, hkid = {}, homeTel = {}, officeTel = {}, mobile = {},
                    email = {};
    };

    // Inserts a member with the given texts, uncommitted.
    static dbReference<Member> addMember(const NewMember& texts)
    {
        Member member;
        member.id = texts.id.c_str();
        member.english = texts.english.c_str();
        member.chinese = texts.chinese.c_str();
        member.hkid = texts.hkid.c_str();
        member.homeTel = texts.homeTel.c_str();
        member.officeTel = texts.officeTel.c_str();
        member.mobile = texts.mobile.c_str();
        member.email = texts.email.c_str();
        return insert(member);
    }

    static dbReference<Member> memberNumbered(const std::string& id)
    {
        dbCursor<Member> members;
        dbQuery query;
        query = "id=", id;
        return members.select(query) > 0 ? members.currentId() : dbReference<Member>();
    }
};
