#include "data/KesraCursor.h"

bool KesraAnyCursor::follow(bool moved)
{
    if (pos >= 0)
        row = pos;
    return moved;
}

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
    return follow(dbAnyCursor::gotoFirst());
}

bool KesraAnyCursor::gotoLast()
{
    row = getNumberOfRecords() - 1;
    return follow(dbAnyCursor::gotoLast());
}

bool KesraAnyCursor::gotoNext()
{
    return follow(dbAnyCursor::gotoNext());
}

bool KesraAnyCursor::gotoPrev()
{
    return follow(dbAnyCursor::gotoPrev());
}

bool KesraAnyCursor::gotoRow(int n)
{
    // n counts as unsigned: a negative row lies past the end.
    if (n >= 0 && n < getNumberOfRecords() && moveTo(n, +1))
        return follow(true);
    if (wholeTable)
        follow(dbAnyCursor::gotoLast());
    return false;
}

void KesraAnyCursor::remove()
{
    dbAnyCursor::remove();
    follow(true);
}
