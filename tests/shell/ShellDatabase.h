#pragma once

#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <vector>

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

// Visits every record of T in insertion order; its text fields are valid only during the visit.
template <class T, class Visit> void forEachRecord(Visit visit)
{
    dbCursor<T> cursor;
    if (cursor.select() > 0) {
        do
            visit(*cursor.get());
        while (cursor.gotoNext());
    }
}

// Every record of T, in insertion order, for their numbers and references (not their texts).
template <class T> std::vector<T> allRecords()
{
    std::vector<T> records;
    forEachRecord<T>([&records](const T& record) { records.push_back(record); });
    return records;
}

template <class T> int countOf()
{
    dbCursor<T> cursor;
    return cursor.select();
}
