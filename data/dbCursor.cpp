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
        moveTo(0);
    return int(ids.size());
}

int dbAnyCursor::select() { return runSelect(nullptr, true); }

int dbAnyCursor::select(const char* condition)
{
    dbQuery query;
    query.append(condition);
    return runSelect(&query, false);
}

int dbAnyCursor::select(const dbQuery& query) { return runSelect(&query, false); }

bool dbAnyCursor::fetchCurrent()
{
    if (!hasCurrent())
        return false;
    return database().fetch(table, currentOid(), record, texts);
}

bool dbAnyCursor::moveTo(int index)
{
    if (index < 0 || index >= int(ids.size()))
        return false;
    pos = index;
    outside = 0;
    return fetchCurrent();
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

bool dbAnyCursor::gotoFirst() { return moveTo(0); }
bool dbAnyCursor::gotoLast() { return moveTo(int(ids.size()) - 1); }
bool dbAnyCursor::gotoNext() { return pos >= 0 && moveTo(pos + 1); }
bool dbAnyCursor::gotoPrev() { return pos > 0 && moveTo(pos - 1); }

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
    ids.erase(ids.begin() + pos);
    if (ids.empty()) {
        pos = -1;
        return;
    }
    if (pos >= int(ids.size()))
        pos = int(ids.size()) - 1;
    fetchCurrent();
}

void dbAnyCursor::removeAllSelected()
{
    if (type != dbCursorForUpdate)
        throw dbException(0, "cursor is read-only: " + table.name);
    for (oid_t oid : ids)
        database().removeRecord(table, oid);
    ids.clear();
    pos = -1;
    outside = 0;
}
