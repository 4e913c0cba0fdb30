/*
 * Test fixture that drives the backup window through simulated clicks and typing and then checks
 * the stored settings, the archive files and the recorded exit codes. SetUp points the shared
 * mainDatabase at a temporary folder and installs process-wide test hooks, which TearDown removes
 * again. A test usually stores settings or members first, then calls openForm, since the input
 * helpers look up their widgets in that form.
 */
#pragma once

#include "backup/Backup.h"
#include "backup/TBackupForm.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "support/ScriptedFileDialogs.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"
#include "ui/ProgramEnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

// The stored backup settings, with their texts copied out of the cursor.
struct StoredSettings {
    // Read the texts from path and path2, not through row: the cursor that filled row is local to
    // stored() and gone once it returns.
    BackupRecord row;
    std::string path;
    std::string path2;
};

// A backup window on a fresh database in its own data folder. File dialogs are answered from
// `files`, and the end of the program is recorded instead of ending the test.
class BackupFormTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.close();
        mainDatabase.rootPath = data.str();
        setCurrentTimeForTesting(makeDbDateTime(2024, 6, 1, 12).stamp);
        // A failed ASSERT leaves SetUp here, so the version row and the exit hook below are then
        // not set up.
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
        AboutConfig about; // every database of the program holds its data version
        about.version = currentDataVersion;
        insert(about);
        mainDatabase.commit();
        setProgramEndForTesting([this](int code) { exitCodes.append(code); });
    }
    void TearDown() override
    {
        // The form goes first, while the database is still open and the hooks are still in place.
        form.reset();
        // The hook captures this, so it must not outlive the fixture.
        setProgramEndForTesting({});
        setFreeSpaceProbeForTesting({});
        setCurrentTimeForTesting(-1);
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
    }

    static void storeSettings(const std::function<void(BackupRecord&)>& change)
    {
        // Starts from the default settings, so change only sets what the test cares about. Each
        // call inserts a row, while stored() expects exactly one.
        BackupRecord row = newBackupSettings(mainDatabase.rootPath);
        change(row);
        insert(row);
        mainDatabase.commit();
    }
    static StoredSettings stored()
    {
        dbCursor<BackupRecord> cursor;
        EXPECT_EQ(cursor.select(), 1) << "one settings row";
        StoredSettings settings;
        if (BackupRecord* row = cursor.get()) {
            settings.row = *row;
            settings.path = row->path;
            settings.path2 = row->path2;
        }
        return settings;
    }

    // Members whose names deflate to about half their size, so that the database has some bulk.
    static void addMembers(int count, int nameLength = 0)
    {
        // The fixed seed gives the same names on every run.
        uint32_t seed = 7;
        for (int i = 1; i <= count; ++i) {
            // Pads to four digits, so 7 becomes A0007 and the ids sort in insertion order up to
            // 9999.
            std::string id = QString("A%1").arg(i, 4, 10, QChar('0')).toStdString();
            std::string name;
            for (int c = 0; c < nameLength; ++c) {
                seed = seed * 1664525u + 1013904223u;
                // The top four bits pick one of 16 digits, so each 8-bit character carries about 4
                // bits of information.
                name += "0123456789abcdef"[seed >> 28];
            }
            Member member;
            member.id = id.c_str();
            member.english = name.c_str();
            insert(member);
        }
        mainDatabase.commit();
    }
    static QStringList memberIds()
    {
        QStringList ids;
        forEachRecord<Member>([&ids](const Member& member) { ids.append(QString::fromUtf8(member.id)); });
        return ids;
    }

    TBackupForm* openForm()
    {
        // A second call builds the new form before the old one is destroyed.
        form = std::make_unique<TBackupForm>();
        ui::showWindow(form.get());
        return form.get();
    }
    template <class W = QWidget> W* child(const char* name) const
    {
        W* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* button) const
    {
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
    }
    void tick(const char* box, bool ticked) const
    {
        // Clicks only when the state differs, so repeating a call changes nothing.
        if (child<QCheckBox>(box)->isChecked() != ticked)
            click(box);
    }
    void typeInto(const char* field, const QString& text) const
    {
        auto* edit = child<QLineEdit>(field);
        edit->clear();
        ui::typeText(edit, text);
    }
    void pressEsc() const { ui::pressShortcut(form.get(), QKeySequence(Qt::Key_Escape)); }

    QStringList filesIn(const TempFolder& folder) const
    {
        return QDir(folder.path()).entryList({ "*.ovb" }, QDir::Files, QDir::Name);
    }

    TempFolder data;
    TempFolder archives;
    std::unique_ptr<TBackupForm> form;
    ScriptedFileDialogs files;
    QList<int> exitCodes;
};
