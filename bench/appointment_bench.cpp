// The appointment book on ten years of appointments (200,000, of 50 employees, made in a temporary
// data folder): building the day book of a busy day, one employee's week and the search list of a
// week, each through its window, beside plain SQLite reading the same rows on the same connection.
#include "Comparison.h"
#include "PlainStatement.h"
#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "platform/StringGrid.h"
#include "staff/AppointmentBook.h"
#include "staff/TAppointEmployeeForm.h"
#include "staff/TAppointMainForm.h"
#include "staff/TAppointmentListForm.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int employees = 50;
constexpr int members = 20000;
constexpr int appointments = 200000;
constexpr int days = 3650;

// Employees who all take appointments, members, and appointments spread over the ten years up to
// the clock's day, each in an hour slot from 09:00 to 19:00, three in four of them of a member.
void makeAppointments(QDate lastDay)
{
    std::vector<dbReference<Employee>> staff;
    for (int n = 1; n <= employees; ++n) {
        Employee employee;
        const std::string id = std::to_string(n);
        const std::string name = "員工" + id;
        employee.id = id.c_str();
        employee.name = name.c_str();
        employee.appointment = true;
        staff.push_back(insert(employee));
    }
    std::vector<dbReference<Member>> clients;
    for (int n = 0; n < members; ++n) {
        Member member;
        const std::string id = "A" + std::to_string(100000 + n);
        const std::string chinese = "會員" + std::to_string(n);
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        clients.push_back(insert(member));
    }
    QRandomGenerator random(27);
    const QDate firstDay = lastDay.addDays(1 - days);
    for (int n = 0; n < appointments; ++n) {
        Appointment appointment;
        const QDate day = firstDay.addDays(random.bounded(days));
        appointment.transDate = makeDbDateTime(day.year(), day.month(), day.day(), 9 + random.bounded(11));
        appointment.employee = staff[random.bounded(employees)];
        if (random.bounded(4) > 0)
            appointment.member = clients[random.bounded(members)];
        appointment.remark = "剪髮";
        insert(appointment);
    }
    mainDatabase.commit();
}

void bindRange(Plain& statement, QDate first, QDate last)
{
    sqlite3_bind_int64(*statement, 1, makeDbDateTime(first.year(), first.month(), first.day()).stamp);
    sqlite3_bind_int64(
        *statement, 2, makeDbDateTime(last.year(), last.month(), last.day(), 23, 59, 59).stamp);
}

// The plain reads of a book: the setting row, the book's employees, and the range's appointments
// with their members' names (of one employee when `employee` is not 0).
struct PlainBook {
    Plain setting { mainDatabase.handle(), "SELECT fromTime, toTime, minute FROM Setting" };
    Plain staff { mainDatabase.handle(), "SELECT _oid, name FROM Employee WHERE appointment<>0 ORDER BY id" };
    Plain range { mainDatabase.handle(),
        "SELECT a._oid, a.transDate, a.employee, m.chinese FROM Appointment a "
        "LEFT JOIN Member m ON m._oid=a.member "
        "WHERE a.transDate>=?1 AND a.transDate<=?2 AND (?3=0 OR a.employee=?3) "
        "ORDER BY a.transDate, a._oid" };

    int read(QDate first, int dayCount, oid_t employee)
    {
        setting.readAll();
        staff.readAll();
        bindRange(range, first, first.addDays(dayCount - 1));
        sqlite3_bind_int64(*range, 3, employee);
        return range.readAll();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    mainDatabase.rootPath = folder.path().toStdString();
    mainDatabase.open("Orvalis");
    const QDate today = toDateTime(dbDateTime::current()).date();
    makeAppointments(today);
    const QDate busyDay = today.addDays(-400);
    {
        TAppointMainForm book;
        book.transDate()->setDate(busyDay);
        PlainBook plain;
        const auto [program, plainMs] = Comparison::medianMsInTurn(
            21, [&](int) { book.buildGrid(); }, [&](int) { plain.read(busyDay, 1, 0); });
        Comparison::print(
            "day book of a busy day (" + std::to_string(plain.read(busyDay, 1, 0)) + " appointments)",
            program, plainMs);
        Comparison::printAlone("day book (goal)", program, 50);
    }
    {
        TAppointEmployeeForm week;
        week.transDate()->setDate(busyDay);
        const oid_t first = bookEmployees().front().ref.getOid(); // the week shows the first
        PlainBook plain;
        const auto [program, plainMs] = Comparison::medianMsInTurn(
            21, [&](int) { week.buildGrid(); }, [&](int) { plain.read(busyDay, 7, first); });
        Comparison::print("one employee's week", program, plainMs);
        Comparison::printAlone("one employee's week (goal)", program, 50);
    }
    {
        TAppointmentListForm list;
        list.fromDate()->setDate(busyDay);
        list.toDate()->setDate(busyDay.addDays(7));
        Plain search(mainDatabase.handle(),
            "SELECT a._oid, a.transDate, e.name, m.id, m.chinese, m.mobile, a.remark FROM Appointment a "
            "LEFT JOIN Employee e ON e._oid=a.employee LEFT JOIN Member m ON m._oid=a.member "
            "WHERE a.transDate>=?1 AND a.transDate<=?2 ORDER BY a.transDate, a._oid");
        const auto [program, plainMs] = Comparison::medianMsInTurn(
            21, [&](int) { list.refreshList(); },
            [&](int) {
                bindRange(search, busyDay, busyDay.addDays(7));
                search.readAll();
            });
        Comparison::print(
            "search list of eight days (" + std::to_string(list.grid->rowCount() - 1) + " rows)", program,
            plainMs);
        Comparison::printAlone("search list (goal)", program, 50);
    }
    mainDatabase.close();
    return 0;
}
