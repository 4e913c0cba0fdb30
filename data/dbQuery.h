#pragma once

#include "data/dbTypes.h"

#include <QString>
#include <string>
#include <variant>
#include <vector>

// A value bound to a query parameter or read from a result; std::monostate is NULL.
using dbValue = std::variant<std::monostate, int64_t, double, std::string>;

// A condition built fragment by fragment: SQL text alternating with values, which are always bound
// as parameters and never pasted into the text.
//
//   q = "member=", memberRef, "and transDate>=", fromDate, "order by transDate";
//
// Texts alternate: a text that follows a fragment is a value, one that follows a value is a
// fragment. Numbers, references, dates and booleans are always values.
class dbQuery {
public:
    dbQuery() = default;
    dbQuery(const char* text) { append(text); }

    dbQuery& operator=(const char* text)
    {
        reset();
        return append(text);
    }
    dbQuery& reset();

    // SQL text and bound values, explicitly.
    dbQuery& append(const char* text);
    dbQuery& bind(dbValue value);

    dbQuery& operator,(const char* text) { return expectValue ? bind(std::string(text)) : append(text); }
    dbQuery& operator,(const std::string& text) { return expectValue ? bind(text) : append(text.c_str()); }
    dbQuery& operator,(const QString& text) { return (*this, text.toStdString()); }
    dbQuery& operator,(bool value) { return bind(int64_t(value)); }
    dbQuery& operator,(int value) { return bind(int64_t(value)); }
    dbQuery& operator,(long value) { return bind(int64_t(value)); }
    dbQuery& operator,(long long value) { return bind(int64_t(value)); }
    dbQuery& operator,(unsigned value) { return bind(int64_t(value)); }
    dbQuery& operator,(double value) { return bind(value); }
    dbQuery& operator,(float value) { return bind(double(value)); }
    dbQuery& operator,(dbDateTime value) { return bind(value.stamp); }
    template <class T> dbQuery& operator,(dbReference<T> ref) { return bind(ref.getOid()); }

    // `field` holds `text` as a case-sensitive substring; % and _ match themselves.
    dbQuery& contains(const char* field, const std::string& text);
    // `field` with its ASCII letters upper-cased holds `upperText` (typed into an upper-case field):
    // a search that ignores the case of what was stored; % and _ match themselves.
    dbQuery& containsUpperCase(const char* field, const std::string& upperText);
    // `field` begins with `text`, case-sensitively; % and _ match themselves.
    dbQuery& startsWith(const char* field, const std::string& text);
    // The record that reference field `field` designates (in table `table`) satisfies `condition`,
    // e.g. the member of a purchase has a given number.
    dbQuery& through(const char* field, const char* table, const dbQuery& condition);
    // Some record of the reference array `field` of table `table` satisfies `condition`, e.g. a
    // product sale has an item of a given product.
    dbQuery& exists(const char* table, const char* field, const dbQuery& condition);
    // Appends another query's text and values.
    dbQuery& append(const dbQuery& other);

    const std::string& text() const { return sql; }
    const std::vector<dbValue>& values() const { return params; }

private:
    std::string sql;
    std::vector<dbValue> params;
    bool expectValue = false;
};
