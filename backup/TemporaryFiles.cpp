#include "backup/TemporaryFiles.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const temporaryPrefix = ".orvalis-tmp-";

// Whether a running program holds the lock of the file: one writing it has it open.
bool isInUse(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace

int createTemporaryFileFor(const std::string& target, std::string& path)
{
    fs::path name(target);
    const std::string pattern
        = (name.parent_path() / (temporaryPrefix + name.filename().string() + ".XXXXXX")).string();
    // A cleaner of another running program may take a new file for a leftover in the moment
    // before it is locked: then the name no longer leads to it, and another is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        path = pattern;
        // mkstemp creates the file with mode 0600 whatever the umask.
        const int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            break;
        struct stat opened { };
        struct stat named { };
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    path.clear();
    return -1;
}

bool syncFile(int fd)
{
    return fd >= 0 && fsync(fd) == 0;
}

bool syncFolderOf(const std::string& path)
{
    std::string folder = fs::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool replaceFile(const std::string& temporary, const std::string& target)
{
    return std::rename(temporary.c_str(), target.c_str()) == 0 && syncFolderOf(target);
}

bool isLeftoverTemporaryName(const std::string& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^%1.+\\.[A-Za-z0-9]{6}(-wal|-shm|-journal)?$")
                                                .arg(QRegularExpression::escape(temporaryPrefix)));
    return pattern.match(QString::fromStdString(fileName)).hasMatch();
}

void removeLeftoverTemporaryFiles(const std::string& folder)
{
    static const QRegularExpression sideFile(QStringLiteral("-(wal|shm|journal)$"));
    std::error_code listing;
    for (fs::directory_iterator it(folder, listing), end; !listing && it != end; it.increment(listing)) {
        std::error_code ec;
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec) || !isLeftoverTemporaryName(name))
            continue;
        // A side file goes with its temporary file, which its writer holds while it is in use.
        const std::string owner = QString::fromStdString(it->path().string()).remove(sideFile).toStdString();
        if (!isInUse(owner))
            fs::remove(it->path(), ec);
    }
}
