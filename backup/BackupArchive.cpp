#include "backup/BackupArchive.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <thread>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const char SegmentMagic[4] = { 'E', 'C', '2', '\0' };
const char VolumeChangeName[] = "NEXT:DISK";

// A volume's number as three digits: the extension of its file and the end of its change entry.
std::string volumeDigits(int volume)
{
    char digits[12];
    std::snprintf(digits, sizeof digits, "%03d", volume % 1000);
    return digits;
}

QString qPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool writeBytes(QIODevice& device, const void* data, qint64 size)
{
    return size == 0 || device.write(static_cast<const char*>(data), size) == size;
}

bool writeInt(QIODevice& device, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = { static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24) };
    return writeBytes(device, bytes, 4);
}

bool writeString(QIODevice& device, const std::string& text)
{
    return writeInt(device, static_cast<int32_t>(text.size()))
        && writeBytes(device, text.data(), qint64(text.size()));
}

bool readBytes(QIODevice& device, void* data, qint64 size)
{
    auto* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < size) {
        qint64 got = device.read(out + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

bool readInt(QIODevice& device, int32_t& value)
{
    unsigned char bytes[4];
    if (!readBytes(device, bytes, 4))
        return false;
    value = static_cast<int32_t>(
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// Moves past `size` bytes, failing when the archive ends before them.
bool skipBytes(QIODevice& device, qint64 size)
{
    if (!device.isSequential()) {
        if (device.pos() + size > device.size())
            return false;
        return device.seek(device.pos() + size);
    }
    char buffer[4096];
    while (size > 0) {
        qint64 got = device.read(buffer, std::min<qint64>(size, sizeof buffer));
        if (got <= 0)
            return false;
        size -= got;
    }
    return true;
}

// Removes leading and trailing spaces and control characters.
std::string trimmed(const std::string& text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The quotient in percent, rounded to the nearest integer with halves to the even neighbour.
double percentOf(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 0;
    return std::nearbyint(double(part) * 100.0 / double(whole));
}

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clNone:
        return 0;
    case clDefault:
        return Z_DEFAULT_COMPRESSION;
    case clMax:
        return 9;
    case clFastest:
    default:
        return 1;
    }
}

bool restoreDecision(TRestoreMode mode, bool exists, bool older)
{
    switch (mode) {
    case rmNoOverwrite:
        return !exists;
    case rmNewer:
        return !exists || older;
    case rmExisting:
        return exists;
    case rmExistingNewer:
        return exists && older;
    case rmAll:
    default:
        return true;
    }
}

// An archived name never leads outside the target folder, nor anywhere through "..".
bool isSafeTarget(const std::string& target, const std::string& folder)
{
    if (target.empty() || target.find('\0') != std::string::npos)
        return false;
    fs::path path(target);
    for (const fs::path& part : path)
        if (part == "..")
            return false;
    if (folder.empty())
        return path.is_absolute() && path.has_filename();
    return target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0
        && path.has_filename() && path.filename() != ".";
}

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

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

} // namespace

// The chunk buffers and zlib streams of one operation. Chunks are independent streams, so the
// writer reads several ahead and deflates them on several threads; they are written in order.
struct TBackupFile::Codec {
    struct Chunk {
        int rawSize = 0;
        int packedSize = 0; // > 0 deflated, 0 stored raw, -1 zlib error
        unsigned char raw[ChunkSize];
        unsigned char packed[ChunkSize];
    };

    std::vector<std::unique_ptr<ChunkDeflater>> deflaters;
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
            deflaters.push_back(std::make_unique<ChunkDeflater>());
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

TBackupFile::TBackupFile()
    : codec(std::make_unique<Codec>())
{
}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode)
{
    if (mode == bmIncremental && backupMode != bmIncremental)
        SetArchiveFlag = true;
    backupMode = mode;
}

const char* TBackupFile::ErrorText(int code)
{
    switch (code) {
    case 1:
        return "Cannot read file";
    case 2:
        return "Overwriting file failed";
    case 3:
        return "Cannot read archive";
    case 4:
        return "Cannot write to archive";
    case 5:
        return "Invalid archive type";
    case 6:
        return "Compression error";
    case 7:
        return "Cannot create temporary file to save the file IDs";
    default:
        return "";
    }
}

void TBackupFile::MessageError(int code)
{
    const std::string text = ErrorText(code);
    if (OnError) {
        OnError(*this, code, text);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(
            nullptr, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok);
}

void TBackupFile::fail(int code)
{
    if (error == 0)
        error = code;
    continueFlag = false;
}

int TBackupFile::CompressionRate() const
{
    if (totalBytes <= 0)
        return 0;
    return 100 - int(percentOf(bytesWritten, totalBytes));
}

std::string TBackupFile::VolumeName(const std::string& archiveName, int volume)
{
    size_t slash = archiveName.find_last_of('/');
    size_t dot = archiveName.find_last_of('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? archiveName.substr(0, dot) : archiveName) + "." + volumeDigits(volume);
}

int32_t TBackupFile::ToDosDateTime(int64_t unixSeconds)
{
    time_t seconds = static_cast<time_t>(unixSeconds);
    tm local {};
    if (!localtime_r(&seconds, &local) || local.tm_year < 80)
        return (1 << 5 | 1) << 16; // before DOS dates begin: 1 January 1980 00:00
    if (local.tm_year > 207)
        return int32_t(uint32_t(127 << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29));
    uint32_t date
        = uint32_t(local.tm_year - 80) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
    uint32_t time = uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
    return static_cast<int32_t>(date << 16 | time);
}

int64_t TBackupFile::FromDosDateTime(int32_t dosDateTime)
{
    uint32_t bits = static_cast<uint32_t>(dosDateTime);
    uint32_t date = bits >> 16, time = bits & 0xFFFF;
    tm local {};
    local.tm_year = int(date >> 9) + 80;
    local.tm_mon = int((date >> 5) & 15) - 1;
    local.tm_mday = int(date & 31);
    local.tm_hour = int(time >> 11);
    local.tm_min = int((time >> 5) & 63);
    local.tm_sec = int(time & 31) * 2;
    local.tm_isdst = -1;
    tm wanted = local;
    time_t seconds = mktime(&local);
    // mktime moves impossible dates (30 February, hour 25) to real ones: those are refused.
    if (seconds == time_t(-1) || local.tm_year != wanted.tm_year || local.tm_mon != wanted.tm_mon
        || local.tm_mday != wanted.tm_mday || local.tm_min != wanted.tm_min || local.tm_sec != wanted.tm_sec)
        return -1;
    return int64_t(seconds);
}

int32_t TBackupFile::FileDosDate(const std::string& path)
{
    struct stat facts { };
    if (stat(path.c_str(), &facts) != 0)
        return -1;
    return ToDosDateTime(facts.st_mtim.tv_sec);
}

void TBackupFile::fireProgress(const std::string& name, int percent)
{
    if (!OnProgress)
        return;
    bool go = continueFlag;
    OnProgress(*this, name, std::clamp(percent, 0, 100), go);
    if (!go)
        continueFlag = false;
}

void TBackupFile::progress(const std::string& name)
{
    processPendingEvents();
    fireProgress(name, int(percentOf(bytesProcessed, totalBytes)));
}

bool TBackupFile::askForDisk(int number)
{
    bool go = true;
    if (OnNeedDisk) {
        OnNeedDisk(*this, uint16_t(number), go);
        return go;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QMessageBox::information(nullptr, QString(),
               QStringLiteral("Please insert disk %1 and click OK to continue.").arg(number),
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

// ---- Backup ----

void TBackupFile::AddFiles(
    const std::string& maskText, std::vector<std::string>& names, const std::string& archivePath)
{
    std::string mask = trimmed(maskText);
    // " /s" after the mask takes the subfolders too; a "/s" inside a path is part of the path.
    bool subfolders = mask.size() > 2 && mask.compare(mask.size() - 2, 2, "/s") == 0
        && static_cast<unsigned char>(mask[mask.size() - 3]) <= ' ';
    if (subfolders)
        mask = trimmed(mask.substr(0, mask.size() - 2));
    fs::path full = fs::absolute(fs::path(mask));
    fs::path folder = full.parent_path();
    std::string pattern = full.filename().string();
    std::error_code ec;

    if (subfolders) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                AddFiles((it->path() / pattern).string() + " /s", names, archivePath);
    }
    // Files carry no archive mark on this system: every file counts as changed, so an
    // incremental backup takes the same files as a full one.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0)
            continue;
        std::string path = it->path().string();
        if (path == archivePath || std::find(names.begin(), names.end(), path) != names.end())
            continue;
        names.push_back(path);
    }
}

bool TBackupFile::Backup(const std::vector<std::string>& files, const std::string& archiveName)
{
    error = 0;
    busy = true;
    std::string archivePath = archiveName == StreamName ? std::string() : fs::absolute(archiveName).string();
    std::vector<std::string> names;
    for (const std::string& mask : files)
        AddFiles(mask, names, archivePath);
    std::vector<TArchiveEntry> entries;
    for (const std::string& name : names)
        entries.push_back({ trimmed(name), name });
    return writeArchive(entries, archiveName);
}

bool TBackupFile::BackupEntries(const std::vector<TArchiveEntry>& entries, const std::string& archiveName)
{
    error = 0;
    busy = true;
    return writeArchive(entries, archiveName);
}

bool TBackupFile::BackupToStream(const std::vector<std::string>& files, QIODevice* stream)
{
    if (!stream)
        return false;
    MaxSize = 0;
    targetStream = stream;
    bool done = Backup(files, StreamName);
    targetStream = nullptr;
    return done;
}

bool TBackupFile::writeArchive(const std::vector<TArchiveEntry>& entries, const std::string& archiveName)
{
    continueFlag = true;
    fireProgress(std::string(), 0);
    totalBytes = 0;
    bytesProcessed = 0;
    bytesWritten = 0;
    filesDone = 0;
    volume = 1;

    uint32_t headerTotal = 0; // the header keeps the low 32 bits of each size, summed in 32 bits
    std::vector<TArchiveEntry> files;
    std::string fileList;
    for (const TArchiveEntry& entry : entries) {
        QFile file(qPath(entry.source));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            fail(1);
            break;
        }
        headerTotal += static_cast<uint32_t>(file.size());
        totalBytes += file.size();
        if (SaveFileID) {
            if (!files.empty())
                fileList += "\r\n";
            fileList += entry.name + "\t" + std::to_string(FileDosDate(entry.source)) + "="
                + std::to_string(file.size());
        }
        files.push_back(entry);
    }

    std::unique_ptr<QTemporaryFile> fileListFile;
    if (error == 0 && SaveFileID) {
        fileListFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/FIDXXXXXX");
        if (!fileListFile->open() || !writeBytes(*fileListFile, fileList.data(), qint64(fileList.size()))
            || !fileListFile->flush()) {
            fail(7);
        } else {
            files.insert(files.begin(), { FileListName, fileListFile->fileName().toStdString() });
            headerTotal += static_cast<uint32_t>(fileList.size());
            totalBytes += qint64(fileList.size());
        }
        fileListFile->close();
    }

    if (error == 0) {
        if (archiveName == StreamName) {
            archive = targetStream;
        } else {
            volumeFile = std::make_unique<QFile>(qPath(archiveName));
            if (volumeFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
                archive = volumeFile.get();
        }
        fileCount = int(files.size()) - (SaveFileID ? 1 : 0);
        if (!archive || !writeString(*archive, BackupTitle)
            || !writeInt(*archive, static_cast<int32_t>(headerTotal)) || !writeInt(*archive, fileCount))
            fail(4);
    }

    bool ended = false;
    for (size_t i = 0; i < files.size() && continueFlag; ++i) {
        const bool isFileList = SaveFileID && i == 0;
        currentFile = files[i].name;
        if (!writeString(*archive, files[i].name)) {
            fail(4);
            break;
        }
        QFile source(qPath(files[i].source));
        if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !writeInt(*archive, FileDosDate(files[i].source))) {
            fail(1);
            break;
        }
        codec->dropReadAhead();
        do {
            if (!CompressSegment(source, archiveName))
                break;
        } while ((codec->hasReadAhead() || !source.atEnd()) && continueFlag);
        if (continueFlag && !isFileList)
            ++filesDone;
    }
    if (archive && continueFlag) {
        if (writeInt(*archive, 0))
            ended = true;
        else
            fail(4);
    }
    if (volumeFile) {
        if (volumeFile->isOpen() && !volumeFile->flush())
            fail(4);
        volumeFile->close();
        volumeFile.reset();
    }
    archive = nullptr;
    fileListFile.reset();
    fireProgress(std::string(), 100);
    busy = false;
    if (error != 0)
        MessageError(error);
    return ended && error == 0;
}

bool TBackupFile::CompressSegment(QFile& source, const std::string& archiveName)
{
    if (!writeBytes(*archive, SegmentMagic, 4)) {
        fail(4);
        return false;
    }
    bytesWritten += 4;
    const int level = zlibLevel(CompressionLevel);
    while ((codec->hasReadAhead() || !source.atEnd()) && continueFlag) {
        if (MaxSize != 0 && archive->pos() >= int64_t(MaxSize) - VolumeReserve)
            break;
        if (!codec->hasReadAhead()) {
            if (!codec->readAhead(source, level)) {
                fail(1);
                return false;
            }
            if (!codec->hasReadAhead())
                break;
        }
        const Codec::Chunk& chunk = codec->takeChunk();
        if (chunk.packedSize < 0) {
            fail(6);
            return false;
        }
        bytesProcessed += chunk.rawSize;
        bool written = chunk.packedSize > 0
            ? writeInt(*archive, chunk.packedSize) && writeBytes(*archive, chunk.packed, chunk.packedSize)
            : writeInt(*archive, -chunk.rawSize) && writeBytes(*archive, chunk.raw, chunk.rawSize);
        if (!written) {
            fail(4);
            return false;
        }
        bytesWritten += 4 + (chunk.packedSize > 0 ? chunk.packedSize : chunk.rawSize);
        progress(currentFile);
    }
    if (!writeInt(*archive, 0)) {
        fail(4);
        return false;
    }
    if ((!codec->hasReadAhead() && source.atEnd()) || !continueFlag)
        return true;

    // The file goes on in the next volume.
    if (!volumeFile || volume >= MaxVolume) {
        fail(4);
        return false;
    }
    ++volume;
    if (!writeString(*archive, VolumeChangeName + volumeDigits(volume)) || !volumeFile->flush()) {
        fail(4);
        return false;
    }
    volumeFile->close();
    archive = nullptr;
    if (!askForDisk(volume)) {
        continueFlag = false;
        return false;
    }
    volumeFile->setFileName(qPath(VolumeName(archiveName, volume)));
    if (!volumeFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(4);
        return false;
    }
    archive = volumeFile.get();
    return true;
}

// ---- Restore ----

bool TBackupFile::Restore(const std::string& archiveName, const std::string& targetFolder)
{
    std::string folder = targetFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    error = 0;
    filesDone = 0;
    continueFlag = true;
    if (archiveName == StreamName) {
        if (!sourceStream)
            return false;
        archive = sourceStream;
    } else {
        if (!QFileInfo::exists(qPath(archiveName)))
            return false;
        volumeFile = std::make_unique<QFile>(qPath(archiveName));
        if (volumeFile->open(QIODevice::ReadOnly))
            archive = volumeFile.get();
    }
    busy = true;
    volume = 1;
    bytesProcessed = 0;
    restoringName.clear();

    bool ended = false;
    if (!archive)
        fail(3);
    else
        ended = restoreArchive(archiveName, folder);

    target.reset();
    volumeFile.reset();
    archive = nullptr;
    bool done = ended && error == 0 && continueFlag;
    fireProgress(std::string(), 100);
    busy = false;
    if (error != 0)
        MessageError(error);
    return done;
}

bool TBackupFile::RestoreFromStream(QIODevice* stream, const std::string& targetFolder)
{
    if (!stream)
        return false;
    sourceStream = stream;
    bool done = Restore(StreamName, targetFolder);
    sourceStream = nullptr;
    return done;
}

bool TBackupFile::readTitle(std::string& title)
{
    int32_t length = 0, total = 0, count = 0;
    if (!readInt(*archive, length) || length < 0 || length > MaxTitleLength)
        return false;
    title.assign(size_t(length), '\0');
    if (!readBytes(*archive, title.data(), length) || !readInt(*archive, total) || !readInt(*archive, count))
        return false;
    totalBytes = static_cast<uint32_t>(total);
    fileCount = count;
    return true;
}

bool TBackupFile::restoreArchive(const std::string& archiveName, const std::string& folder)
{
    std::string title;
    if (!readTitle(title)) {
        fail(3);
        return false;
    }
    while (continueFlag) {
        int32_t length = 0;
        if (!readInt(*archive, length)) {
            fail(3);
            return false;
        }
        if (length == 0)
            return true;
        if (length < 0)
            continue;
        if (length > MaxNameLength) {
            fail(5);
            return false;
        }
        std::string name(size_t(length), '\0');
        if (!readBytes(*archive, name.data(), length)) {
            fail(3);
            return false;
        }
        if (name.find('\0') != std::string::npos) {
            fail(5); // no file name holds a zero byte
            return false;
        }
        bool handled = name.compare(0, 9, VolumeChangeName) == 0 ? changeVolume(name, archiveName)
                                                                 : restoreEntry(name, folder);
        if (!handled)
            return false;
    }
    return false;
}

bool TBackupFile::restoreEntry(const std::string& name, const std::string& folder)
{
    int32_t date = 0;
    if (!readInt(*archive, date)) {
        fail(3);
        return false;
    }
    restoringName.clear();
    currentFile = name;

    std::string targetName = name;
    if (!folder.empty()) {
        if (RestoreFullPath) {
            // Below the folder: the archived path without its root ("/" or a drive's "X:\").
            size_t skip = name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/') ? 3 : 0;
            std::string relative = name.substr(skip);
            std::replace(relative.begin(), relative.end(), '\\', '/');
            relative.erase(0, relative.find_first_not_of('/'));
            targetName = folder + relative;
        } else {
            size_t separator = name.find_last_of("/\\");
            targetName = folder + (separator == std::string::npos ? name : name.substr(separator + 1));
        }
    }
    QFileInfo existing(qPath(targetName));
    bool exists = existing.exists();
    bool older = exists && FileDosDate(targetName) < date;
    bool doRestore = restoreDecision(RestoreMode, exists, older);
    if (name == FileListName)
        doRestore = false;
    else if (OnRestoreFile)
        OnRestoreFile(*this, targetName, date, doRestore);

    if (doRestore && !isSafeTarget(targetName, folder)) {
        fail(1);
        return false;
    }
    if (doRestore) {
        QString parent = QFileInfo(qPath(targetName)).absolutePath();
        QDir().mkpath(parent);
        doRestore = QFileInfo(parent).isDir();
    }
    if (!doRestore)
        return DeCompress(*archive, nullptr, false);

    if (!writeSegmentTo(targetName, false))
        return false;
    ++filesDone;
    finishTarget(targetName, date);
    restoringName = targetName;
    restoringDate = date;
    return true;
}

bool TBackupFile::changeVolume(const std::string& name, const std::string& archiveName)
{
    bool wellFormed = name.size() == 12
        && std::all_of(name.begin() + 9, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Volumes follow each other in order, so that a damaged archive cannot send the reader round.
    int number = wellFormed ? std::stoi(name.substr(9)) : -1;
    if (number != volume + 1 || number > MaxVolume) {
        fail(5);
        return false;
    }
    if (!volumeFile) {
        fail(3); // a stream has no further volumes
        return false;
    }
    volumeFile->close();
    archive = nullptr;
    volume = number;
    std::string next = VolumeName(archiveName, number);
    do {
        if (!askForDisk(number)) {
            continueFlag = false;
            return false;
        }
    } while (!QFileInfo::exists(qPath(next)));
    volumeFile->setFileName(qPath(next));
    if (!volumeFile->open(QIODevice::ReadOnly)) {
        fail(3);
        return false;
    }
    archive = volumeFile.get();
    if (restoringName.empty())
        return DeCompress(*archive, nullptr, false);
    if (!writeSegmentTo(restoringName, true))
        return false;
    finishTarget(restoringName, restoringDate);
    return true;
}

bool TBackupFile::writeSegmentTo(const std::string& name, bool append)
{
    target = std::make_unique<QFile>(qPath(name));
    auto mode
        = QIODevice::WriteOnly | QIODevice::Unbuffered | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!target->open(mode)) {
        target.reset();
        fail(1);
        return false;
    }
    if (!DeCompress(*archive, target.get(), true)) {
        target.reset();
        return false;
    }
    return true;
}

void TBackupFile::finishTarget(std::string name, int32_t date)
{
    if (OnFileRestored)
        OnFileRestored(*this, name, *target);
    int64_t seconds = FromDosDateTime(date);
    if (seconds >= 0)
        target->setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime);
    target->close();
    target.reset();
}

bool TBackupFile::DeCompress(QIODevice& from, QIODevice* to, bool write)
{
    // Codes of a failed segment: while restoring a file it is the file that failed (inflating
    // aside); while passing over, the archive is damaged.
    auto failed = [&](int whenPassing, int whenWriting) {
        fail(write ? whenWriting : whenPassing);
        return false;
    };
    char magic[4];
    if (!readBytes(from, magic, 4))
        return failed(3, 1);
    if (std::strncmp(magic, SegmentMagic, 4) != 0)
        return failed(5, 1);
    const bool toFile = qobject_cast<QFile*>(to) != nullptr;
    int32_t length = 1;
    while (length != 0 && continueFlag) {
        if (!readInt(from, length))
            return failed(3, 1);
        if (length == 0)
            break;
        if (length < -ChunkSize || length > ChunkSize)
            return failed(5, 1);
        const int size = std::abs(length);
        if (!write || !to) {
            if (!skipBytes(from, size))
                return failed(3, 1);
            processPendingEvents();
            continue;
        }
        if (!readBytes(from, codec->in, size))
            return failed(3, 1);
        const unsigned char* data = codec->in;
        int produced = size;
        if (length > 0) {
            produced = codec->inflateBlock(size);
            if (produced < 0)
                return failed(6, 6);
            data = codec->out;
        }
        if (!writeBytes(*to, data, produced))
            return failed(1, 1);
        processPendingEvents();
        if (toFile) {
            bytesProcessed += produced;
            fireProgress(currentFile, int(percentOf(bytesProcessed, totalBytes)));
        }
    }
    return continueFlag;
}

std::string TBackupFile::GetArchiveTitle(const std::string& archiveName, std::vector<std::string>* fileList)
{
    totalBytes = 0;
    fileCount = 0;
    filesDone = 0;
    error = 0;
    std::unique_ptr<QFile> file;
    if (archiveName == StreamName) {
        archive = sourceStream;
    } else {
        if (!QFileInfo::exists(qPath(archiveName)))
            return std::string();
        file = std::make_unique<QFile>(qPath(archiveName));
        if (!file->open(QIODevice::ReadOnly)) {
            error = 3;
            MessageError(3);
            return std::string();
        }
        archive = file.get();
    }
    if (!archive)
        return std::string();

    std::string title, result;
    bool readable = readTitle(title);
    if (readable)
        result = title;
    int32_t length = 0;
    if (readable && fileList)
        readable = readInt(*archive, length) && length <= MaxNameLength;
    if (readable && fileList && length > 0) {
        std::string name(size_t(length), '\0');
        int32_t date = 0;
        readable = readBytes(*archive, name.data(), length);
        if (readable && name == FileListName) {
            QBuffer text;
            text.open(QIODevice::WriteOnly);
            continueFlag = true;
            readable = readInt(*archive, date) && DeCompress(*archive, &text, true);
            if (readable) {
                fileList->clear();
                for (const QByteArray& line : text.data().split('\n'))
                    fileList->push_back(
                        line.endsWith('\r') ? line.chopped(1).toStdString() : line.toStdString());
                if (!fileList->empty() && fileList->back().empty())
                    fileList->pop_back();
            }
        }
    }
    archive = nullptr;
    if (!readable) {
        error = 5;
        MessageError(5);
    }
    return result;
}

std::string TBackupFile::GetArchiveTitleFromStream(QIODevice* stream, std::vector<std::string>* fileList)
{
    if (!stream)
        return std::string();
    sourceStream = stream;
    std::string title = GetArchiveTitle(StreamName, fileList);
    sourceStream = nullptr;
    return title;
}
