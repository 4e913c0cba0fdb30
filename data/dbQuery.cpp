#include "data/dbQuery.h"

#include "data/dbDatabase.h"
#include "data/dbTable.h"

dbQuery& dbQuery::reset()
{
    sql.clear();
    params.clear();
    expectValue = false;
    return *this;
}

dbQuery& dbQuery::append(const char* text)
{
    if (!sql.empty() && sql.back() != ' ')
        sql += ' ';
    sql += text;
    expectValue = true;
    return *this;
}

dbQuery& dbQuery::bind(dbValue value)
{
    sql += '?';
    params.push_back(std::move(value));
    expectValue = false;
    return *this;
}

dbQuery& dbQuery::append(const dbQuery& other)
{
    if (!sql.empty() && sql.back() != ' ')
        sql += ' ';
    sql += other.sql;
    params.insert(params.end(), other.params.begin(), other.params.end());
    expectValue = false;
    return *this;
}

dbQuery& dbQuery::contains(const char* field, const std::string& text)
{
    // instr() compares bytes: case-sensitive, and no character is a wildcard.
    append((std::string("instr(") + field + ",").c_str());
    bind(text);
    sql += ")>0";
    expectValue = false;
    return *this;
}

dbQuery& dbQuery::containsUpperCase(const char* field, const std::string& upperText)
{
    return contains((std::string("upper(") + field + ")").c_str(), upperText);
}

dbQuery& dbQuery::startsWith(const char* field, const std::string& text)
{
    append((std::string("substr(") + field + ",1,length(").c_str());
    bind(text);
    sql += "))=";
    bind(text);
    return *this;
}

dbQuery& dbQuery::through(const char* field, const char* table, const dbQuery& condition)
{
    std::string head = std::string(field) + " IN (SELECT _oid FROM \"" + table + "\" WHERE";
    append(head.c_str());
    append(condition);
    sql += ")";
    expectValue = false;
    return *this;
}

dbQuery& dbQuery::exists(const char* table, const char* field, const dbQuery& condition)
{
    const dbTableDescriptor* owner = dbTableDescriptor::lookup(table);
    const dbFieldDescriptor* array = owner ? owner->find(field) : nullptr;
    if (!array || !array->isArrayTable())
        throw dbException(0, std::string("no reference array ") + table + "." + field);
    std::string head = "EXISTS (SELECT 1 FROM \"" + owner->arrayTable(*array) + "\" JOIN \"" + array->refTable
        + "\" ON \"" + array->refTable + "\"._oid=_ref WHERE _owner=\"" + table + "\"._oid AND (";
    append(head.c_str());
    append(condition);
    sql += "))";
    expectValue = false;
    return *this;
}
