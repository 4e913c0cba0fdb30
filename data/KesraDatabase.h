#pragma once

#include "data/dbDatabase.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// The program's database: a database file in the data folder, which is the working directory at
// the first open, held by one running copy of the program at a time.
class KesraDatabase : public dbDatabase {
public:
    KesraDatabase() = default;
    ~KesraDatabase() override;

    // The data folder, fixed by the first open and never changed after.
    std::string rootPath;
    // The name given to the last open.
    std::string dbName;

    // Opens the database `name` (file `name`.kes in the data folder unless fileName is given):
    // hold() and then openHeldFile(). False when the data folder lies on a network or optical file
    // system, its lock cannot be made or the file cannot be opened. When another running copy holds
    // the data folder, the open succeeds without touching the file and userCount() is 2.
    bool open(const char* name, const char* fileName = nullptr);

    enum class Hold {
        Held, // this process holds the data folder; the file is not opened yet
        InUse, // another running copy holds it: userCount() is 2
        RefusedFolder, // a data folder on a network or optical file system
        NoLock, // the lock file cannot be made; lockError() says why
    };
    // The steps of open before the file: fixes the data folder (first time only), the name and the
    // file name, and takes the data folder's lock, so that the files can be looked at before
    // anything is written to them.
    Hold hold(const char* name, const char* fileName = nullptr);
    // Opens (creating when missing) the file of a held data folder; false when it cannot be opened.
    bool openHeldFile();
    // The system's error number of the last lock file that could not be made.
    int lockError() const { return lockErrno; }
    void close();
    // Sets the database file's last-write time to now; nonzero on success.
    int touchFile();
    // The number of running copies that hold this database: 1, or 2 when another copy has it.
    int userCount() const { return users; }
    bool isOpen() const { return dbDatabase::isOpen() || users > 1; }

    // The file name of the database under its data folder.
    std::string databaseFile() const { return rootPath + "/" + fileName; }
    // The file whose lock marks the data folder as held by a running copy.
    std::string lockFile() const { return rootPath + "/" + dbName + ".lock"; }

    // A check of the open database (checkDatabase) on a thread of its own, so that nothing waits
    // for it. It moves the log into the file first (called with no transaction open; a log that
    // cannot be moved for damage counts as a damaged database) and reads the database as it stands
    // then, through a connection of its own that takes no lock; until it has ended, nothing moves
    // the log into the file again (which would change what it reads), so whatever is committed
    // meanwhile does not touch what it reads. `ended` is called on the checking thread; the
    // program then calls finishCheck on its own thread. One check runs at most for each opening
    // of the database.
    void startCheck(std::function<void()> ended);
    // Ends the check, at once when `interrupt`, else when it is done, and lets the log be moved
    // into the file again. Whether the database was found sound; nothing when no check ran to its
    // end since the last call. Its outcome is recorded as by recordCheck.
    std::optional<bool> finishCheck(bool interrupt);
    // Records the outcome of a check: a sound database counts as checked today (the day kept in
    // the lock file), a damaged one as found damaged for as long as it stays open.
    void recordCheck(bool sound);
    // Whether the last check that found the database sound ran today, by the program's clock.
    bool checkedToday() const;
    // Whether a check since the database was opened found it sound or damaged.
    bool checkedSinceOpen() const { return checked; }
    bool foundDamaged() const { return damaged; }

private:
    std::string fileName;
    int lockFd = -1;
    int lockErrno = 0;
    int users = 0;
    bool checked = false;
    bool damaged = false;
    // The running or ended check and its connection, which stays open until the database closes:
    // closing it would drop the locks the process holds on the file.
    std::thread checker;
    std::atomic<sqlite3*> checkConnection { nullptr };
    std::atomic<int> checkHealth { 0 };
    std::atomic<bool> stopChecking { false };
    int pausedCheckpoints = 1000;
};

// The program's one database.
extern KesraDatabase mainDatabase;

// File systems on which the data folder is refused: network and optical ones, told by the statfs
// f_type and, for FUSE, by the type the mount table names (for example "fuse.sshfs").
bool isRefusedFileSystem(long fileSystemType, const std::string& mountType = {});
// The type that a mount table (the text of /proc/self/mountinfo) gives the mount of the device
// major:minor, for example "fuse.sshfs" or "fuseblk"; empty when no mount has that device.
std::string mountedFileSystemType(const std::string& mountTable, unsigned major, unsigned minor);
