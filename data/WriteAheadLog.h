#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the write-ahead log beside a database (its "-wal" file) would give the database when SQLite
// opens it, read from the log's bytes as SQLite's recovery reads them: a header with the page size,
// two salts and a checksum, then frames of one page each, valid while they carry the header's salts
// and the running checksum, and replayed up to the last valid frame that ends a transaction.
struct WriteAheadLog {
    // Frames that SQLite would replay; 0 for a missing, empty or unreadable log, which it ignores.
    int committedFrames = 0;
    uint32_t pageSize = 0;
    // The database's size in pages after the last replayed transaction.
    uint32_t pagesAfterReplay = 0;
    // The change counters (header bytes 24-27) of the first page in the replayed frames, lowest and
    // highest; none when no replayed frame holds the first page. A connection writes the counter it
    // read with the first page plus one, so the counters of one database only grow.
    std::optional<uint32_t> lowestCounter;
    std::optional<uint32_t> highestCounter;
    // The sizes, in pages, that the replayed transactions which end before the first frame of page
    // 1 leave the database in, lowest and highest; 0 when the first transaction holds page 1. The
    // size is kept in the first page, so a transaction that does not write it keeps the size.
    uint32_t lowestSizeBeforeFirstPage = 0;
    uint32_t highestSizeBeforeFirstPage = 0;
    // A replayed frame holds a page beyond the size its transaction leaves the database in, which
    // only a transaction that shrinks the database writes.
    bool pageBeyondSize = false;
    // Whether a replayed frame holds the page numbered `page`.
    bool holds(uint32_t page) const { return page < pagesHeld.size() && pagesHeld[page]; }

    std::vector<bool> pagesHeld;
};

// The running checksum of a log, over 32-bit words taken two at a time, in the byte order that the
// low bit of the log's magic number chooses: the log's header, then each frame's first 8 bytes and
// its page.
struct LogChecksum {
    bool bigEndianWords = false;
    uint32_t first = 0;
    uint32_t second = 0;

    void add(const unsigned char* bytes, size_t size);
    // Whether the 8 bytes at `stored` (two big-endian words) are the checksum so far.
    bool matches(const unsigned char* stored) const;
};

// Reads the log at `path`; an empty one for anything but a regular file that can be read.
WriteAheadLog readWriteAheadLog(const std::string& path);

// The page size and change counter from the header of a database file; none when the file does not
// begin with an SQLite header or is no regular file that can be read.
struct DatabaseHeader {
    uint32_t pageSize = 0;
    uint32_t changeCounter = 0;
};
std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path);

// What stands at a path, found without waiting: opening a FIFO or a device for reading can wait for
// a writer forever, as SQLite's opening of a database, its log or its journal would.
enum class FileAtPath {
    Missing,
    Readable, // a regular file that this process may read
    NotReadable, // a regular file, or a folder on the way, that this process may not read
    NotAFile, // a FIFO, a device, a socket or a folder
};
FileAtPath lookAtFile(const std::string& path);
