// Feeds arbitrary bytes to the archive reader: it must end every archive with a result, never
// crash, hang or write outside its target folder.
//
// Input: one option byte, then the archive. Option bits: 0-2 restore mode, 3 full paths,
// 4 the archive read from files split into two volumes, 5-7 where the split falls.
#include "backup/BackupArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void writeVolume(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir work;
    if (size < 1 || !work.isValid())
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::string target = work.path().toStdString() + "/out/";
    QDir(work.path() + "/out").removeRecursively();

    TBackupFile archive;
    archive.RestoreMode = TRestoreMode((options & 7) % 5);
    archive.RestoreFullPath = options & 8;
    archive.OnError = [](TBackupFile&, int, const std::string&) {};
    archive.OnFileRestored = [&](TBackupFile&, std::string& name, QFile&) {
        if (name.compare(0, target.size(), target) != 0 || name.find("/../") != std::string::npos)
            std::abort();
    };
    archive.OnNeedDisk = [&](TBackupFile&, uint16_t volume, bool& go) {
        go = QFile::exists(
            QString::fromStdString(TBackupFile::VolumeName(work.path().toStdString() + "/a.ovb", volume)));
    };

    if (options & 16) {
        qsizetype split = bytes.size() * ((options >> 5) + 1) / 9;
        writeVolume(work.path() + "/a.ovb", bytes.left(split));
        writeVolume(work.path() + "/a.002", bytes.mid(split));
        archive.Restore(work.path().toStdString() + "/a.ovb", target);
    } else {
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        archive.RestoreFromStream(&stream, target);
        stream.seek(0);
        std::vector<std::string> list;
        archive.GetArchiveTitleFromStream(&stream, &list);
    }
    return 0;
}
