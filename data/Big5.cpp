#include "data/Big5.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iconv.h>
#include <sqlite3.h>

namespace {

// A converter keeps state between calls: each thread that compares texts (the program's, and the
// check of the database behind it) has its own.
struct Big5Converter {
    iconv_t handle = iconv_open("BIG5-HKSCS", "UTF-32LE");
    ~Big5Converter()
    {
        if (handle != iconv_t(-1))
            iconv_close(handle);
    }
};

} // namespace

QByteArray big5Character(char32_t character)
{
    thread_local Big5Converter big5;
    iconv_t converter = big5.handle;
    if (converter == iconv_t(-1))
        return {};
    char in[4] = { char(character & 0xFF), char((character >> 8) & 0xFF), char((character >> 16) & 0xFF),
        char((character >> 24) & 0xFF) };
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return {};
    // The converter may hold a character back to combine it with the next one.
    if (iconv(converter, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return {};
    return QByteArray(out, outPtr - out);
}

namespace {

// A character's place in Big5 order: its Big5 bytes as a number, after every Big5 character when
// Big5 lacks it.
uint32_t big5KeyUncached(char32_t cp)
{
    const QByteArray bytes = big5Character(cp);
    if (bytes.isEmpty())
        return 0x10000 + cp;
    uint32_t key = 0;
    for (char byte : bytes)
        key = (key << 8) | uint8_t(byte);
    return key;
}

uint32_t big5Key(char32_t cp)
{
    if (cp < 0x80)
        return cp;
    // Filled as characters are met, by any thread.
    static std::atomic<uint32_t> bmp[0x10000];
    if (cp < 0x10000) {
        uint32_t key = bmp[cp].load(std::memory_order_relaxed);
        if (key == 0) {
            key = big5KeyUncached(cp);
            bmp[cp].store(key, std::memory_order_relaxed);
        }
        return key;
    }
    return big5KeyUncached(cp);
}

// Decodes one UTF-8 character; a malformed byte stands for itself above every character.
char32_t nextChar(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || end - p < extra)
        return 0x110000 + c;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0x110000 + c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

int big5Collation(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return big5Compare(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

} // namespace

int big5CompareByCharacter(const char* a, int lengthA, const char* b, int lengthB)
{
    auto pa = reinterpret_cast<const unsigned char*>(a), ea = pa + lengthA;
    auto pb = reinterpret_cast<const unsigned char*>(b), eb = pb + lengthB;
    while (pa < ea && pb < eb) {
        if (*pa < 0x80 && *pb < 0x80) {
            if (*pa != *pb)
                return *pa < *pb ? -1 : 1;
            ++pa, ++pb;
            continue;
        }
        uint32_t ka = big5Key(nextChar(pa, ea));
        uint32_t kb = big5Key(nextChar(pb, eb));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (pa < ea || pb < eb)
        return pa < ea ? 1 : -1;
    int c = std::memcmp(a, b, size_t(std::min(lengthA, lengthB)));
    if (c != 0)
        return c;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

int big5Compare(const char* a, int lengthA, const char* b, int lengthB)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    while (i < common && pa[i] == pb[i])
        ++i;
    if (i == lengthA && i == lengthB)
        return 0;
    // Both texts are the same up to i: the order is that of what follows, from the start of the
    // character in which they differ.
    const bool endA = i == lengthA;
    const bool endB = i == lengthB;
    if ((endA || pa[i] < 0x80) && (endB || pb[i] < 0x80))
        return endA ? -1 : endB ? 1 : (pa[i] < pb[i] ? -1 : 1);
    // A byte that continues a character in neither text starts a character in both.
    auto continues
        = [](const unsigned char* p, int length, int at) { return at < length && (p[at] & 0xC0) == 0x80; };
    while (i > 0 && (continues(pa, lengthA, i) || continues(pb, lengthB, i)))
        --i;
    return big5CompareByCharacter(a + i, lengthA - i, b + i, lengthB - i);
}

int registerBig5Collation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "BIG5", SQLITE_UTF8, nullptr, big5Collation, nullptr);
}
