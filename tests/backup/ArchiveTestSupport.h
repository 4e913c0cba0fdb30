#pragma once

#include "backup/BackupArchive.h"
#include "data/Dates.h"
#include "support/FileContents.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Builds archive bytes field by field, for archives no writer would make.
class ArchiveBytes {
public:
    ArchiveBytes& int32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(uint32_t(value) >> (8 * i)));
        return *this;
    }
    ArchiveBytes& text(const QByteArray& value)
    {
        int32(int32_t(value.size()));
        bytes.append(value);
        return *this;
    }
    ArchiveBytes& raw(const QByteArray& value)
    {
        bytes.append(value);
        return *this;
    }
    ArchiveBytes& header(int32_t total = 0, int32_t count = 1)
    {
        return text("Backup Kesra").int32(total).int32(count);
    }
    // An entry holding `data` as one raw block.
    ArchiveBytes& storedEntry(const QByteArray& name, const QByteArray& data, int32_t date = 0x5C6E792D)
    {
        text(name).int32(date).raw(QByteArray("EC2", 4));
        if (!data.isEmpty())
            int32(-int32_t(data.size())).raw(data);
        return int32(0);
    }
    ArchiveBytes& end() { return int32(0); }

    QByteArray bytes;
};

inline time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    return time_t(makeDbDateTime(year, month, day, hour, minute, second).stamp);
}

// A local time as the file's last-write time.
inline void setFileTime(const QString& path, int year, int month, int day, int hour, int minute, int second)
{
    timespec times[2] = { { 0, UTIME_OMIT }, { localTime(year, month, day, hour, minute, second), 0 } };
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

inline time_t fileTime(const QString& path)
{
    struct stat facts { };
    stat(QFile::encodeName(path).constData(), &facts);
    return facts.st_mtim.tv_sec;
}

// Data that deflate cannot shrink.
inline QByteArray noise(int size, uint32_t seed = 12345)
{
    QByteArray data(size, '\0');
    for (char& c : data) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return data;
}

// Records what the archive reports, and answers its questions.
struct ArchiveEvents {
    std::vector<int> errors;
    std::vector<int> disksAsked;
    bool answerDisk = true;

    void attach(TBackupFile& archive)
    {
        archive.OnError = [this](TBackupFile&, int code, const std::string&) { errors.push_back(code); };
        archive.OnNeedDisk = [this](TBackupFile&, uint16_t disk, bool& go) {
            disksAsked.push_back(disk);
            go = answerDisk;
        };
    }
};
