#pragma once

#include "data/WriteAheadLog.h"

#include <QByteArray>
#include <cstdint>
#include <utility>

// The bytes of a database's write-ahead log (its "-wal" file), for tests that make logs by hand: a
// 32-byte header, then frames of a 24-byte header and one page each. The log of one run, whose
// frames all carry the header's salts. Frames are changed in place, then sealed again with the
// running checksum that SQLite checks.
class LogBytes {
public:
    explicit LogBytes(QByteArray log)
        : bytes(std::move(log))
    {
    }

    int pageSize() const { return int(word(8)); }
    // Whole frames.
    int frames() const { return (int(bytes.size()) - headerSize) / frameSize(); }
    uint32_t pageOf(int frame) const { return word(offset(frame)); }
    // The database's size in pages after the transaction that the frame ends; 0 for a frame
    // within a transaction.
    uint32_t sizeAfter(int frame) const { return word(offset(frame) + 4); }
    QByteArray page(int frame) const { return bytes.mid(offset(frame) + frameHeaderSize, pageSize()); }

    void setSizeAfter(int frame, uint32_t pages) { putWord(offset(frame) + 4, pages); }
    // Puts a frame that holds `page` with the bytes `content`, within a transaction, before frame
    // `at`.
    void insertFrame(int at, uint32_t page, QByteArray content)
    {
        QByteArray frame(frameHeaderSize, '\0');
        frame.replace(8, 8, bytes.mid(16, 8));
        content.resize(pageSize(), '\0');
        bytes.insert(offset(at), frame + content);
        putWord(offset(at), page);
    }

    // The log with each frame's checksum worked out again from the log's header on.
    QByteArray sealed() const
    {
        QByteArray log = bytes;
        auto* at = reinterpret_cast<unsigned char*>(log.data());
        LogChecksum checksum { (word(0) & 1) != 0 };
        checksum.add(at, headerSize - 8);
        for (int frame = 0; frame < frames(); ++frame) {
            unsigned char* header = at + offset(frame);
            checksum.add(header, 8);
            checksum.add(header + frameHeaderSize, size_t(pageSize()));
            for (int i = 0; i < 4; ++i) {
                header[16 + i] = static_cast<unsigned char>(checksum.first >> (24 - 8 * i));
                header[20 + i] = static_cast<unsigned char>(checksum.second >> (24 - 8 * i));
            }
        }
        return log;
    }

private:
    static constexpr int headerSize = 32;
    static constexpr int frameHeaderSize = 24;

    int frameSize() const { return frameHeaderSize + pageSize(); }
    int offset(int frame) const { return headerSize + frame * frameSize(); }
    uint32_t word(int at) const
    {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
    }
    void putWord(int at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    }

    QByteArray bytes;
};
