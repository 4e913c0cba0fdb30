#include "backup/TemporaryFiles.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

int createTemporaryFileFor(const std::string& target, std::string& path)
{
    fs::path name(target);
    path = (name.parent_path() / ("." + name.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp creates the file with mode 0600 whatever the umask.
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        path.clear();
    return fd;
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

bool isLeftoverTemporaryName(const std::string& fileName, const std::string& dbName)
{
    const QString db = QRegularExpression::escape(QString::fromStdString(dbName));
    static const QString random = QStringLiteral("[A-Za-z0-9]{6}");
    const QRegularExpression pattern(
        QStringLiteral("^(\\..+\\.tmp-%1|\\.%2\\.backup-%1|\\.%2\\.kes\\.restore-%1)"
                       "(-wal|-shm|-journal)?$")
            .arg(random, db));
    return pattern.match(QString::fromStdString(fileName)).hasMatch();
}

void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& dbName)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec) && isLeftoverTemporaryName(it->path().filename().string(), dbName))
            fs::remove(it->path(), ec);
}
