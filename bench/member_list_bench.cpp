// The member list's pages through the window itself on ten busy years (a copy in a temporary data
// folder), beside plain SQLite doing the same work on the same connection: counting the matches and
// reading the shown columns of one page of 100 in member-number order.
#include "BusyYears.h"
#include "Comparison.h"
#include "controls/ALEdit.h"
#include "data/KesraDatabase.h"
#include "members/TMemberListForm.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace {

// One page the plain way: the count, then the page's twelve shown texts of every row.
void plainPage(sqlite3* db, const std::string& where, const std::string& text, int offset)
{
    const std::string count = "SELECT count(*) FROM Member" + where;
    const std::string page
        = "SELECT _oid,id,english,chinese,hkid,sex,email,address1,address2,address3,homeTel,"
          "officeTel,mobile FROM Member"
        + where + " ORDER BY id LIMIT 100 OFFSET " + std::to_string(offset);
    std::string shown;
    for (const std::string& sql : { count, page }) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        if (!text.empty())
            sqlite3_bind_text(stmt, 1, text.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int col = 1; col < sqlite3_column_count(stmt); ++col)
                shown += reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        sqlite3_finalize(stmt);
    }
    benchmark::DoNotOptimize(shown);
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    {
        TMemberListForm list;
        struct Page {
            const char* name;
            const char* number;
            int pageOffset;
        };
        const Page pages[] = {
            { "member list: all members, first page", "", 0 },
            { "member list: all members, last page", "", (BusyYears::memberCount() - 1) / 100 * 100 },
            { "member list: number contains \"012\"", "012", 0 },
        };
        for (const Page& page : pages) {
            list.id()->setText(QString::fromUtf8(page.number));
            const std::string where = *page.number ? " WHERE instr(id,?1)>0" : "";
            const auto [program, plain] = Comparison::medianMsInTurn(
                21,
                [&](int) {
                    list.pageOffset = page.pageOffset;
                    list.refreshList();
                },
                [&](int) { plainPage(mainDatabase.handle(), where, page.number, page.pageOffset); });
            Comparison::print(page.name, program, plain);
            Comparison::printAlone(std::string(page.name) + " (goal)", program, 50);
        }
        mainDatabase.rollback();
    }
    return 0;
}
