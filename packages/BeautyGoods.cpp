#include "packages/BeautyGoods.h"

#include "data/dbCursor.h"

QString deleteBeauty(dbReference<Beauty> beauty)
{
    dbQuery query;
    query = "beauty=", beauty;
    dbCursor<BeautyUse> uses;
    if (uses.select(query) > 0)
        return QStringLiteral("有會員使用這美容貨品, 不能刪除.");
    dbCursor<Beauty> record(dbCursorForUpdate);
    if (record.at(beauty))
        record.remove();
    return {};
}
