#pragma once

#include "data/KesraDatabase.h"
#include "support/TempFolder.h"

// The program's database (mainDatabase) opened in a fresh data folder while the object lives, and
// released after it so that the next test can open its own.
//
//   class MyWindowTest : public WindowTest {
//   protected:
//       void SetUp() override { WindowTest::SetUp(); ASSERT_TRUE(data.isOpen()); }
//       MainDatabaseFolder data;
//   };
class MainDatabaseFolder {
public:
    MainDatabaseFolder()
    {
        mainDatabase.rootPath = folder.str();
        opened = mainDatabase.open("Orvalis");
    }
    ~MainDatabaseFolder()
    {
        mainDatabase.close();
        mainDatabase.rootPath.clear();
    }
    MainDatabaseFolder(const MainDatabaseFolder&) = delete;
    MainDatabaseFolder& operator=(const MainDatabaseFolder&) = delete;

    bool isOpen() const { return opened; }
    QString path() const { return folder.path(); }
    QString file(const QString& name) const { return folder.file(name); }

private:
    TempFolder folder;
    bool opened = false;
};
