/*
 * Reads SQLite's database header and write-ahead log straight from their bytes, without opening
 * the database. RegularFile delivers blocks of an exact size; readWriteAheadLog checks the log's
 * header and then follows the frames with one running LogChecksum. What it learns gathers in a
 * pending result that is copied to the returned one at each commit, so an unfinished transaction
 * leaves no trace there. lookAtFile is a separate test of what stands at a path.
 */
#include "data/WriteAheadLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

bool isPageSize(uint32_t size)
{
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0. The upper limit
    // also bounds the frame buffer allocated from this size.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A regular file opened for reading without waiting for a writer (a FIFO) or a device; closed
// with the object.
class RegularFile {
public:
    explicit RegularFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
        struct stat facts { };
        // The check is made on the open descriptor, so it concerns the very file that will be
        // read, even if the path is replaced meanwhile.
        if (fd >= 0 && (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RegularFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Reads exactly `size` bytes at the current position; false at the end or on an error.
    bool read(void* into, size_t size)
    {
        auto* bytes = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t got = fd >= 0 ? ::read(fd, bytes, size) : -1;
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            // A read may deliver fewer bytes than asked for, so the next one continues where it
            // stopped.
            bytes += got;
            size -= size_t(got);
        }
        return true;
    }

private:
    int fd;
};

} // namespace

void LogChecksum::add(const unsigned char* bytes, size_t size)
{
    // Only whole groups of 8 bytes are summed. The callers pass 24 bytes, 8 bytes or a page, all
    // multiples of 8.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint32_t x0 = bigEndianWords ? bigEndian(bytes + at) : littleEndian(bytes + at);
        const uint32_t x1 = bigEndianWords ? bigEndian(bytes + at + 4) : littleEndian(bytes + at + 4);
        // The order matters, since second uses the new first. From zero, the words 1 and 2 give
        // first = 1 and second = 3; the words 3 and 4 then give 7 and 14. Unsigned overflow wraps,
        // as the checksum requires.
        first += x0 + second;
        second += x1 + first;
    }
}

bool LogChecksum::matches(const unsigned char* stored) const
{
    return first == bigEndian(stored) && second == bigEndian(stored + 4);
}

FileAtPath lookAtFile(const std::string& path)
{
    struct stat facts { };
    if (stat(path.c_str(), &facts) != 0)
        return errno == ENOENT ? FileAtPath::Missing : FileAtPath::NotReadable;
    if (!S_ISREG(facts.st_mode))
        return FileAtPath::NotAFile;
    // The rights as the system applies them to this process (access() asks for the real user's).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The file can vanish between stat and open, so a missing file is recognised here as well.
    if (fd < 0)
        return errno == ENOENT ? FileAtPath::Missing : FileAtPath::NotReadable;
    ::close(fd);
    return FileAtPath::Readable;
}

WriteAheadLog readWriteAheadLog(const std::string& path)
{
    WriteAheadLog log;
    RegularFile file(path);
    unsigned char header[logHeaderSize];
    if (!file.read(header, logHeaderSize))
        return log;
    const uint32_t magic = bigEndian(header);
    const uint32_t pageSize = bigEndian(header + 8);
    if ((magic & ~1u) != logMagic || bigEndian(header + 4) != logVersion || !isPageSize(pageSize))
        return log;
    LogChecksum checksum { (magic & 1) != 0 };
    // The last 8 bytes are the stored checksum itself and stay out of the sum. The same object
    // then runs on into the frames, each of which continues from the one before.
    checksum.add(header, logHeaderSize - 8);
    if (!checksum.matches(header + 24))
        return log;

    // Frames count once a later frame ends their transaction; those after the last such one are
    // the part of a transaction that never committed.
    WriteAheadLog pending;
    bool firstPageSeen = false;
    uint32_t highestPageOfTransaction = 0;
    std::vector<uint32_t> pagesOfTransaction;
    std::vector<bool> pagesHeld;
    std::vector<unsigned char> frame(frameHeaderSize + pageSize);
    // Counting from 1 makes `frames` the number of frames read so far. A frame cut short at the
    // end of the file ends the loop.
    for (int frames = 1; file.read(frame.data(), frame.size()); ++frames) {
        const uint32_t page = bigEndian(frame.data());
        // SQLite reuses a log from its start with new salts, so a frame with other salts is a
        // leftover of earlier use and ends the valid part.
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0)
            break;
        checksum.add(frame.data(), 8);
        checksum.add(frame.data() + frameHeaderSize, pageSize);
        if (!checksum.matches(frame.data() + 16))
            break;
        highestPageOfTransaction = std::max(highestPageOfTransaction, page);
        // Page numbers wait here until their transaction commits, so pagesHeld receives only the
        // pages of replayed frames.
        pagesOfTransaction.push_back(page);
        if (page == 1) {
            firstPageSeen = true;
            const uint32_t counter = bigEndian(frame.data() + frameHeaderSize + 24);
            if (!pending.lowestCounter || counter < *pending.lowestCounter)
                pending.lowestCounter = counter;
            if (!pending.highestCounter || counter > *pending.highestCounter)
                pending.highestCounter = counter;
        }
        // This field is non-zero only in a frame that ends a transaction. With three valid frames
        // and a commit in the second, the result covers two frames and the third is dropped.
        if (const uint32_t pagesAfterCommit = bigEndian(frame.data() + 4); pagesAfterCommit != 0) {
            pending.committedFrames = frames;
            pending.pagesAfterReplay = pagesAfterCommit;
            // A transaction that writes page 9 and leaves 8 pages sets the flag, and later ones do
            // not clear it.
            pending.pageBeyondSize = pending.pageBeyondSize || highestPageOfTransaction > pagesAfterCommit;
            highestPageOfTransaction = 0;
            for (uint32_t held : pagesOfTransaction) {
                if (held >= pagesHeld.size())
                    pagesHeld.resize(held + 1);
                pagesHeld[held] = true;
            }
            pagesOfTransaction.clear();
            // Page 1 was noted above, before this test, so a transaction that itself holds page 1
            // no longer counts. In the lowest size, 0 means not set yet.
            if (!firstPageSeen) {
                if (pending.lowestSizeBeforeFirstPage == 0
                    || pagesAfterCommit < pending.lowestSizeBeforeFirstPage)
                    pending.lowestSizeBeforeFirstPage = pagesAfterCommit;
                pending.highestSizeBeforeFirstPage
                    = std::max(pending.highestSizeBeforeFirstPage, pagesAfterCommit);
            }
            log = pending;
        }
    }
    log.pageSize = log.committedFrames > 0 ? pageSize : 0;
    // The set is kept apart from pending and moved in once, which spares a copy at every commit.
    log.pagesHeld = std::move(pagesHeld);
    return log;
}

std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path)
{
    // The sixteenth byte is the string's terminating zero, which belongs to the header too.
    static const char magic[16] = "SQLite format 3";
    unsigned char header[100];
    RegularFile file(path);
    if (!file.read(header, sizeof header) || std::memcmp(header, magic, 16) != 0)
        return std::nullopt;
    // Two bytes, where 1 stands for 65536.
    const uint32_t pageSize = uint32_t(header[16]) << 8 | header[17];
    return DatabaseHeader { pageSize == 1 ? 65536 : pageSize, bigEndian(header + 24) };
}
