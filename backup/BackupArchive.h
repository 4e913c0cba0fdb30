#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFile;
class QIODevice;

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

// One file to archive: the name stored in the archive and the file its date and bytes are read
// from; when `device` is given (open for reading, at its start), the bytes come from it instead.
struct TArchiveEntry {
    std::string name;
    std::string source;
    QIODevice* device = nullptr;
};

// Packs files into a backup archive, split into volumes when a size limit is set, and unpacks it.
// Every 16384-byte chunk of a file is an independent zlib stream, or stored raw when deflating does
// not shrink it below 16384 bytes; so a reader can pass over a file without inflating it.
//
// Archive layout (integers are 32-bit signed little-endian; a string is its length and its bytes):
//   header: title string, total bytes, file count
//   entries: name string, DOS date-time, segments ("EC2\0", blocks of length n and data, 0);
//            "NEXT:DISK" + three digits names the next volume, which continues with a segment
//   end mark: a name length of 0
class TBackupFile {
public:
    // Sender, file name (empty at the start and the end), percent 0-100, continue.
    using TProgressEvent = std::function<void(TBackupFile&, const std::string&, int, bool&)>;
    // Sender, number of the volume needed, continue.
    using TNeedDiskEvent = std::function<void(TBackupFile&, uint16_t, bool&)>;
    // Sender, target file name, archived DOS date-time, restore it.
    using TRestoreFileEvent = std::function<void(TBackupFile&, std::string&, int32_t, bool&)>;
    // Sender, target file name, the written file before its date is set and it is closed.
    using TFileRestoredEvent = std::function<void(TBackupFile&, std::string&, QFile&)>;
    // Sender, error code, error text.
    using TBackupErrorEvent = std::function<void(TBackupFile&, int, const std::string&)>;

    static constexpr int ChunkSize = 16384;
    // Room left below MaxSize for one stored block, the segment end and a volume-change entry.
    static constexpr int VolumeReserve = ChunkSize + 100;
    static constexpr int MaxVolume = 999;
    // Reader bounds: longer texts are not written by any writer and mark a corrupt archive.
    static constexpr int MaxNameLength = 4096;
    static constexpr int MaxTitleLength = 65536;
    static constexpr int MaxFileListSize = 4 << 20;
    static constexpr const char* StreamName = ":STREAM";
    static constexpr const char* FileListName = "FILE:LIST";

    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    std::string Version() const { return "5.10"; }
    std::string BackupTitle;
    TBackupMode BackupMode() const { return backupMode; }
    // Choosing incremental backups also clears archive marks after the backup.
    void setBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    // Volume size limit in bytes; 0 writes one archive file without a limit.
    int32_t MaxSize = 0;
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;

    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;

    // Archives the files matching the masks ("folder/pattern", with " /s" for subfolders too).
    // True only when the archive was completed with its end mark. Each volume is written to a
    // temporary file beside it, flushed to disk and renamed over a file of its name only when it
    // is complete; a volume that fails is removed and the file of its name kept.
    bool Backup(const std::vector<std::string>& files, const std::string& archiveName);
    // Archives the given files, each under its own entry name.
    bool BackupEntries(const std::vector<TArchiveEntry>& entries, const std::string& archiveName);
    bool BackupToStream(const std::vector<std::string>& files, QIODevice* stream);
    // Unpacks the archive into the target folder (each file under its bare file name), or to the
    // archived full paths when the folder is empty. True when read to its end mark without error.
    bool Restore(const std::string& archiveName, const std::string& targetFolder);
    bool RestoreFromStream(QIODevice* stream, const std::string& targetFolder);
    // The archive's title; fills fileList from a file list entry when the archive begins with one.
    // A file list longer than MaxFileListSize is an unreadable archive (error 5).
    std::string GetArchiveTitle(const std::string& archiveName, std::vector<std::string>* fileList = nullptr);
    std::string GetArchiveTitleFromStream(QIODevice* stream, std::vector<std::string>* fileList = nullptr);
    // Reads one segment: writes its bytes to target when write is set, else passes over it.
    bool DeCompress(QIODevice& archive, QIODevice* target, bool write);

    int CompressionRate() const;
    void MessageError(int code);
    bool Busy() const { return busy; }
    void Stop() { continueFlag = false; }

    int ErrorCode() const { return error; }
    // The system's error number (errno) of the file operation behind the error code, when one
    // failed: for example no room on the disk, or a folder that cannot be written; 0 otherwise.
    int SystemError() const { return systemError; }
    // From the header read by the last restore or title read, or summed by the last backup.
    int64_t TotalBytes() const { return totalBytes; }
    int FileCount() const { return fileCount; }
    int FilesDone() const { return filesDone; }

    static const char* ErrorText(int code);
    // The name of volume `volume` (2 and up): the archive name with its extension replaced.
    static std::string VolumeName(const std::string& archiveName, int volume);
    // A file's last-write time as a local DOS date-time (date high, time low); -1 when unknown.
    static int32_t FileDosDate(const std::string& path);
    static int32_t ToDosDateTime(int64_t unixSeconds);
    // Seconds since 1970 of a local DOS date-time; -1 when it is not a valid date.
    static int64_t FromDosDateTime(int32_t dosDateTime);

private:
    struct Codec;

    void AddFiles(const std::string& mask, std::vector<std::string>& names, const std::string& archivePath);
    bool CompressSegment(QIODevice& source, const std::string& archiveName);
    // Creates the volume `path` as a new temporary file beside it.
    bool openVolume(const std::string& path);
    // Flushes the volume to disk and renames it to its name; false, with it removed, on failure.
    bool finishVolume();
    // Closes the volume being written and removes its temporary file.
    void dropVolume();
    bool writeArchive(const std::vector<TArchiveEntry>& entries, const std::string& archiveName);
    bool restoreArchive(const std::string& archiveName, const std::string& targetFolder);
    bool restoreEntry(const std::string& name, const std::string& folder);
    bool changeVolume(const std::string& name, const std::string& archiveName);
    bool readTitle(std::string& title);
    void progress(const std::string& name);
    void fireProgress(const std::string& name, int percent);
    bool askForDisk(int volume);
    void fail(int code);
    // Opens `name` (appending to it for a continued file) and writes the next segment into it,
    // leaving it open for finishTarget; false, with the target dropped, when that fails.
    bool writeSegmentTo(const std::string& name, bool append);
    void finishTarget(std::string name, int32_t date);

    TBackupMode backupMode = bmAll;
    std::unique_ptr<Codec> codec;
    QIODevice* archive = nullptr; // the open archive volume or the given stream
    std::unique_ptr<QFile> volumeFile;
    // The name of the volume being written and the temporary file it is written to.
    std::string volumePath;
    std::string volumeTemporary;
    // Blocks written to the current volume: a volume must hold one before the next is asked for.
    int volumeBlocks = 0;
    // The most bytes DeCompress writes to its target; -1 for no limit.
    int64_t decodeLimit = -1;
    std::unique_ptr<QFile> target;
    QIODevice* sourceStream = nullptr;
    QIODevice* targetStream = nullptr;
    int volume = 1;
    int fileCount = 0;
    int filesDone = 0;
    int64_t totalBytes = 0;
    int64_t bytesProcessed = 0;
    int64_t bytesWritten = 0;
    std::string currentFile;
    // The target of the last file entry while it is being restored, for its continuation.
    std::string restoringName;
    int32_t restoringDate = 0;
    bool busy = false;
    bool continueFlag = true;
    int error = 0;
    int systemError = 0;
};
