#include "data/KesraBuffer.h"

#include <algorithm>
#include <cstring>

const char kesEmptyText[1] = { 0 };

KesBlock::KesBlock(uint32_t size)
    : data(new char[size])
    , size(size)
{
}

KesBlock::~KesBlock()
{
    delete[] data;
}

KesraBuffer::KesraBuffer()
    : first(new KesBlock(512))
    , current(first)
{
}

KesraBuffer::~KesraBuffer()
{
    for (KesBlock* block = first; block;) {
        KesBlock* next = block->next;
        delete block;
        block = next;
    }
}

const char* KesraBuffer::add(const char* text)
{
    if (!text || !*text)
        return kesEmptyText;
    uint32_t len = uint32_t(std::strlen(text));
    // A text never fills a block to its last byte.
    while (len + used + 1 >= current->size) {
        if (current->next) {
            used = 0;
        } else {
            // A new block takes the text at the same offset. Behind a block that was itself
            // added, it is at least twice that block's size, so that a long run of texts costs
            // memory in proportion to what it holds.
            uint32_t size = len + used + 2;
            if (current != first)
                size = std::max(size, 2 * current->size);
            current->next = new KesBlock(size);
        }
        current = current->next;
    }
    char* copy = current->data + used;
    std::memcpy(copy, text, len + 1);
    used += len + 1;
    return copy;
}

void KesraBuffer::reset()
{
    current = first;
    used = 0;
}
