#pragma once

#include "support/TempFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

// A small file system of its own (tmpfs) on a fresh folder, to be filled up by a test. Mounting
// needs the right to (root); without it mounted() is false and the test skips, saying why.
class SmallDisk {
public:
    explicit SmallDisk(int64_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mountedHere
            = mount("orvalis-test", folder.str().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
            == 0;
        if (!mountedHere)
            reason = std::string("cannot mount a small tmpfs to fill up (") + std::strerror(errno)
                + "); run the tests as root to test a full disk";
    }
    ~SmallDisk()
    {
        for (; mountedHere && covers > 0; --covers)
            umount2(folder.str().c_str(), MNT_DETACH);
        if (mountedHere)
            umount2(folder.str().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mountedHere; }
    const std::string& whyNot() const { return reason; }
    QString path() const { return folder.path(); }
    std::string str() const { return folder.str(); }
    QString file(const QString& name) const { return folder.file(name); }

    int64_t freeBytes() const
    {
        struct statvfs facts { };
        statvfs(folder.str().c_str(), &facts);
        return int64_t(facts.f_bavail) * int64_t(facts.f_frsize);
    }
    // Takes the room of the disk with the file "filler" until about `left` bytes are free.
    void fillUntilFree(int64_t left)
    {
        QFile filler(file("filler"));
        filler.open(QIODevice::Append);
        const QByteArray block(4096, 'f');
        while (freeBytes() > left && filler.write(block) == block.size())
            filler.flush();
    }
    void empty() { QFile::remove(file("filler")); }
    // Mounts the file system again read-only: nothing on it can be written, not even by root.
    bool makeReadOnly()
    {
        return mountedHere
            && mount("orvalis-test", folder.str().c_str(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
            == 0;
    }

    // Lays a read-only view of the file system over its folder: what is open stays writable, and
    // nothing new can be made there through the folder's path.
    bool coverReadOnly()
    {
        const std::string path = folder.str();
        if (!mountedHere || mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        ++covers;
        return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

private:
    TempFolder folder;
    bool mountedHere = false;
    int covers = 0;
    std::string reason;
};
