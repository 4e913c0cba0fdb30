#include "ui/ActionGuard.h"

#include "backup/SmallDisk.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "support/WindowTest.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

class ActionGuardTest : public WindowTest { };

} // namespace

TEST_F(ActionGuardTest, ErrorsAreToldInChineseWithTheTechnicalTextBelow)
{
    struct Case {
        std::function<void()> action;
        QString shown;
    };
    const Case cases[] = {
        { [] { throw dbException(SQLITE_FULL, "COMMIT: database or disk is full"); },
            "資料庫寫入失敗: 磁碟已滿.\nCOMMIT: database or disk is full" },
        { [] { throw dbException(SQLITE_IOERR_WRITE, "INSERT: disk I/O error"); },
            "資料庫寫入失敗: 磁碟讀寫錯誤.\nINSERT: disk I/O error" },
        { [] { throw dbException(SQLITE_BUSY, "BEGIN: database is locked"); },
            "資料庫正被使用, 請稍後再試.\nBEGIN: database is locked" },
        { [] { throw dbException(0, "record no longer exists: Sale 7"); },
            "操作失敗.\nrecord no longer exists: Sale 7" },
        { [] { throw ConversionError("12,5"); }, "數值錯誤.\n'12,5' is not a valid number" },
        // A message written for the user already is shown as it is.
        { [] { throw dbException(0, "這單次消費已不存在."); }, "這單次消費已不存在." },
        { [] { throw std::runtime_error("貨品 'C1' 的存貨數量超出範圍."); },
            "貨品 'C1' 的存貨數量超出範圍." },
    };
    for (const Case& c : cases) {
        dialogs.warning(false, c.shown);
        EXPECT_FALSE(runAction(nullptr, c.action));
    }
    EXPECT_TRUE(runAction(nullptr, [] {}));
}

TEST_F(ActionGuardTest, AFullDiskIsToldInChinese)
{
    SmallDisk small(1 << 20);
    if (!small.mounted())
        GTEST_SKIP() << small.whyNot();
    mainDatabase.rootPath = small.str();
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    mainDatabase.commit();
    small.fillUntilFree(16 << 10);

    dialogs.warning(false);
    const bool ran = runAction(nullptr, [] {
        const std::string note(4000, 'x');
        for (int i = 0; i < 1000; ++i) {
            Member member;
            member.id = "A001";
            member.remark = note.c_str();
            insert(member);
        }
        mainDatabase.commit();
    });
    EXPECT_FALSE(ran);
    const QStringList lines = dialogs.said().value(0).split('\n');
    ASSERT_EQ(lines.size(), 2) << dialogs.said().value(0).toStdString();
    EXPECT_EQ(lines[0], "資料庫寫入失敗: 磁碟已滿.");
    EXPECT_TRUE(lines[1].contains("database or disk is full")) << lines[1].toStdString();
    mainDatabase.close();
    mainDatabase.rootPath.clear();
}
