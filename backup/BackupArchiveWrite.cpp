#include "backup/BackupArchive.h"

#include "backup/BackupArchiveFormat.h"
#include "backup/TemporaryFiles.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace archiveDetail;

namespace {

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

} // namespace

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
    systemError = 0;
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
    systemError = 0;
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
        qint64 size = 0;
        if (entry.device) {
            size = entry.device->size();
        } else {
            QFile file(qPath(entry.source));
            if (!file.exists())
                continue;
            if (!file.open(QIODevice::ReadOnly)) {
                fail(1);
                break;
            }
            size = file.size();
        }
        headerTotal += static_cast<uint32_t>(size);
        totalBytes += size;
        if (SaveFileID) {
            if (!files.empty())
                fileList += "\r\n";
            fileList
                += entry.name + "\t" + std::to_string(FileDosDate(entry.source)) + "=" + std::to_string(size);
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
        if (archiveName == StreamName)
            archive = targetStream;
        else if (openVolume(archiveName))
            archive = volumeFile.get();
        fileCount = int(files.size()) - (SaveFileID ? 1 : 0);
        if (!archive || !writeString(*archive, BackupTitle)
            || !writeInt(*archive, static_cast<int32_t>(headerTotal)) || !writeInt(*archive, fileCount))
            fail(4);
    }

    ChunkPipeline& chunks = codec->pipeline;
    for (size_t i = 0; i < files.size() && continueFlag; ++i) {
        const bool isFileList = SaveFileID && i == 0;
        currentFile = files[i].name;
        if (!writeString(*archive, files[i].name)) {
            fail(4);
            break;
        }
        QFile file;
        QIODevice* source = files[i].device;
        if (!source) {
            file.setFileName(qPath(files[i].source));
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                source = &file;
        }
        if (!source || !writeInt(*archive, FileDosDate(files[i].source))) {
            fail(1);
            break;
        }
        chunks.clear();
        do {
            if (!CompressSegment(*source, archiveName))
                break;
        } while ((chunks.hasPending() || !chunks.ended()) && continueFlag);
        if (continueFlag && !isFileList)
            ++filesDone;
    }
    chunks.clear();
    bool ended = false;
    if (archive && continueFlag) {
        if (writeInt(*archive, 0))
            ended = true;
        else
            fail(4);
    }
    archive = nullptr;
    if (volumeFile) {
        if (!ended)
            dropVolume();
        else if (!finishVolume())
            fail(4);
    }
    fileListFile.reset();
    fireProgress(std::string(), 100);
    busy = false;
    if (error != 0)
        MessageError(error);
    return ended && error == 0;
}

bool TBackupFile::openVolume(const std::string& path)
{
    volumeBlocks = 0;
    volumePath = path;
    int fd = createTemporaryFileFor(path, volumeTemporary);
    if (fd < 0)
        return false;
    volumeFile = std::make_unique<QFile>();
    if (!volumeFile->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        dropVolume();
        return false;
    }
    return true;
}

bool TBackupFile::finishVolume()
{
    errno = 0;
    // Renamed while still open: its lock keeps the next backup in the folder from taking it for
    // a leftover of a killed one.
    const bool finished
        = volumeFile->flush() && syncFile(volumeFile->handle()) && replaceFile(volumeTemporary, volumePath);
    volumeFile->close();
    volumeFile.reset();
    if (finished)
        volumeTemporary.clear();
    else
        dropVolume();
    return finished;
}

void TBackupFile::dropVolume()
{
    volumeFile.reset();
    if (!volumeTemporary.empty())
        std::remove(volumeTemporary.c_str());
    volumeTemporary.clear();
}

bool TBackupFile::CompressSegment(QIODevice& source, const std::string& archiveName)
{
    ChunkPipeline& chunks = codec->pipeline;
    if (!writeBytes(*archive, SegmentMagic, 4)) {
        fail(4);
        return false;
    }
    bytesWritten += 4;
    const int level = zlibLevel(CompressionLevel);
    auto readMore = [&] {
        if (chunks.ended() || chunks.fill(source, level))
            return true;
        fail(1);
        return false;
    };
    while (continueFlag) {
        if (MaxSize != 0 && archive->pos() >= int64_t(MaxSize) - VolumeReserve)
            break;
        if (!chunks.hasPending() && !readMore())
            return false;
        if (!chunks.hasPending())
            break;
        const ChunkPipeline::Chunk& chunk = chunks.front();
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
        ++volumeBlocks;
        chunks.pop();
        // The freed slot is filled at once, so that the workers never wait for this thread.
        if (!readMore())
            return false;
        progress(currentFile);
    }
    if (!writeInt(*archive, 0)) {
        fail(4);
        return false;
    }
    // Whether the file has bytes left is known only once they are asked for.
    if (continueFlag && !chunks.hasPending() && !readMore())
        return false;
    if ((!chunks.hasPending() && chunks.ended()) || !continueFlag)
        return true;

    // The file goes on in the next volume. A volume that took no block means a disk too full to
    // hold one: asking for more disks would only write more empty volumes.
    if (!volumeFile || volume >= MaxVolume || volumeBlocks == 0) {
        errno = volumeBlocks == 0 ? ENOSPC : 0;
        fail(4);
        return false;
    }
    ++volume;
    bool handedOver = writeString(*archive, VolumeChangeName + volumeDigits(volume));
    archive = nullptr;
    if (!handedOver || !finishVolume()) {
        fail(4);
        return false;
    }
    if (!askForDisk(volume)) {
        continueFlag = false;
        return false;
    }
    if (!openVolume(VolumeName(archiveName, volume))) {
        fail(4);
        return false;
    }
    archive = volumeFile.get();
    return true;
}
