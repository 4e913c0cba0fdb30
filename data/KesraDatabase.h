#pragma once

#include "data/dbDatabase.h"

#include <string>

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

    // Opens the database `name` (file `name`.kes in the data folder unless fileName is given).
    // False when the data folder lies on a network or optical file system or the file cannot be
    // opened. When another running copy holds the data folder, the open succeeds without touching
    // the file and userCount() is 2.
    bool open(const char* name, const char* fileName = nullptr);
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

private:
    std::string fileName;
    int lockFd = -1;
    int users = 0;
};

// The program's one database.
extern KesraDatabase mainDatabase;

// File systems on which the data folder is refused: network and optical ones, told by the statfs
// f_type and, for FUSE, by the type the mount table names (for example "fuse.sshfs").
bool isRefusedFileSystem(long fileSystemType, const std::string& mountType = {});
// The type that a mount table (the text of /proc/self/mountinfo) gives the mount of the device
// major:minor, for example "fuse.sshfs" or "fuseblk"; empty when no mount has that device.
std::string mountedFileSystemType(const std::string& mountTable, unsigned major, unsigned minor);
