#include "backup/BackupArchive.h"

#include "backup/BackupArchiveFormat.h"

#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/stat.h>

namespace archiveDetail {

std::string volumeDigits(int volume)
{
    char digits[12];
    std::snprintf(digits, sizeof digits, "%03d", volume % 1000);
    return digits;
}

QString qPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The read and write helpers clear errno first, so that after a failure it holds the system's
// reason, or 0 when there is none (the end of the data).
bool writeBytes(QIODevice& device, const void* data, qint64 size)
{
    errno = 0;
    return size == 0 || device.write(static_cast<const char*>(data), size) == size;
}

bool writeInt(QIODevice& device, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = { static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24) };
    return writeBytes(device, bytes, 4);
}

bool writeString(QIODevice& device, const std::string& text)
{
    return writeInt(device, static_cast<int32_t>(text.size()))
        && writeBytes(device, text.data(), qint64(text.size()));
}

bool readBytes(QIODevice& device, void* data, qint64 size)
{
    errno = 0;
    auto* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < size) {
        qint64 got = device.read(out + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

bool readInt(QIODevice& device, int32_t& value)
{
    unsigned char bytes[4];
    if (!readBytes(device, bytes, 4))
        return false;
    value = static_cast<int32_t>(
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

bool skipBytes(QIODevice& device, qint64 size)
{
    errno = 0;
    if (!device.isSequential()) {
        if (device.pos() + size > device.size())
            return false;
        return device.seek(device.pos() + size);
    }
    char buffer[4096];
    while (size > 0) {
        qint64 got = device.read(buffer, std::min<qint64>(size, sizeof buffer));
        if (got <= 0)
            return false;
        size -= got;
    }
    return true;
}

double percentOf(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 0;
    return std::nearbyint(double(part) * 100.0 / double(whole));
}

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace archiveDetail

using namespace archiveDetail;

TBackupFile::TBackupFile()
    : codec(std::make_unique<Codec>())
{
}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode)
{
    if (mode == bmIncremental && backupMode != bmIncremental)
        SetArchiveFlag = true;
    backupMode = mode;
}

const char* TBackupFile::ErrorText(int code)
{
    switch (code) {
    case 1:
        return "Cannot read file";
    case 2:
        return "Overwriting file failed";
    case 3:
        return "Cannot read archive";
    case 4:
        return "Cannot write to archive";
    case 5:
        return "Invalid archive type";
    case 6:
        return "Compression error";
    case 7:
        return "Cannot create temporary file to save the file IDs";
    default:
        return "";
    }
}

void TBackupFile::MessageError(int code)
{
    const std::string text = ErrorText(code);
    if (OnError) {
        OnError(*this, code, text);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(
            nullptr, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok);
}

void TBackupFile::fail(int code)
{
    if (error == 0) {
        error = code;
        systemError = errno;
    }
    continueFlag = false;
}

int TBackupFile::CompressionRate() const
{
    if (totalBytes <= 0)
        return 0;
    return 100 - int(percentOf(bytesWritten, totalBytes));
}

std::string TBackupFile::VolumeName(const std::string& archiveName, int volume)
{
    size_t slash = archiveName.find_last_of('/');
    size_t dot = archiveName.find_last_of('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? archiveName.substr(0, dot) : archiveName) + "." + volumeDigits(volume);
}

int32_t TBackupFile::ToDosDateTime(int64_t unixSeconds)
{
    time_t seconds = static_cast<time_t>(unixSeconds);
    tm local {};
    if (!localtime_r(&seconds, &local) || local.tm_year < 80)
        return (1 << 5 | 1) << 16; // before DOS dates begin: 1 January 1980 00:00
    if (local.tm_year > 207)
        return int32_t(uint32_t(127 << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29));
    uint32_t date
        = uint32_t(local.tm_year - 80) << 9 | uint32_t(local.tm_mon + 1) << 5 | uint32_t(local.tm_mday);
    uint32_t time = uint32_t(local.tm_hour) << 11 | uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
    return static_cast<int32_t>(date << 16 | time);
}

int64_t TBackupFile::FromDosDateTime(int32_t dosDateTime)
{
    uint32_t bits = static_cast<uint32_t>(dosDateTime);
    uint32_t date = bits >> 16, time = bits & 0xFFFF;
    tm local {};
    local.tm_year = int(date >> 9) + 80;
    local.tm_mon = int((date >> 5) & 15) - 1;
    local.tm_mday = int(date & 31);
    local.tm_hour = int(time >> 11);
    local.tm_min = int((time >> 5) & 63);
    local.tm_sec = int(time & 31) * 2;
    local.tm_isdst = -1;
    tm wanted = local;
    time_t seconds = mktime(&local);
    // mktime moves impossible dates (30 February, hour 25) to real ones: those are refused.
    if (seconds == time_t(-1) || local.tm_year != wanted.tm_year || local.tm_mon != wanted.tm_mon
        || local.tm_mday != wanted.tm_mday || local.tm_min != wanted.tm_min || local.tm_sec != wanted.tm_sec)
        return -1;
    return int64_t(seconds);
}

int32_t TBackupFile::FileDosDate(const std::string& path)
{
    struct stat facts { };
    if (stat(path.c_str(), &facts) != 0)
        return -1;
    return ToDosDateTime(facts.st_mtim.tv_sec);
}

void TBackupFile::fireProgress(const std::string& name, int percent)
{
    if (!OnProgress)
        return;
    bool go = continueFlag;
    OnProgress(*this, name, std::clamp(percent, 0, 100), go);
    if (!go)
        continueFlag = false;
}

void TBackupFile::progress(const std::string& name)
{
    processPendingEvents();
    fireProgress(name, int(percentOf(bytesProcessed, totalBytes)));
}

bool TBackupFile::askForDisk(int number)
{
    bool go = true;
    if (OnNeedDisk) {
        OnNeedDisk(*this, uint16_t(number), go);
        return go;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QMessageBox::information(nullptr, QString(),
               QStringLiteral("Please insert disk %1 and click OK to continue.").arg(number),
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}
