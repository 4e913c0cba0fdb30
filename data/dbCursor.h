#pragma once

#include "data/dbDatabase.h"

enum dbCursorType { dbCursorViewOnly = 0, dbCursorForUpdate = 1 };

// A selection of records of one table and a current record among them. The selection is the
// records' identifiers in the order of the select; the current record is fetched into the
// cursor's record buffer, whose texts stay valid until the next fetch.
class dbAnyCursor {
public:
    dbAnyCursor(const dbTableDescriptor& table, dbCursorType type, void* record, dbDatabase* db);
    dbAnyCursor(const dbAnyCursor&) = delete;
    dbAnyCursor& operator=(const dbAnyCursor&) = delete;

    // Each select makes the first selected record current and returns how many were selected.
    int select();
    int select(const char* condition);
    int select(const dbQuery& query);

    int getNumberOfRecords() const { return int(ids.size()); }
    bool isEmpty() const { return ids.empty(); }
    bool hasCurrent() const { return pos >= 0 || outside != 0; }
    bool isFirst() const { return pos == 0; }
    bool isLast() const { return pos >= 0 && pos + 1 == int(ids.size()); }
    oid_t currentOid() const { return pos >= 0 ? ids[pos] : outside; }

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

protected:
    bool fetchCurrent();
    // Makes the record at `index` current; records removed since the select are passed over in
    // the walk's direction (+1 or -1). False, the cursor left as it was, when none is left there.
    bool moveTo(int index, int direction);
    void setCurrentOid(oid_t oid);
    void requireUpdate() const;
    int runSelect(const dbQuery* query, bool wholeTable);

    dbDatabase& database() const;

    const dbTableDescriptor& table;
    dbCursorType type;
    void* record;
    dbDatabase* db;
    dbTextStore texts;
    std::vector<oid_t> ids;
    int pos = -1;
    // A current record reached by reference that the selection does not hold; the selection
    // stays as it was.
    oid_t outside = 0;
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
