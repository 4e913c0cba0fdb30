/*
 * Checks that a password is stored as a salted Argon2id text and that only the exact password
 * matches it. The text carries its own salt, so matching needs nothing else.
 */
#include "data/PasswordDigest.h"

#include <gtest/gtest.h>

TEST(PasswordDigest, EmptyPasswordMeansNoPassword)
{
    EXPECT_EQ(passwordDigest(""), "");
    // An empty stored text matches nothing, not even an empty password, so callers must handle "no
    // password" themselves.
    EXPECT_FALSE(passwordMatches("", ""));
    EXPECT_FALSE(passwordMatches("", "1234"));
    EXPECT_FALSE(passwordMatches(nullptr, "1234"));
}

TEST(PasswordDigest, MatchesOnlyThePasswordAsTyped)
{
    const std::string password = "1234密碼";
    const std::string digest = passwordDigest(password);
    EXPECT_EQ(digest.rfind("$argon2id$", 0), 0u) << digest;
    EXPECT_EQ(digest.find("1234"), std::string::npos);
    EXPECT_TRUE(passwordMatches(digest.c_str(), password));
    // Spaces are not trimmed, and the last entry differs only in a simplified character.
    for (const char* wrong : { "", "1234", "1234密碼 ", " 1234密碼", "1234密碼x", "1234密码" })
        EXPECT_FALSE(passwordMatches(digest.c_str(), wrong)) << wrong;
}

TEST(PasswordDigest, DigestsAreSalted)
{
    const std::string first = passwordDigest("0000");
    const std::string second = passwordDigest("0000");
    // Equal passwords give different texts, so digests cannot be compared with each other.
    EXPECT_NE(first, second);
    EXPECT_TRUE(passwordMatches(first.c_str(), "0000"));
    EXPECT_TRUE(passwordMatches(second.c_str(), "0000"));
}

TEST(PasswordDigest, StoredTextThatIsNoDigestNeverMatches)
{
    // Stored plain text is refused even when it equals what was typed.
    EXPECT_FALSE(passwordMatches("0000", "0000"));
    const std::string tooLong(300, 'a');
    EXPECT_FALSE(passwordMatches(tooLong.c_str(), tooLong));
}
