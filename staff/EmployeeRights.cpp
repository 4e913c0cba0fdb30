#include "staff/EmployeeRights.h"

#include "data/PasswordDigest.h"
#include "data/Records.h"
#include "data/dbCursor.h"

bool anyEmployeePassword()
{
    dbQuery query;
    query = "password<>", "";
    return recordExists<Employee>(query);
}

int4 loginPermission(const std::string& id, const std::string& password)
{
    dbCursor<Employee> employees;
    dbQuery query;
    query = "id=", id, "order by _oid";
    if (employees.select(query) == 0)
        return 0;
    do {
        if (passwordMatches(employees->password, password))
            return employees->permission & allPermissions;
    } while (employees.gotoNext());
    return 0;
}
