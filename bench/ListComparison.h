#pragma once

#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "platform/StringGrid.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Times a list window's refresh beside plain SQLite filling a grid of `columns` columns, with the
// list's captions and widths, with the same rows, in turn; prints both with the number of rows (and
// the first cell where the two grids differ), the 50 ms goal, and commits what the list's fill began.
inline void compareListRefresh(KesraDatabase& db, int runs, const std::string& what, const StringGrid& listed,
    int columns, const std::function<void()>& refresh, const std::function<void(StringGrid&)>& plainFill)
{
    StringGrid grid;
    grid.setColCount(columns);
    for (int col = 0; col < columns; ++col) {
        grid.setCell(col, 0, listed.cells(col, 0));
        grid.setColWidth(col, listed.colWidth(col));
    }
    const auto [programMs, plainMs] = Comparison::medianMsInTurn(
        runs, [&](int) { refresh(); }, [&](int) { plainFill(grid); });
    if (listed.rowCount() != grid.rowCount())
        std::printf("  rows differ: %d and %d\n", listed.rowCount() - 1, grid.rowCount() - 1);
    for (int row = 1, differ = 0; row < grid.rowCount() && row < listed.rowCount() && !differ; ++row)
        for (int col = 0; col < columns && !differ; ++col)
            if ((differ = listed.cells(col, row) != grid.cells(col, row)))
                std::printf("  cells differ at column %d, row %d: \"%s\" and \"%s\"\n", col, row,
                    qPrintable(listed.cells(col, row)), qPrintable(grid.cells(col, row)));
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

// Fills `grid` with the rows of `select` in one step, each row with the cells that cellsOf(select)
// gives (an array of QString, column 0 first); resets the statement. Returns the rows.
template <class CellsOf> int fillFromPlain(StringGrid& grid, Plain& select, CellsOf cellsOf)
{
    QList<QStringList> rows;
    while (select.row()) {
        const auto cells = cellsOf(select);
        rows.append(QStringList(cells.begin(), cells.end()));
    }
    select.done();
    grid.setDataRows(rows);
    return int(rows.size());
}

// The plain SQLite side of a list of dated records: the SELECT of its rows up to the WHERE, with
// the records' table named `table`; the ORDER BY of the records of a member number ("" for stored
// order); its columns and how its rows fill a grid.
struct PlainDatedList {
    std::string select;
    std::string table;
    std::string numberOrder;
    int columns;
    std::function<int(StringGrid&, Plain&)> fill;
};

// Days a dated list is timed for, from 00:00 on the first to 23:59 on the last.
struct ListedDays {
    std::string name;
    QDate first;
    QDate last;
};

// Today, and the month and the year up to today.
inline std::vector<ListedDays> dayMonthAndYear()
{
    const QDate today = toDateTime(dbDateTime::current()).date();
    return { { "one day", today, today }, { "one month", today.addMonths(-1), today },
        { "one year", today.addYears(-1), today } };
}

// The number of one of the busiest members typed whole, and a part of it that ten members share.
inline std::vector<std::string> busyMemberNumbers()
{
    const std::string busiest = BusyYears::memberNumber(13100);
    return { busiest, busiest.substr(0, 5) };
}

// Times the refresh of a new dated list of type List beside `plain` (compareListRefresh), for each
// range of days and then for each member number part, as "<name>: <days>" and
// "<name>: member number contains "<number>"". The list's question whether to list many records is
// answered Yes.
template <class List>
void compareDatedList(KesraDatabase& db, int runs, const std::string& name, const PlainDatedList& plain,
    const std::vector<ListedDays>& ranges, const std::vector<std::string>& numbers)
{
    setDialogResponder([](const DialogRequest&) { return DialogAnswer { .yes = true, .text = {} }; });
    const std::string& t = plain.table;
    for (const ListedDays& days : ranges) {
        List list;
        const QDateTime from(days.first, QTime(0, 0)), to(days.last, QTime(23, 59));
        list.fromDate()->setDateTime(from);
        list.toDate()->setDateTime(to);
        Plain rows(db.handle(),
            plain.select + "WHERE " + t + ".transDate>=? AND " + t + ".transDate<=? ORDER BY " + t
                + ".transDate DESC");
        compareListRefresh(
            db, runs, name + ": " + days.name, *list.grid, plain.columns, [&] { list.refreshList(); },
            [&](StringGrid& grid) {
                sqlite3_bind_int64(*rows, 1, toDbDateTime(from).stamp);
                sqlite3_bind_int64(*rows, 2, toDbDateTime(to).stamp);
                plain.fill(grid, rows);
            });
    }
    for (const std::string& number : numbers) {
        List list;
        list.member()->setText(QString::fromStdString(number));
        Plain rows(db.handle(),
            plain.select + "WHERE " + t + ".member IN (SELECT _oid FROM Member WHERE instr(id, ?)>0)"
                + plain.numberOrder);
        compareListRefresh(
            db, runs, name + ": member number contains \"" + number + "\"", *list.grid, plain.columns,
            [&] { list.refreshList(); },
            [&](StringGrid& grid) {
                sqlite3_bind_text(*rows, 1, number.c_str(), -1, SQLITE_STATIC);
                plain.fill(grid, rows);
            });
    }
    setDialogResponder({});
}

// Member number parts that select more records than a list shows unasked: those of a quarter of
// the members ("A0") and of nearly every member ("0").
inline std::vector<std::string> manyMembersNumbers()
{
    return { "A0", "0" };
}

// Times the refresh of a new dated list of type List under each member number part, with the
// question whether to list many records answered No, beside plain SQLite counting the records of
// `table` that the number selects, which is what the answer needs; prints both with the count, and
// how often the list asked.
template <class List>
void compareDeclinedList(KesraDatabase& db, int runs, const std::string& name, const std::string& table,
    const std::vector<std::string>& numbers)
{
    int asked = 0;
    setDialogResponder([&asked](const DialogRequest&) {
        ++asked;
        return DialogAnswer { .yes = false, .text = {} };
    });
    Plain count(db.handle(),
        "SELECT count(*) FROM " + table + " WHERE member IN (SELECT _oid FROM Member WHERE instr(id, ?)>0)");
    for (const std::string& number : numbers) {
        List list;
        list.member()->setText(QString::fromStdString(number));
        asked = 0;
        int64_t counted = 0;
        const auto [programMs, plainMs] = Comparison::medianMsInTurn(
            runs, [&](int) { list.refreshList(); },
            [&](int) {
                sqlite3_bind_text(*count, 1, number.c_str(), -1, SQLITE_STATIC);
                counted = count.row() ? sqlite3_column_int64(*count, 0) : 0;
                count.done();
            });
        std::printf("  \"%s\": %lld records, asked %d times in %d runs, %d rows listed\n", number.c_str(),
            static_cast<long long>(counted), asked, runs, list.grid->rowCount() - 1);
        Comparison::print(name + ": No under member number contains \"" + number + "\" (plain: the count)",
            programMs, plainMs);
        db.commit();
    }
    setDialogResponder({});
}
