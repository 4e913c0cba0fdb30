#pragma once

// The byte format and the chunk codec that the archive's writer and reader share; used only by
// the archive's own sources.
#include "backup/BackupArchive.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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

// Deflates the chunks of one file on a pool of threads while the calling thread reads the next
// chunks and writes the finished ones: a ring of chunk slots, filled in file order and taken in
// file order. Chunks are independent zlib streams, so the bytes do not depend on the thread.
class ChunkPipeline {
public:
    struct Chunk {
        int rawSize = 0;
        int packedSize = 0; // > 0 deflated, 0 stored raw, -1 zlib error
        unsigned char raw[TBackupFile::ChunkSize];
        unsigned char packed[TBackupFile::ChunkSize];
    };

    ChunkPipeline() = default;
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;
    ~ChunkPipeline()
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stopping = true;
        }
        queued.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    // Reads chunks of `source` into the free slots and hands them to the workers, until the ring
    // are full or the source ends (every chunk but a file's last is full). False when reading fails.
    bool fill(QIODevice& source, int wantedLevel)
    {
        start();
        while (count < ring.size() && !sourceEnded) {
            const size_t index = (head + count) % ring.size();
            Chunk& chunk = *ring[index];
            chunk.rawSize = 0;
            while (chunk.rawSize < TBackupFile::ChunkSize) {
                qint64 got = source.read(reinterpret_cast<char*>(chunk.raw) + chunk.rawSize,
                    TBackupFile::ChunkSize - chunk.rawSize);
                if (got < 0)
                    return false;
                if (got == 0)
                    break;
                chunk.rawSize += int(got);
            }
            sourceEnded = chunk.rawSize < TBackupFile::ChunkSize || source.atEnd();
            if (chunk.rawSize == 0)
                break;
            {
                std::lock_guard<std::mutex> hold(mutex);
                level = wantedLevel;
                state[index] = Queued;
                waiting.push_back(index);
                ++count;
            }
            queued.notify_one();
        }
        return true;
    }

    // A chunk was read and not yet taken.
    bool hasPending() const { return count > 0; }
    // The source has no bytes left to read.
    bool ended() const { return sourceEnded; }

    // The oldest chunk not yet taken, once deflated; it stays valid until pop. Rather than wait,
    // this thread deflates chunks that no worker has taken yet: on a busy machine a thread that
    // sleeps is slow to run again.
    const Chunk& front()
    {
        std::unique_lock<std::mutex> hold(mutex);
        while (state[head] != Deflated) {
            if (waiting.empty()) {
                done.wait(hold);
                continue;
            }
            deflateNext(hold, ownDeflater);
        }
        return *ring[head];
    }
    void pop()
    {
        std::lock_guard<std::mutex> hold(mutex);
        state[head] = Free;
        head = (head + 1) % ring.size();
        --count;
    }

    // Forgets the chunks not taken, once the workers are through with them, for the next file.
    void clear()
    {
        std::unique_lock<std::mutex> hold(mutex);
        done.wait(hold, [this] {
            return std::none_of(
                state.begin(), state.end(), [](int s) { return s == Queued || s == Working; });
        });
        std::fill(state.begin(), state.end(), int(Free));
        head = count = 0;
        sourceEnded = false;
    }

private:
    enum SlotState { Free, Queued, Working, Deflated };

    void start()
    {
        if (!workers.empty())
            return;
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
        for (unsigned i = 0; i < 8 * threads; ++i)
            ring.push_back(std::make_unique<Chunk>());
        state.assign(ring.size(), Free);
        for (unsigned i = 0; i < threads; ++i)
            workers.emplace_back([this] { work(); });
    }

    void work()
    {
        archiveDetail::ChunkDeflater deflater;
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            queued.wait(hold, [this] { return stopping || !waiting.empty(); });
            if (stopping)
                return;
            deflateNext(hold, deflater);
        }
    }

    // Deflates the oldest chunk that waits for it, with the lock released meanwhile.
    void deflateNext(std::unique_lock<std::mutex>& hold, archiveDetail::ChunkDeflater& deflater)
    {
        const size_t index = waiting.front();
        waiting.pop_front();
        state[index] = Working;
        const int chunkLevel = level;
        hold.unlock();
        Chunk& chunk = *ring[index];
        chunk.packedSize = deflater.deflateChunk(chunk.raw, chunk.rawSize, chunk.packed, chunkLevel);
        hold.lock();
        state[index] = Deflated;
        done.notify_all();
    }

    std::vector<std::unique_ptr<Chunk>> ring;
    std::vector<int> state;
    std::deque<size_t> waiting;
    std::vector<std::thread> workers;
    archiveDetail::ChunkDeflater ownDeflater;
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable done;
    size_t head = 0;
    size_t count = 0;
    int level = 1;
    bool sourceEnded = false;
    bool stopping = false;
};

// The chunk pipeline of the writer and the buffers and zlib stream of the reader.
struct TBackupFile::Codec {
    ChunkPipeline pipeline;
    z_stream inflater {};
    bool inflaterReady = false;
    unsigned char in[ChunkSize];
    unsigned char out[ChunkSize];

    Codec() = default;
    ~Codec()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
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
