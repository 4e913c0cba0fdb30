#include "backup/BackupArchive.h"

#include "backup/BackupArchiveFormat.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace fs = std::filesystem;
using namespace archiveDetail;

namespace {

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

} // namespace

bool TBackupFile::Restore(const std::string& archiveName, const std::string& targetFolder)
{
    std::string folder = targetFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    error = 0;
    systemError = 0;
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
    QFile* file = qobject_cast<QFile*>(to);
    const bool toFile = file != nullptr;
    // The unpacked bytes set out for the disk every few megabytes while the rest is unpacked, so
    // that a flush of the whole file at the end (a restore's) has little left to wait for.
    constexpr qint64 writebackStep = 8 << 20;
    qint64 setOut = toFile ? file->pos() : 0;
    int64_t decoded = 0;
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
        decoded += produced;
        if (decodeLimit >= 0 && decoded > decodeLimit)
            return failed(5, 5);
        if (!writeBytes(*to, data, produced))
            return failed(1, 1);
        processPendingEvents();
        if (toFile) {
            bytesProcessed += produced;
            if (const qint64 at = file->pos(); at - setOut >= writebackStep) {
                sync_file_range(file->handle(), setOut, at - setOut, SYNC_FILE_RANGE_WRITE);
                setOut = at;
            }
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
    systemError = 0;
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
            // A list is a line per file: a larger one is a damaged or hostile archive, and would
            // only fill the memory.
            decodeLimit = MaxFileListSize;
            readable = readInt(*archive, date) && DeCompress(*archive, &text, true);
            decodeLimit = -1;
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
