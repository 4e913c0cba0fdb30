#pragma once

#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <string>

// A window test over a fresh database in the test's own folder, with a builder of members.
class MemberTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.rootPath = folder.str();
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
    void TearDown() override
    {
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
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

    TempFolder folder;
};
