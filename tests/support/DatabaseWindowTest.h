#pragma once

#include "data/KesraDatabase.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

// A window test on the program's database, opened in the test's own data folder and closed after it.
class DatabaseWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainDatabase.rootPath = folder.str();
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
    void TearDown() override
    {
        mainDatabase.close();
        mainDatabase.rootPath.clear();
        WindowTest::TearDown();
    }

    TempFolder folder;
};
