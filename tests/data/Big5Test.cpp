#include "data/Big5.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

// The bytewise shortcut orders every pair of texts as the character-by-character comparison does:
// ASCII, Big5 characters, characters Big5 lacks (Korean, emoji), malformed UTF-8, texts that differ
// inside a character's bytes, and texts of which one begins the other.
TEST(Big5Order, ShortcutAgreesWithTheFullComparison)
{
    const std::vector<std::string> texts = { "", "A", "AB", "a", "A1", "A10/24", "A100/24", "B", "Z9", "陳",
        "陳大文", "陳大", "陳小文", "一", "乙", "丁", "七", "中", "丮", "中文A", "中文a", "中文", "A中",
        "A丮", "한", "한국", "😀", "😁", "陳😀", "陳😁", "\xE4\xB8", "\xE4\xB8\xAD\xFF", "\x80", "A\x80",
        "\xC3\xA9", "é", "e\xCC\x81", "餐", "𠀋" };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int fast = big5Compare(a.data(), int(a.size()), b.data(), int(b.size()));
            const int full = big5CompareByCharacter(a.data(), int(a.size()), b.data(), int(b.size()));
            EXPECT_EQ(sign(fast), sign(full)) << "\"" << a << "\" vs \"" << b << "\"";
            EXPECT_EQ(fast == 0, a == b) << "\"" << a << "\" vs \"" << b << "\"";
        }
    }
}

TEST(Big5Order, OrdersByBig5Bytes)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        { "一", "乙", -1 }, // A440 < A441, though U+4E00 < U+4E59 either way
        { "乙", "丁", -1 }, // A441 < A442: Unicode puts 丁 (U+4E01) first
        { "陳大文", "陳大", 1 },
        { "Z", "一", -1 }, // ASCII before Big5
        { "一", "한", -1 }, // Big5 before characters Big5 lacks
        { "A10", "A9", -1 },
    };
    for (const Case& c : cases) {
        const std::string a = c.a, b = c.b;
        EXPECT_EQ(sign(big5Compare(a.data(), int(a.size()), b.data(), int(b.size()))), c.order)
            << a << " " << b;
        EXPECT_EQ(sign(big5Compare(b.data(), int(b.size()), a.data(), int(a.size()))), -c.order)
            << b << " " << a;
    }
}
