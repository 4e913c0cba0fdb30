#pragma once

#include <cstdint>

// One block of a string arena.
struct KesBlock {
    char* data;
    uint32_t size;
    KesBlock* next = nullptr;

    explicit KesBlock(uint32_t size);
    ~KesBlock();
    KesBlock(const KesBlock&) = delete;
    KesBlock& operator=(const KesBlock&) = delete;
};

// A string arena: keeps copies of the texts assigned to a record's text fields alive until the
// record has been written. One per window; reset reuses the blocks for the next record.
class KesraBuffer {
public:
    KesraBuffer();
    ~KesraBuffer();
    KesraBuffer(const KesraBuffer&) = delete;
    KesraBuffer& operator=(const KesraBuffer&) = delete;

    // A copy of `text` that lives until reset or destruction; null or "" give the shared empty text.
    const char* add(const char* text);
    // Makes every block reusable from its start; texts handed out before become invalid.
    void reset();

    uint32_t used = 0;
    KesBlock* first;
    KesBlock* current;
};

// The one empty text that stands for every empty text field.
extern const char kesEmptyText[1];
