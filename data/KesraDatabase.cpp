#include "data/KesraDatabase.h"

#include "data/DatabaseCheck.h"
#include "data/Dates.h"
#include "data/Records.h"

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

KesraDatabase mainDatabase;

std::string mountedFileSystemType(const std::string& mountTable, unsigned major, unsigned minor)
{
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        // id, parent, major:minor, root, mount point, options, optional fields, "-", type, source,
        // options; a space inside a path is written as \040, so " - " only ends the optional fields.
        std::istringstream fields(line);
        std::string id, parent, lineDevice;
        const size_t separator = line.find(" - ");
        if (!(fields >> id >> parent >> lineDevice) || lineDevice != device || separator == std::string::npos)
            continue;
        std::string type;
        std::istringstream(line.substr(separator + 3)) >> type;
        return type;
    }
    return {};
}

bool isRefusedFileSystem(long type, const std::string& mountType)
{
    // FUSE file systems that reach other machines, by the name the mount table gives them.
    static const std::set<std::string> networkFuse = { "fuse.sshfs", "fuse.gvfsd-fuse", "fuse.kio-fuse",
        "fuse.smbnetfs", "fuse.curlftpfs", "fuse.rclone", "fuse.s3fs" };
    switch (static_cast<unsigned long>(type)) {
    case FUSE_SUPER_MAGIC:
        return networkFuse.count(mountType) > 0;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case ISOFS_SUPER_MAGIC:
    case 0x15013346: // UDF
        return true;
    default:
        return false;
    }
}

namespace {

bool isRefusedDataFolder(const std::string& folder)
{
    struct statfs facts { };
    struct stat status { };
    if (statfs(folder.c_str(), &facts) != 0 || stat(folder.c_str(), &status) != 0)
        return true;
    std::string mountType;
    if (facts.f_type == FUSE_SUPER_MAGIC) {
        std::ifstream table("/proc/self/mountinfo");
        std::stringstream text;
        text << table.rdbuf();
        mountType = mountedFileSystemType(text.str(), major(status.st_dev), minor(status.st_dev));
    }
    return isRefusedFileSystem(facts.f_type, mountType);
}

} // namespace

KesraDatabase::~KesraDatabase()
{
    close();
}

bool KesraDatabase::open(const char* name, const char* file)
{
    switch (hold(name, file)) {
    case Hold::Held:
        return openHeldFile();
    case Hold::InUse:
        return true;
    default:
        return false;
    }
}

KesraDatabase::Hold KesraDatabase::hold(const char* name, const char* file)
{
    registerRecordTypes();
    if (isOpen())
        return users > 1 ? Hold::InUse : Hold::Held;
    // Dates follow the user's locale; numbers are always written with "." whatever it says.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    if (rootPath.empty()) {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd)
            return Hold::RefusedFolder;
        std::string folder = cwd;
        free(cwd);
        if (isRefusedDataFolder(folder))
            return Hold::RefusedFolder;
        rootPath = folder;
    }
    dbName = name;
    fileName = file ? file : dbName + ".kes";

    // One running copy per data folder: the lock lives as long as this process holds the database.
    // The files it creates hold customers' details: owner read and write only.
    lockFd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        lockErrno = errno;
        return Hold::NoLock;
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        lockErrno = errno;
        ::close(lockFd);
        lockFd = -1;
        if (lockErrno != EWOULDBLOCK)
            return Hold::NoLock;
        users = 2;
        return Hold::InUse;
    }
    users = 1;
    return Hold::Held;
}

bool KesraDatabase::openHeldFile()
{
    if (users != 1)
        return false;
    if (dbDatabase::isOpen())
        return true;
    checked = damaged = false;
    // SQLite gives the -wal and -shm files the database file's mode.
    if (int fd = ::open(databaseFile().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    if (!openFile(databaseFile())) {
        close();
        return false;
    }
    touchFile();
    return true;
}

void KesraDatabase::close()
{
    finishCheck(true);
    dbDatabase::close();
    // Only now that the program's connection is closed: closing the file drops the process's locks.
    sqlite3_close(checkConnection.exchange(nullptr));
    if (lockFd >= 0) {
        ::close(lockFd);
        lockFd = -1;
    }
    users = 0;
}

void KesraDatabase::startCheck(std::function<void()> ended)
{
    // One check for each opening: its connection stays open until the database closes.
    if (!handle() || checker.joinable() || checkConnection)
        return;
    // The check reads the file alone: every committed page is moved into it and the log emptied
    // first. Once all of a log is in the file, the next write starts the log again from its
    // beginning, over frames that a reader of the log would still take for the pages they held;
    // an empty log only grows until the next checkpoint, and none runs until the check has ended.
    const int checkpoint = inTransaction()
        ? SQLITE_LOCKED
        : sqlite3_wal_checkpoint_v2(handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_stmt* setting = nullptr;
    if (sqlite3_prepare_v2(handle(), "PRAGMA wal_autocheckpoint", -1, &setting, nullptr) == SQLITE_OK
        && sqlite3_step(setting) == SQLITE_ROW)
        pausedCheckpoints = sqlite3_column_int(setting, 0);
    sqlite3_finalize(setting);
    sqlite3_wal_autocheckpoint(handle(), 0);
    // A log that cannot be moved into the file is damaged (its pages do not fit the file) or the
    // file cannot take it now: the check tells the one and leaves the other for another day.
    const int primary = checkpoint & 0xFF;
    checkHealth = int(primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? DatabaseHealth::Damaged
                                                                            : DatabaseHealth::NotChecked);
    stopChecking = false;
    checker = std::thread([this, file = databaseFile(), ended = std::move(ended), checkpoint] {
        sqlite3* db = checkpoint == SQLITE_OK ? openFileWithLog(file) : nullptr;
        checkConnection = db;
        if (db && !stopChecking) {
            // finishCheck interrupts the statement that runs; the handler stops the ones after it.
            sqlite3_progress_handler(
                db, 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
                &stopChecking);
            checkHealth = int(checkDatabase(db));
        }
        if (ended)
            ended();
    });
}

std::optional<bool> KesraDatabase::finishCheck(bool interrupt)
{
    if (!checker.joinable())
        return std::nullopt;
    stopChecking = interrupt;
    if (interrupt) {
        if (sqlite3* db = checkConnection.load())
            sqlite3_interrupt(db);
    }
    checker.join();
    if (handle())
        sqlite3_wal_autocheckpoint(handle(), pausedCheckpoints);
    const auto health = DatabaseHealth(checkHealth.load());
    if (health == DatabaseHealth::NotChecked)
        return std::nullopt;
    recordCheck(health == DatabaseHealth::Sound);
    return health == DatabaseHealth::Sound;
}

void KesraDatabase::recordCheck(bool sound)
{
    checked = true;
    damaged = !sound;
    if (!sound || lockFd < 0)
        return;
    const QByteArray day = ymdText(dbDateTime::current()).toUtf8();
    // A day that is not kept only makes the next start check again.
    [[maybe_unused]] const bool kept
        = ftruncate(lockFd, 0) == 0 && pwrite(lockFd, day.constData(), size_t(day.size()), 0) == day.size();
}

bool KesraDatabase::checkedToday() const
{
    char day[32] = {};
    const ssize_t got = lockFd >= 0 ? pread(lockFd, day, sizeof day - 1, 0) : -1;
    return got > 0 && ymdText(dbDateTime::current()).toUtf8() == QByteArray(day, int(got));
}

int KesraDatabase::touchFile()
{
    if (fileName.empty())
        return 0;
    return utimensat(AT_FDCWD, databaseFile().c_str(), nullptr, 0) == 0 ? 1 : 0;
}
