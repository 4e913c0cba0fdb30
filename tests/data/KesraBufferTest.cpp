/*
 * Checks an arena that copies texts into a chain of blocks and hands out pointers that stay valid
 * while it grows. The offset in used counts each text with its closing zero and is carried over
 * into a new block. A reset starts again at the first block and keeps the chain.
 */
#include "data/KesraBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(KesraBufferTest, EmptyTextsShareOneText)
{
    KesraBuffer arena;
    // Compares pointers: empty and null texts take no space in a block.
    EXPECT_EQ(arena.add(""), kesEmptyText);
    EXPECT_EQ(arena.add(nullptr), kesEmptyText);
    EXPECT_EQ(arena.used, 0u);
}

TEST(KesraBufferTest, BlocksFillAndChain)
{
    KesraBuffer arena;
    std::string t510(510, 'a');
    const char* a = arena.add(t510.c_str());
    EXPECT_EQ(a, arena.first->data);
    EXPECT_EQ(arena.used, 511u);
    // 1 + 511 + 1 >= 512: a new block sized for the text at the same offset.
    const char* b = arena.add("b");
    ASSERT_NE(arena.first->next, nullptr);
    // Offset 511 plus length 1 plus 2 gives 514.
    EXPECT_EQ(arena.first->next->size, 514u);
    EXPECT_EQ(b, arena.first->next->data + 511);
    EXPECT_STREQ(a, t510.c_str());
    EXPECT_STREQ(b, "b");

    KesraBuffer fresh;
    std::string t600(600, 'x');
    const char* c = fresh.add(t600.c_str());
    // Nothing was used yet, so the size is 0 + 600 + 2, and the first block stays empty.
    EXPECT_EQ(fresh.first->next->size, 602u);
    EXPECT_EQ(c, fresh.first->next->data);
    EXPECT_STREQ(c, t600.c_str());
}

TEST(KesraBufferTest, ResetReusesBlocks)
{
    KesraBuffer arena;
    std::string t600(600, 'x');
    arena.add("first");
    arena.add(t600.c_str());
    KesBlock* second = arena.first->next;
    ASSERT_NE(second, nullptr);

    arena.reset();
    // The new text overwrites "first", so pointers from before a reset must not be used after it.
    EXPECT_EQ(arena.add("again"), arena.first->data);
    // Does not fit the first block: the kept second block is used from its start.
    EXPECT_EQ(arena.add(t600.c_str()), second->data);
    EXPECT_EQ(second->next, nullptr);
}

TEST(KesraBufferTest, MemoryStaysInProportionToTheTexts)
{
    KesraBuffer arena;
    const std::string text(20, 't');
    std::vector<const char*> copies;
    for (int i = 0; i < 20000; ++i) {
        copies.push_back(arena.add(text.c_str()));
        uint64_t allocated = 0;
        for (const KesBlock* block = arena.first; block; block = block->next)
            allocated += block->size;
        const uint64_t held = uint64_t(i + 1) * (text.size() + 1);
        // Since a new block also spans the offset already used, block sizes could outgrow the
        // texts. The first text holds 21 bytes, which allows 8 * 21 + 4096 = 4264.
        ASSERT_LE(allocated, 8 * held + 4096) << "after " << i + 1 << " texts";
    }
    for (const char* copy : copies)
        ASSERT_EQ(copy, text);
}
