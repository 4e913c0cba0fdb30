/*
 * Checks the conversion between QDateTime and the stamps of dbDateTime, the setting of a time of
 * day and the texts made from dates. A stamp of -1 means no date. Most cases build a stamp from
 * calendar fields and read it back through toDateTime, while a few compare the stamp itself. The
 * current time can be fixed for the whole process, so the fixture sets it back after each test.
 */
#include "data/Dates.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

class DatesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so the time fixed in SetTimeOfDay does not reach
    // later tests.
    void TearDown() override { setCurrentTimeForTesting(-1); }
};

TEST_F(DatesTest, RoundTripAndRange)
{
    QDateTime start(QDate(2001, 1, 1), QTime(0, 0, 0));
    dbDateTime stamp = toDbDateTime(start);
    EXPECT_EQ(toDateTime(stamp), start);
    // 64-bit stamps: past 2038 without wrapping; before 1970 and the 1899 zero date give "no date".
    EXPECT_EQ(toDateTime(toDbDateTime(QDateTime(QDate(2050, 6, 30), QTime(23, 59, 59)))),
        QDateTime(QDate(2050, 6, 30), QTime(23, 59, 59)));
    // Midnight at UTC+8 on this day is 32 hours before the epoch, -115200 seconds; the result is
    // -1, not that negative number.
    EXPECT_EQ(makeDbDateTime(1969, 12, 31).stamp, -1);
    EXPECT_EQ(toDbDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))).stamp, -1);
    // Stamp 0 is a real date and must stay distinct from -1. The expected value needs the tests to
    // run in that time zone.
    EXPECT_EQ(makeDbDateTime(1970, 1, 1, 8).stamp, 0); // Hong Kong is UTC+8
    EXPECT_EQ(toDbDateTime(QDateTime()).stamp, -1);
}

TEST_F(DatesTest, RangeIsCheckedOnTheFoldedDate)
{
    // Month and day overflow is carried over before the year is checked. Month 13 of 1969 becomes
    // January 1970 and is accepted, while 9999-12-32 becomes the first day of 10000 and is not.
    struct Case {
        int year, month, day;
        QDate folded; // null: outside the accepted years
    } cases[] = {
        { 1969, 13, 2, QDate(1970, 1, 2) },
        { 10000, 0, 1, QDate(9999, 12, 1) },
        { 9999, 12, 32, QDate() },
        { 1970, 1, 0, QDate() },
        { 2024, 2, 30, QDate(2024, 3, 1) },
    };
    for (const Case& c : cases) {
        dbDateTime date = makeDbDateTime(c.year, c.month, c.day);
        if (c.folded.isNull())
            EXPECT_EQ(date.stamp, -1) << c.year << "-" << c.month << "-" << c.day;
        else
            EXPECT_EQ(toDateTime(date), QDateTime(c.folded, QTime(0, 0)))
                << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(DatesTest, SetTimeOfDay)
{
    // The odd 26 seconds would show up in a result that kept the old seconds.
    dbDateTime day = makeDbDateTime(2026, 3, 14, 15, 9, 26);
    // The second depends on the minute: 23:59 and 10:29 get second 59, 10:30 and 00:00 get 0.
    // Hours need two digits and a colon.
    struct Case {
        const char* text;
        bool ok;
        int hour, minute, second;
    } cases[] = {
        { "23:59", true, 23, 59, 59 },
        { "10:29", true, 10, 29, 59 },
        { "10:30", true, 10, 30, 0 },
        { "00:00", true, 0, 0, 0 },
        { "9:30", false, 0, 0, 0 },
        { "0930", false, 0, 0, 0 },
        { "", false, 0, 0, 0 },
        { "ab:cd", false, 0, 0, 0 },
        { "24:00", false, 0, 0, 0 },
        { "12:60", false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // setTimeOfDay changes its argument in place, so each case starts from a new copy, and a
        // refused text must leave that copy equal to day.
        dbDateTime date = day;
        EXPECT_EQ(setTimeOfDay(date, c.text), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(toDateTime(date), QDateTime(QDate(2026, 3, 14), QTime(c.hour, c.minute, c.second)))
                << c.text;
        else
            EXPECT_EQ(date, day) << c.text;
    }

    setCurrentTimeForTesting(makeDbDateTime(2026, 12, 17, 15, 30).stamp);
    // With no date to keep, the day comes from the current time, and its 15:30 is replaced by
    // 09:00.
    dbDateTime none;
    ASSERT_TRUE(setTimeOfDay(none, "09:00"));
    EXPECT_EQ(toDateTime(none), QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0)));
}

TEST_F(DatesTest, TimeOfDayTextAndSharedDateBuffer)
{
    EXPECT_EQ(timeOfDayText(dbDateTime()), "00:00");
    EXPECT_EQ(timeOfDayText(makeDbDateTime(2026, 1, 2, 7, 5)), "07:05");

    const char* first = toDateText(makeDbDateTime(2026, 1, 2));
    const char* second = toDateText(makeDbDateTime(2027, 3, 4));
    // This compares addresses: both calls return one buffer, so a caller that needs two dates at
    // once must copy the first text before the second call.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(
        second, QLocale::system().toString(QDate(2027, 3, 4), QLocale::ShortFormat).toUtf8().constData());
}

TEST_F(DatesTest, DateAndTimeText)
{
    // The locale's short date and long time (here zh_HK), without the time zone of that format;
    // exactly midnight shows the date alone.
    struct Case {
        QTime time;
        const char* text;
    } cases[] = {
        { QTime(13, 59, 7), "20/12/2002 下午1:59:07" },
        { QTime(0, 0, 1), "20/12/2002 上午12:00:01" },
        { QTime(0, 0), "20/12/2002" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateTimeText(QDateTime(QDate(2002, 12, 20), c.time)).toStdString(), c.text);
}

TEST_F(DatesTest, YearMonthDayText)
{
    // The last second of the day must still give the same local day.
    EXPECT_EQ(ymdText(makeDbDateTime(2017, 3, 1, 23, 59, 59)), "2017/03/01");
    EXPECT_EQ(ymdText(makeDbDateTime(2001, 12, 31)), "2001/12/31");
    EXPECT_EQ(ymdText(dbDateTime()), "") << "no date";
}
