#pragma once

#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/StoredRecords.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// The program's database opened in a fresh data folder for one test, and released after it so
// that the next test can open its own.
class ShellDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainDatabase.close();
        mainDatabase.rootPath = folder.str();
    }
    void TearDown() override
    {
        mainDatabase.close();
        mainDatabase.rootPath.clear();
    }

    TempFolder folder;
};
