#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Field types of the record descriptions.
using int1 = int8_t;
using int2 = int16_t;
using int4 = int32_t;
using int8 = int64_t;
using real4 = float;
using real8 = double;

// Object identifier of a record: its row id, never reused. 0 designates no record.
using oid_t = int64_t;

// A date and time as seconds since 1 January 1970 00:00 UTC; -1 is "no date".
class dbDateTime {
public:
    int64_t stamp = -1;

    dbDateTime() = default;
    explicit dbDateTime(int64_t seconds)
        : stamp(seconds)
    {
    }

    // The program's clock; tests may set it (see setCurrentTimeForTesting in Dates.h).
    static dbDateTime current();

    bool isValid() const { return stamp != -1; }
    friend auto operator<=>(const dbDateTime&, const dbDateTime&) = default;
};

// The object identifier of a record of type T (0 = none).
template <class T> class dbReference {
public:
    dbReference() = default;
    explicit dbReference(oid_t id)
        : oid(id)
    {
    }

    oid_t getOid() const { return oid; }
    bool isNull() const { return oid == 0; }
    void setNull() { oid = 0; }
    friend auto operator<=>(const dbReference&, const dbReference&) = default;

private:
    oid_t oid = 0;
};

// A variable-length array of a record: bytes (dbArray<int1>) or references.
template <class T> class dbArray {
public:
    using value_type = T;

    dbArray() = default;
    dbArray(std::initializer_list<T> items)
        : items(items)
    {
    }
    dbArray(const T* data, size_t count)
        : items(data, data + count)
    {
    }

    size_t length() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const T& operator[](size_t i) const { return items[i]; }
    T& operator[](size_t i) { return items[i]; }
    const T& get(size_t i) const { return items.at(i); }
    void putat(size_t i, const T& value) { items.at(i) = value; }
    void append(const T& value) { items.push_back(value); }
    void insert(const T& value, size_t pos = 0) { items.insert(items.begin() + pos, value); }
    void remove(size_t pos, size_t count = 1)
    {
        items.erase(items.begin() + pos, items.begin() + pos + count);
    }
    void resize(size_t n) { items.resize(n); }
    void clear() { items.clear(); }
    void assign(const T* data, size_t count) { items.assign(data, data + count); }
    const T* base() const { return items.data(); }
    T* base() { return items.data(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool operator==(const dbArray&) const = default;

private:
    std::vector<T> items;
};
