#pragma once

#include "ArchiveTestSupport.h"
#include "backup/Backup.h"
#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/SingleRow.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// A record type of its own, so that restores can be checked for the program's tables.
struct BackupProbe {
    const char* name = "";
    int4 amount = 0;

    static constexpr const char* dbTableName = "BackupProbe";
    static void dbDescribe(dbTableBuilder<BackupProbe>& table)
    {
        table.field("name", &BackupProbe::name, INDEXED).field("amount", &BackupProbe::amount);
    }
};
REGISTER(BackupProbe);

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(data.path());
        ASSERT_TRUE(openNewDatabase());
        events.attach(archive);
        archive.BackupTitle = "Backup Kesra";
    }
    void TearDown() override
    {
        db.close();
        QDir::setCurrent(previousFolder);
        setCurrentTimeForTesting(-1);
        setFreeSpaceProbeForTesting({});
    }

    // Opens the database of the working directory and gives a new one its data version, as the
    // start-up does.
    bool openNewDatabase()
    {
        if (!db.open("Orvalis"))
            return false;
        AboutConfig current;
        current.version = currentDataVersion;
        dbCursor<AboutConfig> about;
        selectSingleRow(about, current);
        db.commit();
        return true;
    }
    void addProbe(const std::string& name, int amount = 0)
    {
        BackupProbe probe;
        probe.name = name.c_str();
        probe.amount = amount;
        insert(probe);
    }
    std::vector<std::string> probeNames()
    {
        std::vector<std::string> names;
        KesraCursor<BackupProbe> cursor;
        for (bool more = cursor.select() > 0; more; more = cursor.gotoNext())
            names.push_back(cursor->name);
        return names;
    }
    QStringList dataFolderFiles() const
    {
        return QDir(data.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::string archivePath(const char* name) const { return archives.file(name).toStdString(); }

    TempFolder data;
    TempFolder archives;
    QString previousFolder;
    KesraDatabase db;
    TBackupFile archive;
    ArchiveEvents events;
};

// Every file of a folder (hidden ones too) with its bytes.
inline std::map<QString, QByteArray> folderContents(const QString& path)
{
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents[name] = readFileBytes(QDir(path).filePath(name));
    return contents;
}

inline mode_t fileMode(const QString& path)
{
    struct stat facts { };
    stat(QFile::encodeName(path).constData(), &facts);
    return facts.st_mode & 07777;
}
