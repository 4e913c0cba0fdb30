#pragma once

#include "data/dbCursor.h"

#include <gtest/gtest.h>
#include <vector>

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

// A copy of a stored record, for its numbers and references (its texts die with the cursor); a
// record that is not there fails the test and gives a default one.
template <class T> T storedRecord(dbReference<T> ref)
{
    dbCursor<T> cursor;
    const T* record = cursor.at(ref);
    EXPECT_NE(record, nullptr);
    return record ? *record : T {};
}

template <class T> bool isStored(dbReference<T> ref)
{
    dbCursor<T> cursor;
    return cursor.at(ref) != nullptr;
}
