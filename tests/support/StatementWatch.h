#pragma once

#include <functional>
#include <sqlite3.h>

// Watches the statements of every SQLite connection opened while it lives, the program's own
// among them: onWrite gets the table of each row inserted, updated or deleted, and onStep is asked
// every few instructions whether to interrupt the statement (which then fails with
// SQLITE_INTERRUPT). Such a connection reports to the watch alive when its statements run, and to
// none while there is none.
class StatementWatch {
public:
    std::function<void(const char* table)> onWrite;
    std::function<bool()> onStep;

    StatementWatch()
    {
        current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watchConnection));
    }
    ~StatementWatch()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watchConnection));
        current() = nullptr;
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

private:
    static StatementWatch*& current()
    {
        static StatementWatch* watch = nullptr;
        return watch;
    }

    static int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_update_hook(
            db,
            [](void*, int, const char*, const char* table, sqlite3_int64) {
                if (current() && current()->onWrite)
                    current()->onWrite(table);
            },
            nullptr);
        sqlite3_progress_handler(
            db, 10, [](void*) { return current() && current()->onStep && current()->onStep() ? 1 : 0; },
            nullptr);
        return SQLITE_OK;
    }
};
