#pragma once

#include "data/dbTypes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

// Field flags of a record description.
enum dbFieldFlags {
    INDEXED = 1, // an ordered index on the column
    HASHED = 2, // an index for equality search (the same SQLite index)
    OWNER = 4, // the array owns the records it refers to: they go with their owner
};

// Storage for the texts of records fetched by a cursor; the record's char* fields point into it
// until the next fetch. A fetch writes into a second half and keeps it only when it succeeds, so
// that a failed fetch leaves the record's texts as they were. Its memory is reused from fetch to
// fetch.
class dbTextStore {
public:
    // Copies a text (a terminating zero is added) into the half being fetched.
    const char* add(const char* text, size_t size);
    // Starts a fetch: the half being fetched is emptied.
    void begin();
    // Ends a fetch that succeeded: its texts become the kept ones.
    void keep();

private:
    struct Arena {
        std::vector<std::unique_ptr<char[]>> blocks;
        std::vector<size_t> sizes;
        size_t block = 0; // the block being filled
        size_t used = 0; // bytes used in it
        void clear();
        char* allocate(size_t size);
    };
    Arena kept;
    Arena fetching;
};

// How one field of a record is stored.
class dbFieldDescriptor {
public:
    enum Kind { Integer, Real, Boolean, Text, Date, Reference, Bytes, ReferenceArray };

    std::string name;
    Kind kind;
    int flags = 0;
    std::string refTable; // the referenced table of a reference or reference array
    std::string inverse; // the other side of an owned array and its owner reference

    dbFieldDescriptor(std::string name, Kind kind, int flags)
        : name(std::move(name))
        , kind(kind)
        , flags(flags)
    {
    }
    virtual ~dbFieldDescriptor() = default;

    bool isArrayTable() const { return kind == ReferenceArray; }
    const char* sqlType() const;
    const char* sqlDefault() const;

    // Column fields: bind the field's value, or fetch the column into the field.
    virtual void bind(sqlite3_stmt* stmt, int index, const void* record) const = 0;
    virtual void fetch(sqlite3_stmt* stmt, int column, void* record, dbTextStore& texts) const = 0;
    // Whether the column of a fetched row holds the field's value.
    virtual bool holds(sqlite3_stmt* stmt, int column, const void* record) const = 0;
    // Reference fields and reference arrays: the identifiers they hold.
    virtual oid_t getRef(const void*) const { return 0; }
    virtual void setRef(void*, oid_t) const { }
    virtual std::vector<oid_t> getRefs(const void*) const { return {}; }
    virtual void setRefs(void*, const std::vector<oid_t>&) const { }
};

// The description of one record type: its table name and fields in stored order.
class dbTableDescriptor {
public:
    std::string name;
    std::vector<std::unique_ptr<dbFieldDescriptor>> fields;
    // Indexes over several columns, each its column names in order.
    std::vector<std::vector<std::string>> indexes;

    explicit dbTableDescriptor(std::string name)
        : name(std::move(name))
    {
    }

    const dbFieldDescriptor* find(const std::string& field) const;
    // The link table that holds a reference array's identifiers in order.
    std::string arrayTable(const dbFieldDescriptor& field) const { return name + "_" + field.name; }

    // Every described table, in registration order.
    static std::vector<const dbTableDescriptor*>& registry();
    static const dbTableDescriptor* lookup(const std::string& name);
};

namespace dbDetail {

void bindInt(sqlite3_stmt*, int, int64_t);
void bindReal(sqlite3_stmt*, int, double);
void bindText(sqlite3_stmt*, int, const char*);
void bindBlob(sqlite3_stmt*, int, const void*, size_t);
int64_t columnInt(sqlite3_stmt*, int);
double columnReal(sqlite3_stmt*, int);
const char* columnText(sqlite3_stmt*, int, size_t& size);
const void* columnBlob(sqlite3_stmt*, int, size_t& size);

template <class F> struct FieldTraits;

template <class I>
requires std::is_integral_v<I>
struct FieldTraits<I> {
    static constexpr dbFieldDescriptor::Kind kind
        = std::is_same_v<I, bool> ? dbFieldDescriptor::Boolean : dbFieldDescriptor::Integer;
    static void bind(sqlite3_stmt* s, int i, const I& v) { bindInt(s, i, int64_t(v)); }
    static void fetch(sqlite3_stmt* s, int c, I& v, dbTextStore&) { v = static_cast<I>(columnInt(s, c)); }
    static bool holds(sqlite3_stmt* s, int c, const I& v) { return columnInt(s, c) == int64_t(v); }
};

template <class R>
requires std::is_floating_point_v<R>
struct FieldTraits<R> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::Real;
    static void bind(sqlite3_stmt* s, int i, const R& v) { bindReal(s, i, double(v)); }
    static void fetch(sqlite3_stmt* s, int c, R& v, dbTextStore&) { v = static_cast<R>(columnReal(s, c)); }
    static bool holds(sqlite3_stmt* s, int c, const R& v) { return columnReal(s, c) == double(v); }
};

template <> struct FieldTraits<const char*> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::Text;
    static void bind(sqlite3_stmt* s, int i, const char* v) { bindText(s, i, v); }
    static void fetch(sqlite3_stmt* s, int c, const char*& v, dbTextStore& texts)
    {
        size_t size = 0;
        const char* text = columnText(s, c, size);
        v = texts.add(text, size);
    }
    static bool holds(sqlite3_stmt* s, int c, const char* v)
    {
        size_t size = 0;
        const char* text = columnText(s, c, size);
        const char* value = v ? v : "";
        return std::strlen(value) == size && std::memcmp(text, value, size) == 0;
    }
};

template <> struct FieldTraits<dbDateTime> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::Date;
    static void bind(sqlite3_stmt* s, int i, const dbDateTime& v) { bindInt(s, i, v.stamp); }
    static void fetch(sqlite3_stmt* s, int c, dbDateTime& v, dbTextStore&) { v.stamp = columnInt(s, c); }
    static bool holds(sqlite3_stmt* s, int c, const dbDateTime& v) { return columnInt(s, c) == v.stamp; }
};

template <class T> struct FieldTraits<dbReference<T>> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::Reference;
    static void bind(sqlite3_stmt* s, int i, const dbReference<T>& v) { bindInt(s, i, v.getOid()); }
    static void fetch(sqlite3_stmt* s, int c, dbReference<T>& v, dbTextStore&)
    {
        v = dbReference<T>(columnInt(s, c));
    }
    static bool holds(sqlite3_stmt* s, int c, const dbReference<T>& v)
    {
        return columnInt(s, c) == v.getOid();
    }
};

template <> struct FieldTraits<dbArray<int1>> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::Bytes;
    static void bind(sqlite3_stmt* s, int i, const dbArray<int1>& v) { bindBlob(s, i, v.base(), v.length()); }
    static void fetch(sqlite3_stmt* s, int c, dbArray<int1>& v, dbTextStore&)
    {
        size_t size = 0;
        const void* data = columnBlob(s, c, size);
        v.assign(static_cast<const int1*>(data), size);
    }
    static bool holds(sqlite3_stmt* s, int c, const dbArray<int1>& v)
    {
        size_t size = 0;
        const void* data = columnBlob(s, c, size);
        return size == v.length() && (size == 0 || std::memcmp(data, v.base(), size) == 0);
    }
};

template <class T> struct FieldTraits<dbArray<dbReference<T>>> {
    static constexpr dbFieldDescriptor::Kind kind = dbFieldDescriptor::ReferenceArray;
    static void bind(sqlite3_stmt*, int, const dbArray<dbReference<T>>&) { }
    static void fetch(sqlite3_stmt*, int, dbArray<dbReference<T>>&, dbTextStore&) { }
    static bool holds(sqlite3_stmt*, int, const dbArray<dbReference<T>>&) { return true; }
};

template <class F> struct RefTarget {
    using type = void;
};
template <class T> struct RefTarget<dbReference<T>> {
    using type = T;
};
template <class T> struct RefTarget<dbArray<dbReference<T>>> {
    using type = T;
};

template <class R, class F> class MemberField : public dbFieldDescriptor {
public:
    MemberField(std::string name, F R::*member, int flags)
        : dbFieldDescriptor(std::move(name), FieldTraits<F>::kind, flags)
        , member(member)
    {
    }
    void bind(sqlite3_stmt* s, int i, const void* rec) const override
    {
        FieldTraits<F>::bind(s, i, static_cast<const R*>(rec)->*member);
    }
    void fetch(sqlite3_stmt* s, int c, void* rec, dbTextStore& texts) const override
    {
        FieldTraits<F>::fetch(s, c, static_cast<R*>(rec)->*member, texts);
    }
    bool holds(sqlite3_stmt* s, int c, const void* rec) const override
    {
        return FieldTraits<F>::holds(s, c, static_cast<const R*>(rec)->*member);
    }
    oid_t getRef(const void* rec) const override
    {
        if constexpr (FieldTraits<F>::kind == Reference)
            return (static_cast<const R*>(rec)->*member).getOid();
        return 0;
    }
    void setRef(void* rec, oid_t oid) const override
    {
        if constexpr (FieldTraits<F>::kind == Reference)
            static_cast<R*>(rec)->*member = F(oid);
    }
    std::vector<oid_t> getRefs(const void* rec) const override
    {
        std::vector<oid_t> out;
        if constexpr (FieldTraits<F>::kind == ReferenceArray)
            for (const auto& ref : static_cast<const R*>(rec)->*member)
                out.push_back(ref.getOid());
        return out;
    }
    void setRefs(void* rec, const std::vector<oid_t>& oids) const override
    {
        if constexpr (FieldTraits<F>::kind == ReferenceArray) {
            F& array = static_cast<R*>(rec)->*member;
            array.clear();
            for (oid_t oid : oids)
                array.append(typename F::value_type(oid));
        }
    }

private:
    F R::*member;
};

} // namespace dbDetail

// Used by a record's dbDescribe to list its fields in stored order.
template <class R> class dbTableBuilder {
public:
    explicit dbTableBuilder(dbTableDescriptor& table)
        : table(table)
    {
    }

    template <class F> dbTableBuilder& field(const char* name, F R::*member, int flags = 0)
    {
        auto f = std::make_unique<dbDetail::MemberField<R, F>>(name, member, flags);
        using Target = typename dbDetail::RefTarget<F>::type;
        if constexpr (!std::is_void_v<Target>)
            f->refTable = Target::dbTableName;
        table.fields.push_back(std::move(f));
        return *this;
    }

    // A reference array that owns its records, kept consistent with their reference field `inverse`.
    template <class F> dbTableBuilder& owner(const char* name, F R::*member, const char* inverse)
    {
        field(name, member, OWNER);
        table.fields.back()->inverse = inverse;
        return *this;
    }

    // The reference field of an owned record, the other side of its owner's array `inverse`.
    template <class F>
    dbTableBuilder& relation(const char* name, F R::*member, const char* inverse, int flags = 0)
    {
        field(name, member, flags);
        table.fields.back()->inverse = inverse;
        return *this;
    }

    // An index over several columns, for searches and orders that use them together.
    dbTableBuilder& index(std::initializer_list<const char*> columns)
    {
        table.indexes.emplace_back(columns.begin(), columns.end());
        return *this;
    }

private:
    dbTableDescriptor& table;
};

// The description of record type T, built once from T::dbDescribe and registered.
template <class T> const dbTableDescriptor& dbDescriptorOf()
{
    static const dbTableDescriptor* descriptor = [] {
        auto* table = new dbTableDescriptor(T::dbTableName);
        dbTableBuilder<T> builder(*table);
        T::dbDescribe(builder);
        dbTableDescriptor::registry().push_back(table);
        return table;
    }();
    return *descriptor;
}

// Registers a record type at start-up, so that every database opened has its table.
#define REGISTER(T) [[maybe_unused]] static const dbTableDescriptor& dbRegistration_##T = dbDescriptorOf<T>()
