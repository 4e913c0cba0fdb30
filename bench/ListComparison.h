#pragma once

#include "Comparison.h"
#include "PlainStatement.h"
#include "data/KesraDatabase.h"
#include "platform/StringGrid.h"

#include <cstdio>
#include <functional>
#include <string>

// Times a list window's refresh beside plain SQLite filling a grid of `columns` columns with the
// same rows, in turn; prints both with the number of rows (and says so when the two grids differ),
// the 50 ms goal, and commits what the list's fill began.
inline void compareListRefresh(KesraDatabase& db, int runs, const std::string& what, const StringGrid& listed,
    int columns, const std::function<void()>& refresh, const std::function<void(StringGrid&)>& plainFill)
{
    StringGrid grid;
    grid.setColCount(columns);
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs, [&](int) { refresh(); }, [&](int) { plainFill(grid); });
    if (listed.rowCount() != grid.rowCount())
        std::printf("  rows differ: %d and %d\n", listed.rowCount() - 1, grid.rowCount() - 1);
    Comparison::print(what + " (" + std::to_string(grid.rowCount() - 1) + " rows)", programMs, plainMs);
    Comparison::printAlone("  goal", programMs, 50);
    db.commit();
}

// Times a list window's refresh (which gives the rows it shows) beside plain SQLite reading the
// same rows, in turn; prints both with the rows each found, and the 50 ms goal.
inline void compareListReading(
    int runs, const std::string& what, const std::function<int()>& refresh, Plain& plain)
{
    int shown = 0, read = 0;
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs, [&](int) { shown = refresh(); }, [&](int) { read = plain.readAll(); });
    Comparison::print(
        what + " (" + std::to_string(shown) + " / " + std::to_string(read) + " rows)", programMs, plainMs);
    Comparison::printAlone("  goal for " + what, programMs, 50);
}
