#include "BackupTest.h"

TEST_F(BackupTest, CopyNamesAndRotation)
{
    EXPECT_EQ(dailyBackupName("Orvalis", 3), "Orvalis3.ovb");
    EXPECT_EQ(exitBackupName("Orvalis", 3), "Orvalis3T.ovb");

    // Copy 5 after the number kept was lowered to 3: copy 5 is written, then 0 to 2 rotate, and
    // daily and on-exit backups share the counter.
    setCurrentTimeForTesting(makeDbDateTime(2026, 5, 1, 9, 30).stamp);
    BackupRecord settings;
    settings.everytime = true;
    settings.lastBackup = 5;
    settings.totalBackup = 3;
    settings.lastBackupDate = makeDbDateTime(2026, 4, 30, 18, 45);
    std::vector<std::string> names;
    names.push_back(*takeExitBackup(settings, "Orvalis"));
    EXPECT_TRUE(settings.isEveryTime);
    names.push_back(*takeDailyBackup(settings, "Orvalis"));
    EXPECT_FALSE(settings.isEveryTime);
    EXPECT_FALSE(takeDailyBackup(settings, "Orvalis")); // once a day
    names.push_back(*takeExitBackup(settings, "Orvalis"));
    setCurrentTimeForTesting(makeDbDateTime(2026, 5, 2, 8, 0).stamp);
    names.push_back(*takeDailyBackup(settings, "Orvalis"));
    EXPECT_EQ(names,
        (std::vector<std::string> { "Orvalis5T.ovb", "Orvalis0.ovb", "Orvalis1T.ovb", "Orvalis2.ovb" }));
    EXPECT_EQ(settings.lastBackup, 0);
    // The day moves on; the entered backup time of day stays.
    EXPECT_EQ(toDateTime(settings.lastBackupDate), QDateTime(QDate(2026, 5, 2), QTime(18, 45, 0)));

    // Disabled backups change nothing; a damaged count of copies does not divide by zero.
    BackupRecord off;
    off.everyday = false;
    off.lastBackupDate = makeDbDateTime(2026, 1, 1);
    EXPECT_FALSE(takeDailyBackup(off, "Orvalis"));
    EXPECT_FALSE(takeExitBackup(off, "Orvalis"));
    EXPECT_EQ(off.lastBackupDate, makeDbDateTime(2026, 1, 1));
    BackupRecord undated;
    undated.lastBackupDate = dbDateTime();
    EXPECT_EQ(*takeDailyBackup(undated, "Orvalis"), "Orvalis0.ovb");
    EXPECT_EQ(undated.lastBackupDate, makeDbDateTime(2026, 5, 2));
    EXPECT_FALSE(takeDailyBackup(undated, "Orvalis"));
    BackupRecord damaged;
    damaged.everytime = true;
    damaged.totalBackup = 0;
    EXPECT_EQ(*takeExitBackup(damaged, "Orvalis"), "Orvalis0T.ovb");
    EXPECT_EQ(damaged.lastBackup, 0);
}

TEST_F(BackupTest, NewSettingsDoNotBackUpOnTheFirstDay)
{
    setCurrentTimeForTesting(makeDbDateTime(2026, 7, 8, 14, 0).stamp);
    BackupRecord settings = newBackupSettings("/home/shop");
    EXPECT_EQ(settings.lastBackupDate, makeDbDateTime(2026, 7, 8));
    EXPECT_TRUE(settings.everyday);
    EXPECT_FALSE(settings.everytime);
    EXPECT_EQ(settings.totalBackup, 7);
    EXPECT_EQ(settings.hour, 1);
    EXPECT_FALSE(takeDailyBackup(settings, "Orvalis"));
    EXPECT_EQ(newBackupSettings("/home/shopdb").totalBackup, 3);
    EXPECT_EQ(newBackupSettings("/home/shopDB").totalBackup, 7);
}

TEST_F(BackupTest, CopiesGoToTheUsableLocationsOrTheDataFolder)
{
    TempFolder one, two;
    const std::string missing = one.str() + "/missing";
    struct Case {
        const char* what;
        bool backupPath;
        std::string path;
        bool backupPath2;
        std::string path2;
        std::vector<std::string> folders;
    } cases[] = {
        { "both", true, one.str(), true, " \t" + two.str() + "\x01 ", { one.str(), two.str() } },
        { "first missing", true, missing, true, two.str(), { two.str() } },
        { "second unticked", true, one.str(), false, two.str(), { one.str() } },
        { "none usable", true, missing, true, "   ", { data.str() } },
        { "none ticked", false, one.str(), false, two.str(), { data.str() } },
    };
    for (const Case& c : cases) {
        BackupRecord settings;
        settings.backupPath = c.backupPath;
        settings.path = c.path.c_str();
        settings.backupPath2 = c.backupPath2;
        settings.path2 = c.path2.c_str();
        EXPECT_EQ(backupFolders(settings, db.rootPath), c.folders) << c.what;
    }

    BackupRecord settings;
    settings.backupPath = settings.backupPath2 = true;
    const std::string path = one.str(), path2 = two.str();
    settings.path = path.c_str();
    settings.path2 = path2.c_str();
    writeFileBytes(one.file("Orvalis4.ovb"), "an older copy");
    for (const std::string& folder : backupFolders(settings, db.rootPath))
        EXPECT_EQ(backupDatabaseTo(db, archive, folder + "/Orvalis4.ovb"), BackupOutcome::Written) << folder;
    for (const TempFolder* folder : { &one, &two }) {
        TBackupFile reader;
        events.attach(reader);
        EXPECT_EQ(reader.GetArchiveTitle(folder->file("Orvalis4.ovb").toStdString()), "Backup Kesra");
        EXPECT_TRUE(reader.Restore(folder->file("Orvalis4.ovb").toStdString(), archives.str()));
    }
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    EXPECT_EQ(archive.MaxSize, INT32_MAX);
}

TEST_F(BackupTest, VolumeLimitFollowsFreeSpace)
{
    int32_t limit = volumeLimit(archives.file("x.ovb").toStdString());
    EXPECT_GT(limit, 0);
    EXPECT_LE(limit, INT32_MAX);
    EXPECT_EQ(volumeLimit("/no/such/folder/x.ovb"), 0);

    std::string measured;
    int64_t free = 0;
    setFreeSpaceProbeForTesting([&](const std::string& folder) {
        measured = folder;
        return free;
    });
    for (auto [bytes, expected] : { std::pair<int64_t, int32_t> { 50000, 48976 }, { -1, 0 },
             { int64_t(INT32_MAX) + 1, INT32_MAX }, { INT32_MAX, INT32_MAX - 1024 } }) {
        free = bytes;
        EXPECT_EQ(volumeLimit(archivePath("x.ovb")), expected) << bytes;
    }
    EXPECT_EQ(measured, archives.str());
    setFreeSpaceProbeForTesting({});
}

TEST_F(BackupTest, SettingsChecks)
{
    TempFolder one, two;
    auto input = [&] {
        BackupSettingsInput in;
        in.backupPath = in.backupPath2 = true;
        in.path = one.path();
        in.path2 = two.path();
        in.hour = "1";
        return in;
    };
    struct Case {
        const char* what;
        std::function<void(BackupSettingsInput&)> change;
        QString message;
        BackupSettingsProblem::Field focus;
    } cases[] = {
        { "first folder missing", [&](auto& in) { in.path = one.path() + "/x"; },
            one.path() + "/x資料夾不存在.", BackupSettingsProblem::Path },
        { "second folder missing", [&](auto& in) { in.path2 = ""; }, "資料夾不存在.",
            BackupSettingsProblem::Path2 },
        { "same folders", [&](auto& in) { in.path2 = in.path; }, "兩個備份位置不能相同.",
            BackupSettingsProblem::None },
        { "too many copies", [](auto& in) { in.totalBackup = 128; }, "保留數目必須小過128.",
            BackupSettingsProblem::None },
        { "hour too large", [](auto& in) { in.hour = "128"; }, "每小時必須小過128.",
            BackupSettingsProblem::None },
        { "hour not a number", [](auto& in) { in.hour = "1a"; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour blank", [](auto& in) { in.hour = " "; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour with an exponent", [](auto& in) { in.hour = "1e1"; }, "數值錯誤.",
            BackupSettingsProblem::None },
        { "hour with a fraction", [](auto& in) { in.hour = "12.0"; }, "數值錯誤.",
            BackupSettingsProblem::None },
        { "hour below the field", [](auto& in) { in.hour = "-129"; }, "數值錯誤.",
            BackupSettingsProblem::None },
        { "hour with a sign", [](auto& in) { in.hour = "+5"; }, "數值錯誤.", BackupSettingsProblem::None },
        { "hour far too large", [](auto& in) { in.hour = "99999999999"; }, "每小時必須小過128.",
            BackupSettingsProblem::None },
        { "hourly without exit", [](auto& in) { in.everyhour = true; }, "如選擇每小時, 必須選擇每次離開",
            BackupSettingsProblem::None },
        { "hourly at 0",
            [](auto& in) {
                in.everyhour = in.everytime = true;
                in.hour = "0";
            },
            "每小時必須輸入-127.", BackupSettingsProblem::None },
        { "hourly below 0",
            [](auto& in) {
                in.everyhour = in.everytime = true;
                in.hour = "-1";
            },
            "每小時必須輸入-127.", BackupSettingsProblem::None },
    };
    for (const Case& c : cases) {
        BackupSettingsInput in = input();
        c.change(in);
        std::optional<BackupSettingsProblem> problem = checkBackupSettings(in);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
        EXPECT_EQ(problem->focus, c.focus) << c.what;
    }
    BackupSettingsInput fine = input();
    fine.everyhour = fine.everytime = true;
    fine.hour = "127";
    fine.totalBackup = 127;
    EXPECT_FALSE(checkBackupSettings(fine));
    fine.backupPath = fine.backupPath2 = false;
    fine.path = fine.path2 = "/no/such/folder";
    EXPECT_FALSE(checkBackupSettings(fine));
    // An interval below 0 is never acted on without hourly backups.
    fine.everyhour = false;
    fine.hour = "-128";
    EXPECT_FALSE(checkBackupSettings(fine));
}
