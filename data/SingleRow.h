#pragma once

#include "data/dbCursor.h"

#include <type_traits>
#include <utility>

// The single-row convention of the settings tables: select the whole table and use its first row;
// when the table is empty, insert `defaults` first (in the open transaction, durable with the next
// commit). Works with dbCursor<T> and KesraCursor<T>, view-only or for update; returns the row.
template <class Cursor, class T = std::remove_pointer_t<decltype(std::declval<Cursor&>().get())>>
T* selectSingleRow(Cursor& cursor, T defaults = T())
{
    if (cursor.select() == 0) {
        insert(defaults);
        cursor.select();
    }
    return cursor.get();
}
