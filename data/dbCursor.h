#pragma once

#include "data/dbDatabase.h"

enum dbCursorType { dbCursorViewOnly = 0, dbCursorForUpdate = 1 };

// A selection of records of one table and a current record among them. The selection is the
// records' identifiers in the order of the select, as they were when selected; the current record
// is fetched into the cursor's record buffer, whose texts stay valid until the next fetch.
//
// A select reads its count and a window of identifiers, and further windows as rows are reached, so
// that a page far down a long selection costs a page, not the whole selection. A selection whose
// condition the engine tests on every record is read whole in that one pass. Before anything changes
// the data while windows are still unread, the cursor reads the rest of its selection, so that
// records added or removed later never shift its rows.
class dbAnyCursor {
public:
    dbAnyCursor(const dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* db);
    ~dbAnyCursor();
    dbAnyCursor(const dbAnyCursor&) = delete;
    dbAnyCursor& operator=(const dbAnyCursor&) = delete;

    // Each select makes the first selected record current and returns how many were selected.
    int select();
    int select(const char* condition);
    int select(const dbQuery& query);

    int getNumberOfRecords() const { return total; }
    bool isEmpty() const { return total == 0; }
    bool hasCurrent() const { return current != 0; }
    bool isFirst() const { return pos == 0; }
    bool isLast() const { return pos >= 0 && pos + 1 == total; }
    oid_t currentOid() const { return current; }

    bool gotoFirst();
    bool gotoLast();
    bool gotoNext();
    bool gotoPrev();

    // Writes the record buffer back to the current record (cursor for update only).
    void update();
    // Removes the current record; the next record (or else the previous one) becomes current.
    // Raises dbException when the record is gone already.
    void remove();
    // Removes every selected record that is still there.
    void removeAllSelected();

    // Reads the identifiers of the selection not read yet (the database asks before a change).
    void readWholeSelection();
    // The database closes: the selection is what has been read.
    void detach();

protected:
    bool fetchCurrent();
    // Makes the record at `row` current; records removed since the select are passed over in the
    // walk's direction (+1 or -1). False, the cursor left as it was, when none is left there.
    bool moveTo(int row, int direction);
    void setCurrentOid(oid_t oid);
    void requireUpdate() const;
    int runSelect(const dbQuery* query, bool wholeTable);
    // Reads the window that holds `row` (0 <= row < total), reading on from the window in the
    // walk's direction when it is next to it.
    bool load(int row, int direction);
    bool complete() const { return base == 0 && int(ids.size()) == total; }
    void stopWatching();

    dbDatabase& database() const;

    const dbTableDescriptor& table;
    dbCursorType type;
    void* record;
    dbDatabase* db;
    dbTextStore texts;
    // The selection's statement and values while windows of it are unread, and where it is watched.
    const dbSelection* source = nullptr;
    std::vector<dbValue> values;
    dbDatabase* watched = nullptr;
    // Identifiers of rows base .. base + ids.size() - 1 of the selection's `total` rows.
    std::vector<oid_t> ids;
    int base = 0;
    int total = 0;
    // The current record and its row, -1 when it was reached by a reference outside the selection.
    oid_t current = 0;
    int pos = -1;
    bool wholeTable = false;
};

// The typed cursor over the records of type T.
template <class T> class dbCursor : public dbAnyCursor {
public:
    explicit dbCursor(dbCursorType type = dbCursorViewOnly, dbDatabase* db = nullptr)
        : dbAnyCursor(dbDescriptorOf<T>(), type, &buffer, db)
    {
    }
    explicit dbCursor(dbDatabase* db, dbCursorType type = dbCursorViewOnly)
        : dbCursor(type, db)
    {
    }

    T* get() { return hasCurrent() ? &buffer : nullptr; }
    T* operator->()
    {
        if (!hasCurrent())
            throw dbException(0, "no current record");
        return &buffer;
    }
    T* next() { return gotoNext() ? &buffer : nullptr; }
    T* prev() { return gotoPrev() ? &buffer : nullptr; }
    T* first() { return gotoFirst() ? &buffer : nullptr; }
    T* last() { return gotoLast() ? &buffer : nullptr; }
    dbReference<T> currentId() const { return dbReference<T>(currentOid()); }

    // Makes the record `ref` current, whether selected or not (the selection is unchanged); null
    // when it does not exist.
    T* at(dbReference<T> ref)
    {
        if (!database().exists(table, ref.getOid()))
            return nullptr;
        setCurrentOid(ref.getOid());
        return fetchCurrent() ? &buffer : nullptr;
    }

private:
    T buffer {};
};
