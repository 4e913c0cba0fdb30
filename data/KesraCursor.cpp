#include "data/KesraCursor.h"

int KesraAnyCursor::select()
{
    row = 0;
    return dbAnyCursor::select();
}

int KesraAnyCursor::select(const char* condition)
{
    row = 0;
    return dbAnyCursor::select(condition);
}

int KesraAnyCursor::select(const dbQuery& query)
{
    row = 0;
    return dbAnyCursor::select(query);
}

bool KesraAnyCursor::gotoFirst()
{
    row = 0;
    return dbAnyCursor::gotoFirst();
}

bool KesraAnyCursor::gotoLast()
{
    row = getNumberOfRecords() - 1;
    return dbAnyCursor::gotoLast();
}

bool KesraAnyCursor::gotoNext()
{
    if (!dbAnyCursor::gotoNext())
        return false;
    ++row;
    return true;
}

bool KesraAnyCursor::gotoPrev()
{
    if (!dbAnyCursor::gotoPrev())
        return false;
    --row;
    return true;
}

bool KesraAnyCursor::gotoRow(int n)
{
    // n counts as unsigned: a negative row lies past the end.
    if (n < 0 || n >= getNumberOfRecords()) {
        if (wholeTable && !isEmpty()) {
            dbAnyCursor::gotoLast();
            row = pos;
        }
        return false;
    }
    if (!moveTo(n))
        return false;
    row = n;
    return true;
}
