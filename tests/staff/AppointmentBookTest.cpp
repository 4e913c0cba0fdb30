#include "AppointmentTest.h"

#include "data/ColumnWidths.h"

namespace {

Setting settingOf(const char* from, const char* to, int minute)
{
    Setting setting;
    EXPECT_TRUE(readSettingTexts({ from, to, QString::number(minute) }, setting)) << from << " " << to;
    return setting;
}

QStringList labelsOf(const BookSlots& table)
{
    QStringList labels;
    for (const BookSlot& slot : table.all())
        labels << slot.label;
    return labels;
}

struct SlotCase {
    const char* name;
    const char* from;
    const char* to;
    int minute;
    int rows;
    QStringList firstLabels;
    QStringList lastLabels;
};

class SlotTable : public AppointmentTest, public ::testing::WithParamInterface<SlotCase> { };

TEST_P(SlotTable, RowsRunFromTheStartWhileEarlierThanTheEnd)
{
    const SlotCase& c = GetParam();
    const QStringList labels = labelsOf(BookSlots(settingOf(c.from, c.to, c.minute)));
    ASSERT_EQ(labels.size(), c.rows) << labels.join(' ').toStdString();
    EXPECT_EQ(labels.mid(0, c.firstLabels.size()), c.firstLabels);
    EXPECT_EQ(labels.mid(labels.size() - c.lastLabels.size()), c.lastLabels);
}

INSTANTIATE_TEST_SUITE_P(Settings, SlotTable,
    ::testing::Values(SlotCase { "Defaults", "09:00", "20:00", 60, 11, { "09:00-09:59", "10:00-10:59" },
                          { "19:00-19:59" } },
        SlotCase {
            "EndAt2059", "09:00", "20:59", 60, 12, { "09:00-09:59" }, { "19:00-19:59", "20:00-20:59" } },
        SlotCase {
            "HalfHours", "09:00", "20:00", 30, 22, { "09:00-09:29", "09:30-09:59" }, { "19:30-19:59" } },
        SlotCase { "PastMidnight", "20:00", "26:00", 60, 6, { "20:00-20:59", "21:00-21:59" },
            { "23:00-23:59", "00:00*00:59", "01:00*01:59" } },
        SlotCase { "UnevenEnd", "09:00", "10:30", 60, 2, { "09:00-09:59" }, { "10:00-10:59" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppointmentTest, UnmarkedSlotsAfterMidnightKeepTheirDayAndADashedLabel)
{
    const BookSlots table(settingOf("22:00", "25:00", 60), false);
    EXPECT_EQ(labelsOf(table), QStringList({ "22:00-22:59", "23:00-23:59", "00:00-00:59" }));
    EXPECT_EQ(table[2].dayOffset, 1);
    EXPECT_EQ(table.start(today, 2), makeDbDateTime(2024, 5, 16, 0, 0));
}

TEST_F(AppointmentTest, ASettingRowThatCannotMakeSlotsGivesNone)
{
    Setting zeroLength;
    zeroLength.minute = 0;
    EXPECT_TRUE(BookSlots(zeroLength).empty());
    Setting endFirst;
    endFirst.toTime = endFirst.fromTime;
    EXPECT_TRUE(BookSlots(endFirst).empty());
}

TEST_F(AppointmentTest, SettingsRefuseTimesAndLengthsThatMakeNoSlot)
{
    const SettingTexts refused[] = {
        { "09:00", "20:00", "0" },
        { "09:00", "20:00", "-5" },
        { "09:00", "20:00", "abc" },
        { "09:00", "20:00", "" },
        { "9:00", "20:00", "60" },
        { "09:60", "20:00", "60" },
        { "24:00", "26:00", "60" },
        { "09:00", "48:00", "60" },
        { "09:00", "2000", "60" },
        { "20:00", "09:00", "60" },
        { "09:00", "09:00", "60" },
    };
    for (const SettingTexts& texts : refused) {
        Setting setting;
        const Setting before = setting;
        EXPECT_FALSE(readSettingTexts(texts, setting))
            << texts.fromTime.toStdString() << " " << texts.toTime.toStdString() << " "
            << texts.minute.toStdString();
        EXPECT_EQ(setting.fromTime, before.fromTime);
        EXPECT_EQ(setting.minute, before.minute);
    }
}

TEST_F(AppointmentTest, AnEndPastMidnightIsStoredOnTheNextDayAndShownPast24)
{
    Setting setting;
    ASSERT_TRUE(readSettingTexts({ " 20:00 ", "26:00", " 45 " }, setting));
    EXPECT_EQ(setting.fromTime, makeDbDateTime(2024, 5, 15, 20, 0));
    EXPECT_EQ(setting.toTime, makeDbDateTime(2024, 5, 16, 2, 0));
    EXPECT_EQ(setting.minute, 45);
    const SettingTexts shown = settingTexts(setting);
    EXPECT_EQ(shown.fromTime, "20:00");
    EXPECT_EQ(shown.toTime, "26:00");
    EXPECT_EQ(shown.minute, "45");
}

TEST_F(AppointmentTest, AnAppointmentStandsInTheLastSlotStartedByItsTime)
{
    const BookSlots table(settingOf("09:00", "20:00", 60));
    const struct {
        int hour, minute;
        const char* slot;
    } cases[] = {
        { 9, 45, "09:00-09:59" },
        { 8, 30, "09:00-09:59" },
        { 10, 0, "10:00-10:59" },
        { 9, 59, "09:00-09:59" },
        { 19, 59, "19:00-19:59" },
        { 21, 10, "19:00-19:59" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(table[table.slotOf(today, makeDbDateTime(2024, 5, 15, c.hour, c.minute))].label, c.slot)
            << c.hour << ":" << c.minute;
}

TEST_F(AppointmentTest, ABookDayWithSlotsPastMidnightReachesIntoTheNextDay)
{
    const BookSlots night(settingOf("20:00", "26:00", 60));
    EXPECT_EQ(night.firstMoment(today), makeDbDateTime(2024, 5, 15, 0, 0));
    EXPECT_EQ(night.lastMoment(today), makeDbDateTime(2024, 5, 16, 1, 59, 59));
    EXPECT_EQ(night.slotOf(today, makeDbDateTime(2024, 5, 16, 0, 30)), 4) << "00:00*00:59";
    EXPECT_EQ(night.bookDayOf(makeDbDateTime(2024, 5, 16, 1, 59, 59)), today);
    EXPECT_EQ(night.bookDayOf(makeDbDateTime(2024, 5, 16, 2, 0)), today.addDays(1));
    EXPECT_EQ(night.bookDayOf(makeDbDateTime(2024, 5, 15, 0, 30)), today.addDays(-1));

    const BookSlots day(settingOf("09:00", "20:00", 60));
    EXPECT_EQ(day.lastMoment(today), makeDbDateTime(2024, 5, 15, 23, 59, 59));
    EXPECT_EQ(day.bookDayOf(makeDbDateTime(2024, 5, 15, 0, 30)), today);
}

TEST_F(AppointmentTest, AMissingSettingRowIsCreatedWithTheDefaults)
{
    const Setting setting = bookSetting();
    EXPECT_EQ(setting.fromTime, makeDbDateTime(2024, 5, 15, 9, 0));
    EXPECT_EQ(setting.toTime, makeDbDateTime(2024, 5, 15, 20, 0));
    EXPECT_EQ(setting.minute, 60);
    EXPECT_EQ(countOf<Setting>(), 1);
    bookSetting();
    EXPECT_EQ(countOf<Setting>(), 1);
}

TEST_F(AppointmentTest, BookEmployeesAreThoseWhoTakeAppointmentsByNumber)
{
    addBookEmployee("3", "丙");
    addEmployee({ .id = "1", .name = "甲" });
    addBookEmployee("2", "乙");
    QStringList names;
    for (const BookEmployee& employee : bookEmployees())
        names << employee.name;
    EXPECT_EQ(names, QStringList({ "乙", "丙" }));
}

TEST_F(AppointmentTest, ACellKeyCarriesTheAppointmentAndTheName)
{
    Member member;
    member.chinese = "陳@大文";
    EXPECT_EQ(cellKey(42, &member), "42@陳@大文");
    EXPECT_EQ(cellKeyAppointment("42@陳@大文"), 42);
    EXPECT_EQ(cellKeyName("42@陳@大文"), "陳@大文");
    EXPECT_EQ(cellKeyName(cellKey(7, nullptr)), "非會員");
}

TEST_F(AppointmentTest, TakenIsExactlyTheSameTimeAndEmployeeOfAnotherAppointment)
{
    const dbReference<Employee> may = addBookEmployee("1", "May");
    const dbReference<Employee> ann = addBookEmployee("2", "Ann");
    const dbDateTime ten = makeDbDateTime(2024, 5, 15, 10, 0);
    const dbReference<Appointment> booked = addAppointment(ten, may);
    EXPECT_TRUE(appointmentTaken(ten, may, {}));
    EXPECT_FALSE(appointmentTaken(ten, may, booked)) << "itself";
    EXPECT_FALSE(appointmentTaken(ten, ann, {}));
    EXPECT_FALSE(appointmentTaken(makeDbDateTime(2024, 5, 15, 10, 1), may, {}));
}

TEST_F(AppointmentTest, BookWidthsReplaceTheStoredRowsAndComeBackHiddenBelowFive)
{
    storeBookWidths({ 80, 4, 120, 3 });
    storeBookWidths({ 90, 4 });
    EXPECT_EQ(storedColumnWidths(bookWidthType), (std::map<int, int> { { 1, 90 }, { 2, 4 } }));
    EXPECT_EQ(storedBookWidths(), (std::map<int, int> { { 1, 90 }, { 2, 0 } }));
}

} // namespace
