#pragma once

#include "data/Dates.h"
#include "support/DatabaseWindowTest.h"
#include "support/RecordBuilders.h"

// A database of its own with the clock at 10 March 2017 15:20. Its records (support/RecordBuilders.h)
// are not committed: the reports read the open transaction.
class ReportsTest : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        setCurrentTimeForTesting(makeDbDateTime(2017, 3, 10, 15, 20).stamp);
    }
    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        DatabaseWindowTest::TearDown();
    }

    static dbDateTime day(
        int month, int dayOfMonth, int hour = 12, int minute = 0, int second = 0, int year = 2017)
    {
        return makeDbDateTime(year, month, dayOfMonth, hour, minute, second);
    }
};
