#pragma once

#include "data/dbCursor.h"

// A cursor that knows the 0-based row of its current record within the selection, for combo
// boxes and paged grids that map an item index or a page offset back to a record.
class KesraAnyCursor : public dbAnyCursor {
public:
    using dbAnyCursor::dbAnyCursor;

    int select();
    int select(const char* condition);
    int select(const dbQuery& query);
    bool gotoFirst();
    bool gotoLast();
    bool gotoNext();
    bool gotoPrev();
    // Makes row n of the selection current; false when there is no such row. Past the end of a
    // whole-table selection the cursor stays on the last record.
    bool gotoRow(int n);
    int currentRow() const { return row; }
    // Removes the current record; the next one (or else the previous one) becomes current.
    void remove();

protected:
    // The row follows the position of a current record within the selection; `moved` is passed on.
    bool follow(bool moved);

    int row = 0;
};

template <class T> class KesraCursor : public KesraAnyCursor {
public:
    explicit KesraCursor(dbCursorType type = dbCursorViewOnly, dbDatabase* db = nullptr)
        : KesraAnyCursor(dbDescriptorOf<T>(), type, &buffer, db)
    {
    }

    T* operator->()
    {
        if (!hasCurrent())
            throw dbException(0, "no current record");
        return &buffer;
    }
    T* get() { return hasCurrent() ? &buffer : nullptr; }
    T* next() { return gotoNext() ? &buffer : nullptr; }
    T* last() { return gotoLast() ? &buffer : nullptr; }
    T* at(int n) { return gotoRow(n) ? &buffer : nullptr; }

    // The record `ref` designates, made current; the row becomes its row when the selection holds
    // it and is left as it was otherwise. Null for a null reference or a removed record.
    T* at(dbReference<T> ref)
    {
        if (!database().exists(table, ref.getOid()))
            return nullptr;
        setCurrentOid(ref.getOid());
        return follow(fetchCurrent()) ? &buffer : nullptr;
    }

    dbReference<T> currentId() const { return dbReference<T>(currentOid()); }

    // Finds `ref` in the selection; its row becomes current. Null and row -1 when it is not there.
    T* locate(dbReference<T> ref)
    {
        if (!gotoFirst()) {
            row = -1;
            return nullptr;
        }
        while (currentOid() != ref.getOid()) {
            if (!gotoNext()) {
                row = -1;
                return nullptr;
            }
        }
        return &buffer;
    }

private:
    T buffer {};
};
