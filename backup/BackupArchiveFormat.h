#pragma once

// The byte format and the chunk codec that the archive's writer and reader share; used only by
// the archive's own sources.
#include "backup/BackupArchive.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

namespace archiveDetail {

inline constexpr char SegmentMagic[4] = { 'E', 'C', '2', '\0' };
inline constexpr char VolumeChangeName[] = "NEXT:DISK";

// A volume's number as three digits: the extension of its file and the end of its change entry.
std::string volumeDigits(int volume);
QString qPath(const std::string& path);
bool writeBytes(QIODevice& device, const void* data, qint64 size);
bool writeInt(QIODevice& device, int32_t value);
bool writeString(QIODevice& device, const std::string& text);
bool readBytes(QIODevice& device, void* data, qint64 size);
bool readInt(QIODevice& device, int32_t& value);
// Moves past `size` bytes, failing when the archive ends before them.
bool skipBytes(QIODevice& device, qint64 size);
// The quotient in percent, rounded to the nearest integer with halves to the even neighbour.
double percentOf(int64_t part, int64_t whole);
void processPendingEvents();

// One zlib deflate stream, reset for every chunk, so that each chunk is a stream of its own.
class ChunkDeflater {
public:
    ChunkDeflater() = default;
    ChunkDeflater(const ChunkDeflater&) = delete;
    ChunkDeflater& operator=(const ChunkDeflater&) = delete;
    ~ChunkDeflater()
    {
        if (ready)
            deflateEnd(&stream);
    }

    // Deflates `size` bytes into one complete zlib stream in `out` (a chunk's room): its length,
    // 0 when it does not fit, -1 on a zlib error.
    int deflateChunk(const unsigned char* in, int size, unsigned char* out, int wantedLevel)
    {
        if (ready && level != wantedLevel) {
            deflateEnd(&stream);
            ready = false;
        }
        if (!ready) {
            stream = z_stream {};
            if (deflateInit2(&stream, wantedLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return -1;
            ready = true;
            level = wantedLevel;
        } else if (deflateReset(&stream) != Z_OK) {
            return -1;
        }
        stream.next_in = const_cast<unsigned char*>(in);
        stream.avail_in = uInt(size);
        stream.next_out = out;
        stream.avail_out = TBackupFile::ChunkSize;
        int rc = deflate(&stream, Z_FINISH);
        if (rc == Z_STREAM_END)
            return TBackupFile::ChunkSize - int(stream.avail_out);
        return rc == Z_OK || rc == Z_BUF_ERROR ? 0 : -1;
    }

private:
    z_stream stream {};
    bool ready = false;
    int level = 0;
};

} // namespace archiveDetail

// The chunk buffers and zlib streams of one operation. Chunks are independent streams, so the
// writer reads several ahead and deflates them on several threads; they are written in order.
struct TBackupFile::Codec {
    struct Chunk {
        int rawSize = 0;
        int packedSize = 0; // > 0 deflated, 0 stored raw, -1 zlib error
        unsigned char raw[ChunkSize];
        unsigned char packed[ChunkSize];
    };

    std::vector<std::unique_ptr<archiveDetail::ChunkDeflater>> deflaters;
    std::vector<std::unique_ptr<Chunk>> chunks;
    size_t nextChunk = 0;
    size_t chunkCount = 0;
    z_stream inflater {};
    bool inflaterReady = false;
    unsigned char in[ChunkSize];
    unsigned char out[ChunkSize];

    Codec()
    {
        unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned i = 0; i < workers; ++i)
            deflaters.push_back(std::make_unique<archiveDetail::ChunkDeflater>());
        for (unsigned i = 0; i < 4 * workers; ++i)
            chunks.push_back(std::make_unique<Chunk>());
    }
    ~Codec()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
    }

    bool hasReadAhead() const { return nextChunk < chunkCount; }
    void dropReadAhead() { nextChunk = chunkCount = 0; }
    Chunk& takeChunk() { return *chunks[nextChunk++]; }

    // Reads the next chunks of `source` and deflates them; false when reading fails. Every chunk
    // but a file's last is full.
    bool readAhead(QFile& source, int level)
    {
        dropReadAhead();
        while (chunkCount < chunks.size()) {
            Chunk& chunk = *chunks[chunkCount];
            chunk.rawSize = 0;
            while (chunk.rawSize < ChunkSize) {
                qint64 got = source.read(
                    reinterpret_cast<char*>(chunk.raw) + chunk.rawSize, ChunkSize - chunk.rawSize);
                if (got < 0)
                    return false;
                if (got == 0)
                    break;
                chunk.rawSize += int(got);
            }
            if (chunk.rawSize == 0)
                break;
            ++chunkCount;
            if (chunk.rawSize < ChunkSize)
                break;
        }
        const size_t workers = std::min(chunkCount, deflaters.size());
        auto deflateShare = [&](size_t worker) {
            for (size_t i = worker; i < chunkCount; i += workers) {
                Chunk& chunk = *chunks[i];
                chunk.packedSize
                    = deflaters[worker]->deflateChunk(chunk.raw, chunk.rawSize, chunk.packed, level);
            }
        };
        std::vector<std::thread> helpers;
        for (size_t worker = 1; worker < workers; ++worker)
            helpers.emplace_back(deflateShare, worker);
        if (workers > 0)
            deflateShare(0);
        for (std::thread& helper : helpers)
            helper.join();
        return true;
    }

    // Inflates `size` bytes of `in`, which must be exactly one complete zlib stream of at most one
    // chunk, into `out`: the length produced, or -1.
    int inflateBlock(int size)
    {
        if (!inflaterReady) {
            inflater = z_stream {};
            if (inflateInit2(&inflater, 15) != Z_OK)
                return -1;
            inflaterReady = true;
        } else if (inflateReset(&inflater) != Z_OK) {
            return -1;
        }
        inflater.next_in = in;
        inflater.avail_in = uInt(size);
        inflater.next_out = out;
        inflater.avail_out = ChunkSize;
        if (inflate(&inflater, Z_FINISH) != Z_STREAM_END || inflater.avail_in != 0)
            return -1;
        return ChunkSize - int(inflater.avail_out);
    }
};
