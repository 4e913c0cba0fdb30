#include "ui/ActionGuard.h"

#include "controls/ALEdit.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "ui/Dialogs.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <sqlite3.h>

namespace {

// Whether the text is written for the user already: its first line holds a Chinese character.
bool isChineseText(const QString& text)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    return std::any_of(firstLine.begin(), firstLine.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

// What the database's error means for the user, by its SQLite result code.
QString databaseTrouble(int code)
{
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("資料庫寫入失敗: 磁碟已滿.");
    case SQLITE_IOERR:
        return QStringLiteral("資料庫寫入失敗: 磁碟讀寫錯誤.");
    case SQLITE_READONLY:
        return QStringLiteral("資料庫寫入失敗: 資料庫檔案不能寫入.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("資料庫正被使用, 請稍後再試.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("資料庫檔案已損壞.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("不能開啟資料庫檔案.");
    default:
        return QStringLiteral("資料庫操作失敗.");
    }
}

// The error as the user reads it: a Chinese line saying what failed, the technical detail below.
QString shownError(const std::exception& error)
{
    const QString detail = QString::fromUtf8(error.what());
    const auto* database = dynamic_cast<const dbException*>(&error);
    if (database && database->getErrCode() != 0)
        return databaseTrouble(database->getErrCode()) + QLatin1Char('\n') + detail;
    if (isChineseText(detail))
        return detail;
    if (dynamic_cast<const ConversionError*>(&error))
        return QStringLiteral("數值錯誤.") + QLatin1Char('\n') + detail;
    return QStringLiteral("操作失敗.") + QLatin1Char('\n') + detail;
}

} // namespace

bool runAction(QWidget* owner, const std::function<void()>& action)
{
    QString error;
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        error = shownError(e);
    }
    // The rollback can fail too (a lost file); the first error is the one worth showing.
    try {
        mainDatabase.rollback();
    } catch (const std::exception&) {
    }
    warningBox(error, owner);
    return false;
}

void guardedOnEnter(QWidget* owner, TALEdit* field, std::function<void()> action)
{
    field->setOnEnter([owner, action = std::move(action)] { runAction(owner, action); });
}
