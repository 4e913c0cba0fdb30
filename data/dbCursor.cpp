#include "data/dbCursor.h"

#include <algorithm>

dbAnyCursor::dbAnyCursor(const dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* db)
    : table(table)
    , type(type)
    , record(record)
    , db(db)
{
}

dbDatabase& dbAnyCursor::database() const
{
    dbDatabase* target = db ? db : dbDatabase::current();
    if (!target || !target->isOpen())
        throw dbException(0, "database not open");
    return *target;
}

int dbAnyCursor::runSelect(const dbQuery* query, bool whole)
{
    ids = database().selectIds(table, query);
    wholeTable = whole;
    pos = -1;
    outside = 0;
    if (!ids.empty())
        moveTo(0, +1);
    return int(ids.size());
}

int dbAnyCursor::select()
{
    return runSelect(nullptr, true);
}

int dbAnyCursor::select(const char* condition)
{
    dbQuery query;
    query.append(condition);
    return runSelect(&query, false);
}

int dbAnyCursor::select(const dbQuery& query)
{
    return runSelect(&query, false);
}

bool dbAnyCursor::fetchCurrent()
{
    if (!hasCurrent())
        return false;
    return database().fetch(table, currentOid(), record, texts);
}

bool dbAnyCursor::moveTo(int index, int direction)
{
    // Records removed since the select leave the selection as the walk meets them, so that it
    // goes on to the next record still there.
    while (index >= 0 && index < int(ids.size())) {
        if (database().fetch(table, ids[index], record, texts)) {
            pos = index;
            outside = 0;
            return true;
        }
        ids.erase(ids.begin() + index);
        if (pos == index)
            pos = -1; // the current record itself is gone
        else if (pos > index)
            --pos;
        if (direction < 0)
            --index;
    }
    return false;
}

void dbAnyCursor::setCurrentOid(oid_t oid)
{
    auto found = std::find(ids.begin(), ids.end(), oid);
    if (found == ids.end()) {
        pos = -1;
        outside = oid;
    } else {
        pos = int(found - ids.begin());
        outside = 0;
    }
}

bool dbAnyCursor::gotoFirst()
{
    return moveTo(0, +1);
}
bool dbAnyCursor::gotoLast()
{
    return moveTo(int(ids.size()) - 1, -1);
}
bool dbAnyCursor::gotoNext()
{
    return pos >= 0 && moveTo(pos + 1, +1);
}
bool dbAnyCursor::gotoPrev()
{
    return pos > 0 && moveTo(pos - 1, -1);
}

void dbAnyCursor::requireUpdate() const
{
    if (type != dbCursorForUpdate)
        throw dbException(0, "cursor is read-only: " + table.name);
    if (!hasCurrent())
        throw dbException(0, "no current record: " + table.name);
}

void dbAnyCursor::update()
{
    requireUpdate();
    database().updateRecord(table, currentOid(), record);
}

void dbAnyCursor::remove()
{
    requireUpdate();
    database().removeRecord(table, currentOid());
    if (pos < 0) {
        outside = 0;
        return;
    }
    const int removed = pos;
    ids.erase(ids.begin() + removed);
    pos = -1;
    if (!moveTo(removed, +1))
        moveTo(removed - 1, -1);
}

void dbAnyCursor::removeAllSelected()
{
    if (type != dbCursorForUpdate)
        throw dbException(0, "cursor is read-only: " + table.name);
    // A selected record that is gone already (removed with its owner, or by another cursor) is
    // passed over.
    for (oid_t oid : ids)
        if (database().exists(table, oid))
            database().removeRecord(table, oid);
    ids.clear();
    pos = -1;
    outside = 0;
}
