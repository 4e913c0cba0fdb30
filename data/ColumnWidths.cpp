#include "data/ColumnWidths.h"

#include "data/Records.h"
#include "data/dbCursor.h"

std::map<int, int> storedColumnWidths(int type)
{
    std::map<int, int> widths;
    dbCursor<ColWidth> rows;
    dbQuery query;
    query = "type=", type, "order by col";
    if (rows.select(query) > 0)
        do
            widths[rows->col] = rows->width;
        while (rows.gotoNext());
    return widths;
}

QList<int> restoreColumnWidths(int type, const QList<int>& designed)
{
    QList<int> widths = designed;
    std::map<int, int> stored = storedColumnWidths(type);
    for (int col = 0; col < designed.size(); ++col) {
        auto found = stored.find(col);
        if (found != stored.end()) {
            widths[col] = found->second;
            continue;
        }
        ColWidth row;
        row.type = int1(type);
        row.col = int1(col);
        row.width = int2(designed[col]);
        insert(row);
    }
    return widths;
}

int storeColumnWidths(int type, const QList<int>& widths)
{
    dbCursor<ColWidth> rows(dbCursorForUpdate);
    dbQuery query;
    query = "type=", type;
    int written = 0;
    if (rows.select(query) > 0)
        do {
            if (rows->col < 0 || rows->col >= widths.size())
                continue;
            rows->width = int2(widths[rows->col]);
            rows.update();
            ++written;
        } while (rows.gotoNext());
    return written;
}
