// The descriptions of record types and the glue between their fields and the engine's statements.
#include "data/dbTable.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace dbDetail {

void bindInt(sqlite3_stmt* s, int i, int64_t v)
{
    sqlite3_bind_int64(s, i, v);
}
void bindReal(sqlite3_stmt* s, int i, double v)
{
    sqlite3_bind_double(s, i, v);
}
// The record's texts and bytes stay in place while its statement runs; the statement's bindings are
// cleared when its use ends.
void bindText(sqlite3_stmt* s, int i, const char* v)
{
    // A null text is bound as an empty one, because a null pointer would make SQLite bind NULL.
    // FieldTraits<const char*>::holds treats null the same way, so a stored null compares as
    // unchanged.
    sqlite3_bind_text(s, i, v ? v : "", -1, SQLITE_STATIC);
}
void bindBlob(sqlite3_stmt* s, int i, const void* data, size_t size)
{
    // An empty array's pointer may be null, which would bind NULL; a non-null pointer with size 0
    // gives a blob of no bytes.
    sqlite3_bind_blob64(s, i, size ? data : "", size, SQLITE_STATIC);
}
int64_t columnInt(sqlite3_stmt* s, int c)
{
    return sqlite3_column_int64(s, c);
}
double columnReal(sqlite3_stmt* s, int c)
{
    return sqlite3_column_double(s, c);
}
const char* columnText(sqlite3_stmt* s, int c, size_t& size)
{
    // The text is asked for before its size: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then counts the converted bytes. The pointer lasts only until the
    // statement moves on, so fetch copies it with dbTextStore::add.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    size = size_t(sqlite3_column_bytes(s, c));
    return text ? text : "";
}
const void* columnBlob(sqlite3_stmt* s, int c, size_t& size)
{
    const void* data = sqlite3_column_blob(s, c);
    size = size_t(sqlite3_column_bytes(s, c));
    return data;
}

} // namespace dbDetail

const char* dbFieldDescriptor::sqlType() const
{
    switch (kind) {
    case Real:
        return "REAL";
    case Text:
        // BIG5 is not built into SQLite, so a connection has to register this collation before it
        // compares or sorts such a column.
        return "TEXT COLLATE BIG5";
    case Bytes:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

const char* dbFieldDescriptor::sqlDefault() const
{
    switch (kind) {
    case Real:
        return "0.0";
    case Text:
        return "''";
    case Bytes:
        return "x''";
    // Matches the "no date" stamp of dbDateTime; 0 would mean 1 January 1970.
    case Date:
        return "-1";
    default:
        return "0";
    }
}

const dbFieldDescriptor* dbTableDescriptor::find(const std::string& field) const
{
    for (const auto& f : fields)
        if (f->name == field)
            return f.get();
    return nullptr;
}

std::vector<const dbTableDescriptor*>& dbTableDescriptor::registry()
{
    // Created on the first call, so REGISTER works from any source file whatever the order of
    // static initialisation.
    static std::vector<const dbTableDescriptor*> tables;
    return tables;
}

const dbTableDescriptor* dbTableDescriptor::lookup(const std::string& name)
{
    for (const dbTableDescriptor* table : registry())
        if (table->name == name)
            return table;
    return nullptr;
}

void dbTextStore::Arena::clear()
{
    block = 0;
    used = 0;
}

char* dbTextStore::Arena::allocate(size_t size)
{
    // A text never spans blocks. With 500 of 512 bytes used, a request for 20 moves to the next
    // block, and the 12 left over stay idle until clear().
    while (block < blocks.size() && used + size > sizes[block]) {
        ++block;
        used = 0;
    }
    if (block == blocks.size()) {
        // Blocks start at 512 bytes and double, unless one text needs more: after 512, a request
        // for 3000 gets a block of 3000, and the next has at least 6000.
        size_t capacity = std::max<size_t>(size, sizes.empty() ? 512 : sizes.back() * 2);
        blocks.push_back(std::make_unique<char[]>(capacity));
        sizes.push_back(capacity);
        used = 0;
    }
    char* place = blocks[block].get() + used;
    used += size;
    return place;
}

const char* dbTextStore::add(const char* text, size_t size)
{
    char* copy = fetching.allocate(size + 1);
    std::memcpy(copy, text, size);
    copy[size] = '\0';
    return copy;
}

void dbTextStore::begin()
{
    fetching.clear();
}

void dbTextStore::keep()
{
    // Only ownership of the blocks changes hands, so pointers from add() stay valid. The former
    // texts' blocks are overwritten by the next fetch.
    std::swap(kept, fetching);
}
