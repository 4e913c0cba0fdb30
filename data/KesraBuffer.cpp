#include "data/KesraBuffer.h"

#include <cstring>

const char kesEmptyText[1] = { 0 };

KesBlock::KesBlock(uint32_t size)
    : data(new char[size])
    , size(size)
{
}

KesBlock::~KesBlock() { delete[] data; }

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
        if (current->next)
            used = 0;
        else
            current->next = new KesBlock(len + used + 2);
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
