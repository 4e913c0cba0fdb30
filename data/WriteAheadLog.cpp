#include "data/WriteAheadLog.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t logMagic = 0x377f0682; // the low bit chooses big-endian checksums
constexpr uint32_t logVersion = 3007000;
constexpr int logHeaderSize = 32;
constexpr int frameHeaderSize = 24;

uint32_t bigEndian(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

uint32_t littleEndian(const unsigned char* bytes)
{
    return uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[0]);
}

// SQLite's running checksum of a log: over 32-bit words taken two at a time.
struct Checksum {
    bool bigEndianWords = false;
    uint32_t first = 0;
    uint32_t second = 0;

    void add(const unsigned char* bytes, size_t size)
    {
        for (size_t at = 0; at + 8 <= size; at += 8) {
            const uint32_t x0 = bigEndianWords ? bigEndian(bytes + at) : littleEndian(bytes + at);
            const uint32_t x1 = bigEndianWords ? bigEndian(bytes + at + 4) : littleEndian(bytes + at + 4);
            first += x0 + second;
            second += x1 + first;
        }
    }
    bool matches(const unsigned char* stored) const
    {
        return first == bigEndian(stored) && second == bigEndian(stored + 4);
    }
};

bool isPageSize(uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

WriteAheadLog readWriteAheadLog(const std::string& path)
{
    WriteAheadLog log;
    std::ifstream file(path, std::ios::binary);
    unsigned char header[logHeaderSize];
    if (!file.read(reinterpret_cast<char*>(header), logHeaderSize))
        return log;
    const uint32_t magic = bigEndian(header);
    const uint32_t pageSize = bigEndian(header + 8);
    if ((magic & ~1u) != logMagic || bigEndian(header + 4) != logVersion || !isPageSize(pageSize))
        return log;
    Checksum checksum { (magic & 1) != 0 };
    checksum.add(header, logHeaderSize - 8);
    if (!checksum.matches(header + 24))
        return log;

    // Frames count once a later frame ends their transaction; those after the last such one are
    // the part of a transaction that never committed.
    WriteAheadLog pending;
    std::vector<unsigned char> frame(frameHeaderSize + pageSize);
    for (int frames = 1; file.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()));
         ++frames) {
        const uint32_t page = bigEndian(frame.data());
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0)
            break;
        checksum.add(frame.data(), 8);
        checksum.add(frame.data() + frameHeaderSize, pageSize);
        if (!checksum.matches(frame.data() + 16))
            break;
        if (page == 1) {
            const uint32_t counter = bigEndian(frame.data() + frameHeaderSize + 24);
            if (!pending.lowestCounter || counter < *pending.lowestCounter)
                pending.lowestCounter = counter;
            if (!pending.highestCounter || counter > *pending.highestCounter)
                pending.highestCounter = counter;
        }
        if (const uint32_t pagesAfterCommit = bigEndian(frame.data() + 4); pagesAfterCommit != 0) {
            pending.committedFrames = frames;
            pending.pagesAfterReplay = pagesAfterCommit;
            log = pending;
        }
    }
    log.pageSize = log.committedFrames > 0 ? pageSize : 0;
    return log;
}

std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path)
{
    static const char magic[16] = "SQLite format 3";
    unsigned char header[100];
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, magic, 16) != 0)
        return std::nullopt;
    // Two bytes, where 1 stands for 65536.
    const uint32_t pageSize = uint32_t(header[16]) << 8 | header[17];
    return DatabaseHeader { pageSize == 1 ? 65536 : pageSize, bigEndian(header + 24) };
}
