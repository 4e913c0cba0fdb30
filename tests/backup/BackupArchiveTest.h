/*
 * Gives each test two temporary folders, an archive with a fixed title and a recorder attached to
 * its events, plus shortcuts for a one-entry backup, a restore and an archive made from hand-built
 * bytes.
 */
#pragma once

#include "ArchiveTestSupport.h"
#include "backup/BackupArchive.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <string>

class BackupArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.BackupTitle = "Backup Kesra";
        events.attach(archive);
    }

    // Archives `source` under the entry name `name`.
    bool backUp(const std::string& name, const QString& source, const QString& archiveName)
    {
        return archive.BackupEntries({ { name, source.toStdString() } }, archiveName.toStdString());
    }
    bool restoreInto(const QString& archiveName, const QString& folder)
    {
        return archive.Restore(archiveName.toStdString(), folder.toStdString());
    }
    QString archiveFrom(const ArchiveBytes& bytes)
    {
        // The name is fixed, so a second call in one test reuses the same path.
        QString path = work.file("made.ovb");
        writeFileBytes(path, bytes.bytes);
        return path;
    }

    TempFolder work;
    TempFolder out;
    TBackupFile archive;
    ArchiveEvents events;
};
