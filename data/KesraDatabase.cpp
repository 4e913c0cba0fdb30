#include "data/KesraDatabase.h"

#include "data/Records.h"

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

KesraDatabase mainDatabase;

bool isRefusedFileSystem(long type)
{
    switch (static_cast<unsigned long>(type)) {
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

KesraDatabase::~KesraDatabase() { close(); }

bool KesraDatabase::open(const char* name, const char* file)
{
    registerRecordTypes();
    if (isOpen())
        return true;
    // Dates follow the user's locale; numbers are always written with "." whatever it says.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    if (rootPath.empty()) {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd)
            return false;
        std::string folder = cwd;
        free(cwd);
        struct statfs facts {};
        if (statfs(folder.c_str(), &facts) != 0 || isRefusedFileSystem(facts.f_type))
            return false;
        rootPath = folder;
    }
    dbName = name;
    fileName = file ? file : dbName + ".kes";

    // One running copy per data folder: the lock lives as long as this process holds the database.
    std::string lockName = rootPath + "/" + dbName + ".lock";
    lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return false;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        lockFd = -1;
        if (errno != EWOULDBLOCK)
            return false;
        users = 2;
        return true;
    }
    users = 1;
    if (!openFile(databaseFile())) {
        close();
        return false;
    }
    touchFile();
    return true;
}

void KesraDatabase::close()
{
    dbDatabase::close();
    if (lockFd >= 0) {
        ::close(lockFd);
        lockFd = -1;
    }
    users = 0;
}

int KesraDatabase::touchFile()
{
    if (fileName.empty())
        return 0;
    return utimensat(AT_FDCWD, databaseFile().c_str(), nullptr, 0) == 0 ? 1 : 0;
}
