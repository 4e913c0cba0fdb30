/*
 * Walks the records that a query selects while holding only a window of their identifiers: ids
 * covers the rows from base on, total counts the selection and pos is the current row. runSelect
 * reads the first window; moveTo has load bring in others and fetches the record into the caller's
 * buffer. While rows remain unread, source and values let the query be repeated and the database
 * has the cursor registered through watch. Once the identifiers are complete, that tie is dropped.
 */
#include "data/dbCursor.h"

#include <algorithm>

namespace {

// Identifiers read at once when a row beyond those read is reached; a walk onwards doubles it.
constexpr int windowSize = 128;

} // namespace

dbAnyCursor::dbAnyCursor(const dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* db)
    : table(table)
    , type(type)
    , record(record)
    , db(db)
{
}

dbAnyCursor::~dbAnyCursor()
{
    // The database was handed this cursor's address by watch, so it must be taken back before the
    // object goes.
    stopWatching();
}

dbDatabase& dbAnyCursor::database() const
{
    dbDatabase* target = db ? db : dbDatabase::current();
    if (!target || !target->isOpen())
        throw dbException(0, "database not open");
    return *target;
}

void dbAnyCursor::stopWatching()
{
    if (watched)
        watched->unwatch(this);
    watched = nullptr;
    source = nullptr;
}

void dbAnyCursor::detach()
{
    watched = nullptr;
    source = nullptr;
    // Without source no further rows can be read, so the selection now ends with the last
    // identifier held. Unlike stopWatching, this does not call unwatch.
    total = base + int(ids.size());
}

int dbAnyCursor::runSelect(const dbQuery* query, bool whole)
{
    // This comes first because source and values still belong to the previous selection.
    stopWatching();
    dbDatabase& target = database();
    ids.clear();
    base = 0;
    total = 0;
    current = 0;
    pos = -1;
    wholeTable = whole;
    const dbSelection& selection = target.selection(table, query);
    static const std::vector<dbValue> none;
    const std::vector<dbValue>& given = query ? query->values() : none;
    // A selection that scans is read to its end at once; any other starts with one window.
    target.readSelected(selection, given, 0, selection.scans ? -1 : windowSize, ids);
    total = int(ids.size());
    // Fewer than 128 identifiers show that the selection has ended, which saves the count. Exactly
    // 128 may or may not be all of them.
    if (!selection.scans && total == windowSize) {
        total = int(target.countSelected(selection, given));
        if (!complete()) {
            // The values are copied because the query may be gone when the next window is read;
            // select(const char*) passes a local one.
            values = given;
            source = &selection;
            watched = &target;
            target.watch(this);
        }
    }
    if (total > 0)
        moveTo(0, +1);
    // The move may have lowered total by dropping records that no longer exist.
    return total;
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

void dbAnyCursor::readWholeSelection()
{
    if (!source)
        return;
    std::vector<oid_t> all;
    // The read must precede stopWatching, which clears source.
    database().readSelected(*source, values, 0, -1, all);
    stopWatching();
    ids = std::move(all);
    base = 0;
    total = int(ids.size());
}

bool dbAnyCursor::load(int row, int direction)
{
    const int size = int(ids.size());
    if (row >= base && row < base + size)
        return true;
    if (!source)
        return false;
    dbDatabase& target = database();
    // A walk onwards appends as many rows as are held, at least 128, so the window grows from 128
    // to 256 and then 512.
    if (row == base + size) {
        target.readSelected(*source, values, row, std::max(windowSize, size), ids);
    } else if (row == base - 1) {
        // Walking backwards, the count is capped by the rows that exist before base: from base 40
        // only 40 are read.
        const int count = std::min(base, std::max(windowSize, size));
        std::vector<oid_t> before;
        target.readSelected(*source, values, base - count, count, before);
        ids.insert(ids.begin(), before.begin(), before.end());
        base -= count;
    } else {
        ids.clear();
        // A jump replaces the window, placing the row at its end when moving back: row 999 gives
        // base 872, ready for further steps backwards.
        base = direction < 0 ? std::max(0, row - windowSize + 1) : row;
        target.readSelected(*source, values, base, windowSize, ids);
    }
    if (complete())
        stopWatching();
    return row >= base && row < base + int(ids.size());
}

bool dbAnyCursor::fetchCurrent()
{
    if (!hasCurrent())
        return false;
    return database().fetch(table, current, record, texts);
}

bool dbAnyCursor::moveTo(int row, int direction)
{
    // Records removed since the select leave the selection as the walk meets them, so that it
    // goes on to the next record still there.
    while (row >= 0 && row < total && load(row, direction)) {
        const oid_t oid = ids[row - base];
        if (database().fetch(table, oid, record, texts)) {
            pos = row;
            current = oid;
            return true;
        }
        // The next identifier slides into this row, so a forward walk tries the same row again
        // while a backward walk steps down.
        ids.erase(ids.begin() + (row - base));
        --total;
        if (pos == row) {
            pos = -1; // the current record itself is gone
            current = 0;
        } else if (pos > row) {
            --pos;
        }
        if (direction < 0)
            --row;
    }
    return false;
}

void dbAnyCursor::setCurrentOid(oid_t oid)
{
    current = oid;
    // An identifier outside the selection still becomes current, but pos stays -1 and gotoNext and
    // gotoPrev then return false. The record itself is not fetched here.
    pos = -1;
    auto found = std::find(ids.begin(), ids.end(), oid);
    // The identifier may lie in a part not read yet, so the whole selection is read before giving
    // up.
    if (found == ids.end() && source) {
        readWholeSelection();
        found = std::find(ids.begin(), ids.end(), oid);
    }
    if (found != ids.end())
        pos = base + int(found - ids.begin());
}

bool dbAnyCursor::gotoFirst()
{
    return moveTo(0, +1);
}
bool dbAnyCursor::gotoLast()
{
    return moveTo(total - 1, -1);
}
bool dbAnyCursor::gotoNext()
{
    // Without the test, a pos of -1 would lead to row 0 as if it were the next one.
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
    database().updateRecord(table, current, record);
}

void dbAnyCursor::remove()
{
    requireUpdate();
    // The removal has the selection read whole first (when it is not yet), so rows stay in step.
    database().removeRecord(table, current);
    current = 0;
    // A current record that has no row in the selection leaves nothing to take out of ids.
    if (pos < 0)
        return;
    const int removed = pos;
    ids.erase(ids.begin() + (removed - base));
    --total;
    pos = -1;
    // The following record now has the removed one's row. After the last of three rows is removed,
    // row 2 no longer exists and the cursor goes to row 1.
    if (!moveTo(removed, +1))
        moveTo(removed - 1, -1);
}

void dbAnyCursor::removeAllSelected()
{
    if (type != dbCursorForUpdate)
        throw dbException(0, "cursor is read-only: " + table.name);
    // Reading everything first also ends the watching, so the removals below find no unread rows
    // to bring in while the loop runs over ids.
    readWholeSelection();
    // A selected record that is gone already (removed with its owner, or by another cursor) is
    // passed over.
    for (oid_t oid : ids)
        if (database().exists(table, oid))
            database().removeRecord(table, oid);
    ids.clear();
    base = 0;
    total = 0;
    current = 0;
    pos = -1;
}
